// The window thread: the program's entry, the window and its message loop, the
// settings and the device at start-up, the game thread's start, the window
// requests with their hand-shake, and the quit sequence.
#pragma once
#include <atomic>
#include <cstdint>

struct WindowEvent;

enum : uint8_t {
    WINDOW_REQUEST_NONE = 0,
    WINDOW_REQUEST_TOGGLE_FULLSCREEN = 1,
    WINDOW_REQUEST_RECREATE = 2,
    WINDOW_REQUEST_RESET = 3,
    WINDOW_REQUEST_RECOVER = 4,
    WINDOW_REQUEST_DESTROY = 255,
};

enum : uint8_t {
    WINDOW_HANDSHAKE_IDLE = 0,
    WINDOW_HANDSHAKE_ASKED = 1,     // by the window thread
    WINDOW_HANDSHAKE_ANSWERED = 2,  // by the game thread, which now idles
};

extern const char* const app_version;  // "1.6.6.1"
extern const char* const app_caption;  // "Ve-Torisa / ver 1.6.6.1"

// Shared between the window thread and the game thread.
extern std::atomic<uint8_t> window_request;  // one pending request
extern std::atomic<uint8_t> window_handshake;
extern std::atomic<uint8_t> window_active;   // the window has the focus
extern std::atomic<uint8_t> window_loop_started;
extern std::atomic<uint8_t> device_recovery_pending;  // poll the device each loop turn
// The window was destroyed; the message loop ends (the quit message).
extern std::atomic<uint8_t> app_quit_posted;

// The entry on the window thread; returns the program's exit status.
int app_win_main();
// The window procedure: one event of the window's pump.
void app_wnd_proc(const WindowEvent& event);
// Settings and device; false when the device cannot be created.
bool app_init_settings_and_device();
// False, with a message on stderr, when the system cannot start the thread.
bool app_start_game_thread();
// Ends the message loop as the window's destruction does (the close button,
// Alt+F4, request 255, a device that failed for good).
void app_destroy_window();
// Stores the request only while none is pending.
void app_post_window_request(uint8_t request);
// One turn of the message loop; false once the loop has to end.
bool app_message_loop_turn();
void app_do_toggle_fullscreen();
void app_do_recreate_device();
void app_do_reset_device();
void app_do_recover_device();
void app_input_activate();
void app_input_deactivate();
// After the message loop: quits the game thread, waits for it and writes "config.ini".
void app_shutdown();
void app_sleep_ms(uint32_t ms);

// Start-up state of the module (a game thread still running is waited for), for tests.
void app_reset();
