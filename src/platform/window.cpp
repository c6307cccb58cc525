#include "platform/window.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/keys.h"
#include "platform/sdl_init.h"

// Read by window_wake from any thread.
static std::atomic<bool> window_sdl_started{false};
static SDL_Window* window_handle = nullptr;

// The window thread's wait, which window_wake ends from any thread. Never
// destroyed: an exit() on another thread while it waits must not wait for it.
static std::mutex& window_wait_mutex = *new std::mutex;
static std::condition_variable& window_wait_cv = *new std::condition_variable;
// A wake-up (or an event queued by another thread) not yet seen by a pump.
static std::atomic<bool> window_woken{false};

// How often a waiting window thread looks for the window system's events. SDL's
// own wait does not rest: where the video driver cannot wait (the offscreen one)
// it pumps every millisecond, and on X11 every reply to the render thread's GL
// calls on the shared display connection wakes it. The game reads its input once
// a frame, so a look every 10 ms hands keys over in time.
static constexpr int WINDOW_LOOK_MS = 10;

bool window_init() {
    if (window_sdl_started) return true;
    // One window: closing it is a case for the game, not an automatic quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        SDL_Log("window: SDL video start failed: %s", SDL_GetError());
        return false;
    }
    window_sdl_started = true;
    SDL_DisableScreenSaver();
    // Keys arrive as raw key events; no input method composes text.
    SDL_StopTextInput();
    return true;
}

void window_quit() {
    window_destroy();
    if (window_sdl_started) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        window_sdl_started = false;
    }
}

bool window_create(const char* caption, int x, int y, int client_width, int client_height) {
    if (!window_sdl_started || window_handle != nullptr) return false;
    // The GL executor asks for a 3.3 core context on this window.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    window_handle = SDL_CreateWindow(caption, x, y, client_width, client_height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window_handle == nullptr) {
        SDL_Log("window: creation failed: %s", SDL_GetError());
        return false;
    }
    sdl_pin_gl_libraries();
    return true;
}

void window_destroy() {
    if (window_handle == nullptr) return;
    SDL_DestroyWindow(window_handle);
    window_handle = nullptr;
}

bool window_exists() { return window_handle != nullptr; }

SDL_Window* window_sdl() { return window_handle; }

void window_set_caption(const char* caption) {
    if (window_handle != nullptr) SDL_SetWindowTitle(window_handle, caption);
}

const char* window_caption() { return window_handle != nullptr ? SDL_GetWindowTitle(window_handle) : ""; }

void window_show() {
    if (window_handle != nullptr) SDL_ShowWindow(window_handle);
}

void window_hide() {
    if (window_handle != nullptr) SDL_HideWindow(window_handle);
}

void window_set_bordered(bool bordered) {
    if (window_handle != nullptr) SDL_SetWindowBordered(window_handle, bordered ? SDL_TRUE : SDL_FALSE);
}

void window_set_windowed(int client_width, int client_height) {
    if (window_handle == nullptr) return;
    SDL_SetWindowFullscreen(window_handle, 0);
    SDL_SetWindowSize(window_handle, client_width, client_height);
}

// Full screen is the window manager's to grant: an X server without one (a bare
// Xvfb, a kiosk) leaves the window at its size in the corner while SDL reports the
// full size. Placed over the display at that size first, the window covers the
// screen either way, whether it is still hidden (at start-up) or shown.
static void window_cover_display(int width, int height) {
    if ((SDL_GetWindowFlags(window_handle) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0) return;
    SDL_Rect bounds{};
    const int display = SDL_GetWindowDisplayIndex(window_handle);
    if (SDL_GetDisplayBounds(display >= 0 ? display : 0, &bounds) != 0) bounds = SDL_Rect{};
    SDL_SetWindowPosition(window_handle, bounds.x, bounds.y);
    SDL_SetWindowSize(window_handle, width, height);
}

bool window_set_fullscreen_desktop() {
    if (window_handle == nullptr) return false;
    int width = 0, height = 0;
    window_desktop_size(width, height);
    if (width > 0 && height > 0) window_cover_display(width, height);
    return SDL_SetWindowFullscreen(window_handle, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
}

bool window_set_fullscreen_mode(int width, int height, int refresh_rate) {
    if (window_handle == nullptr) return false;
    SDL_DisplayMode wanted{};
    wanted.w = width;
    wanted.h = height;
    wanted.refresh_rate = refresh_rate;
    SDL_DisplayMode mode{};
    if (SDL_GetClosestDisplayMode(0, &wanted, &mode) == nullptr) return false;
    if (SDL_SetWindowDisplayMode(window_handle, &mode) != 0) return false;
    window_cover_display(mode.w, mode.h);
    return SDL_SetWindowFullscreen(window_handle, SDL_WINDOW_FULLSCREEN) == 0;
}

bool window_is_fullscreen() {
    if (window_handle == nullptr) return false;
    return (SDL_GetWindowFlags(window_handle) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

void window_set_position(int x, int y) {
    if (window_handle != nullptr) SDL_SetWindowPosition(window_handle, x, y);
}

void window_position(int& x, int& y) {
    x = y = 0;
    if (window_handle != nullptr) SDL_GetWindowPosition(window_handle, &x, &y);
}

void window_client_size(int& width, int& height) {
    width = height = 0;
    if (window_handle != nullptr) SDL_GetWindowSize(window_handle, &width, &height);
}

void window_border_sizes(int& top, int& left, int& bottom, int& right) {
    top = left = bottom = right = 0;
    if (window_handle == nullptr) return;
    if (SDL_GetWindowBordersSize(window_handle, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
}

void window_desktop_size(int& width, int& height) {
    width = height = 0;
    SDL_DisplayMode mode{};
    if (window_sdl_started && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        width = mode.w;
        height = mode.h;
    }
}

void window_show_cursor(bool show) {
    if (window_sdl_started) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void window_set_icon(const uint8_t* rgba, int width, int height) {
    if (window_handle == nullptr || rgba == nullptr || width <= 0 || height <= 0) return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) return;
    SDL_SetWindowIcon(window_handle, surface);
    SDL_FreeSurface(surface);
}

static void window_key_event(const SDL_KeyboardEvent& key, WindowEventFn fn, void* user, int& count) {
    const bool down = key.type == SDL_KEYDOWN;
    const int vk = keys_vk_from_scancode(key.keysym.scancode);
    if (vk != 0) keys_set_vk_state(vk, down);
    WindowEvent event{};
    if (down && key.keysym.scancode == SDL_SCANCODE_F4 && (key.keysym.mod & KMOD_ALT) != 0) {
        // Alt+F4 closes the window like the close button.
        if (key.repeat != 0) return;
        event.kind = WindowEventKind::close;
    } else {
        if (vk == 0) return;
        event.kind = down ? WindowEventKind::key_down : WindowEventKind::key_up;
        event.vk = vk;
        event.repeat = key.repeat != 0;
    }
    ++count;
    if (fn != nullptr) fn(event, user);
}

// Hands over what SDL has queued.
static int window_pump_queue(WindowEventFn fn, void* user) {
    int count = 0;
    SDL_Event sdl;
    while (SDL_PollEvent(&sdl) != 0) {
        WindowEvent event{};
        switch (sdl.type) {
        case SDL_QUIT:
            event.kind = WindowEventKind::close;
            break;
        case SDL_WINDOWEVENT:
            switch (sdl.window.event) {
            case SDL_WINDOWEVENT_CLOSE: event.kind = WindowEventKind::close; break;
            case SDL_WINDOWEVENT_MINIMIZED: event.kind = WindowEventKind::minimise; break;
            case SDL_WINDOWEVENT_RESTORED: event.kind = WindowEventKind::restore; break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: event.kind = WindowEventKind::activate; break;
            case SDL_WINDOWEVENT_FOCUS_LOST: event.kind = WindowEventKind::deactivate; break;
            default: continue;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            window_key_event(sdl.key, fn, user, count);
            continue;
        case SDL_MOUSEMOTION:
            event.kind = WindowEventKind::mouse_move;
            event.x = sdl.motion.x;
            event.y = sdl.motion.y;
            break;
        default:
            continue;
        }
        ++count;
        if (fn != nullptr) fn(event, user);
    }
    return count;
}

int window_pump(WindowEventFn fn, void* user) {
    if (!window_sdl_started) return 0;
    // A wake-up nobody waited for is used up here, as its event once was.
    window_woken.store(false);
    return window_pump_queue(fn, user);
}

int window_wait_pump(WindowEventFn fn, void* user, int timeout_ms) {
    if (!window_sdl_started) return 0;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        const bool woken = window_woken.exchange(false);
        const int count = window_pump_queue(fn, user);
        if (count > 0 || woken || Clock::now() >= deadline) return count;
        std::unique_lock<std::mutex> lock(window_wait_mutex);
        const Clock::time_point look = Clock::now() + std::chrono::milliseconds(WINDOW_LOOK_MS);
        window_wait_cv.wait_until(lock, std::min(look, deadline), [] { return window_woken.load(); });
    }
}

// Ends the wait, or the next one when none is under way.
static void window_wake_waiter() {
    window_woken.store(true);
    { std::lock_guard<std::mutex> lock(window_wait_mutex); }
    window_wait_cv.notify_one();
}

void window_wake() {
    if (!window_sdl_started) return;
    window_wake_waiter();
}

void window_post_close() {
    if (!window_sdl_started) return;
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
    window_wake_waiter();
}

void window_push_key(int sdl_scancode, bool down, bool alt) {
    if (!window_sdl_started) return;
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = static_cast<SDL_Scancode>(sdl_scancode);
    event.key.keysym.sym = SDL_GetKeyFromScancode(event.key.keysym.scancode);
    event.key.keysym.mod = alt ? KMOD_LALT : KMOD_NONE;
    event.key.windowID = window_handle != nullptr ? SDL_GetWindowID(window_handle) : 0;
    SDL_PushEvent(&event);
    window_wake_waiter();
}

void window_push_window_event(WindowEventKind kind) {
    if (!window_sdl_started) return;
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = window_handle != nullptr ? SDL_GetWindowID(window_handle) : 0;
    switch (kind) {
    case WindowEventKind::close: event.window.event = SDL_WINDOWEVENT_CLOSE; break;
    case WindowEventKind::minimise: event.window.event = SDL_WINDOWEVENT_MINIMIZED; break;
    case WindowEventKind::restore: event.window.event = SDL_WINDOWEVENT_RESTORED; break;
    case WindowEventKind::activate: event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED; break;
    case WindowEventKind::deactivate: event.window.event = SDL_WINDOWEVENT_FOCUS_LOST; break;
    default: return;
    }
    SDL_PushEvent(&event);
    window_wake_waiter();
}

void window_push_mouse_move(int x, int y) {
    if (!window_sdl_started) return;
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = window_handle != nullptr ? SDL_GetWindowID(window_handle) : 0;
    event.motion.x = x;
    event.motion.y = y;
    SDL_PushEvent(&event);
    window_wake_waiter();
}
