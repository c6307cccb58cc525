// The game window and its event pump (window thread only).
//
// The pump turns SDL's events into the cases the game's window procedure
// handles: close (the close button, Alt+F4, a quit request), minimise,
// restore, activation, key input by virtual-key code and mouse movement.
// Key events also update the key state of platform/keys.
#pragma once

#include <cstdint>

struct SDL_Window;

enum class WindowEventKind : uint8_t {
    close,       // close button, Alt+F4 or a quit request from outside
    minimise,
    restore,
    activate,    // the window gained the focus
    deactivate,  // the window lost the focus
    key_down,
    key_up,
    mouse_move,
};

struct WindowEvent {
    WindowEventKind kind;
    int32_t vk;   // key events: the virtual-key code
    bool repeat;  // key_down: auto-repeat of a held key
    int32_t x;    // mouse_move: client coordinates
    int32_t y;
};

using WindowEventFn = void (*)(const WindowEvent& event, void* user);

// Starts SDL's video and event subsystems, keeps the screen saver off and
// switches text input (the input method) off. False when SDL cannot start.
bool window_init();
// Destroys the window and stops the subsystems window_init started; the
// module's reset.
void window_quit();

// Creates the window with a client area of the given size at (x, y), hidden
// until window_show. Ready for the gpu's GL executor.
bool window_create(const char* caption, int x, int y, int client_width, int client_height);
void window_destroy();
bool window_exists();
SDL_Window* window_sdl();  // for platform/gpu

void window_set_caption(const char* caption);
// The caption as the window reports it ("" without a window).
const char* window_caption();

void window_show();
void window_hide();
// Captioned (title bar, system menu, minimise box) or pop-up without a frame.
void window_set_bordered(bool bordered);
// Leaves full screen and sets the client area size.
void window_set_windowed(int client_width, int client_height);
// Full screen over the desktop at the desktop's mode.
bool window_set_fullscreen_desktop();
// Full screen switching the display to the given mode (refresh 0: any).
bool window_set_fullscreen_mode(int width, int height, int refresh_rate);
bool window_is_fullscreen();
void window_set_position(int x, int y);
void window_position(int& x, int& y);
void window_client_size(int& width, int& height);
// Frame thickness around the client area (all 0 without a frame or a window manager).
void window_border_sizes(int& top, int& left, int& bottom, int& right);
// Size of the desktop of display 0 (0 x 0 when unknown).
void window_desktop_size(int& width, int& height);
void window_show_cursor(bool show);
// Icon from rows of R, G, B, A bytes, top row first.
void window_set_icon(const uint8_t* rgba, int width, int height);

// Hands every waiting event to fn; returns how many were handed over. Never blocks.
int window_pump(WindowEventFn fn, void* user);
// Waits up to timeout_ms for an event (or a wake-up), then pumps as window_pump does.
// The thread rests meanwhile and wakes the moment the X server sends the window
// an event (or another thread pushes one or calls window_wake); on a video
// driver whose connection it cannot wait on it looks every few milliseconds.
int window_wait_pump(WindowEventFn fn, void* user, int timeout_ms);
// Any thread: ends the window thread's wait at once. Not reported as an event.
void window_wake();
// Whether the connection to the X server was lost (the server went away). The
// pump reports it once, as a close; the program then ends as a close ends it.
bool window_connection_lost();
// For platform/gpu, any thread: the render thread draws with SDL's context, on
// the window's own X connection. The replies to its requests arrive there, so a
// wait on that connection would wake for each, and the events read along with
// them land in Xlib's queue behind the wait. While watched, a thread of the
// window's own waits on the connection instead and wakes the window thread when
// events are queued; the window thread's wait rests on its wake-up alone.
void window_set_connection_watched(bool watched);
// Queues a quit request: the next pump reports close.
void window_post_close();

// Test hooks: queue the events SDL would deliver for a key (by SDL scancode,
// with or without Alt held), a window state change and a mouse movement.
void window_push_key(int sdl_scancode, bool down, bool alt);
void window_push_window_event(WindowEventKind kind);
void window_push_mouse_move(int x, int y);
