// The words the window thread shares with the game thread: the one pending
// window request, the frame hand-shake, the focus, and the end of the message
// loop. The window thread's loop that acts on them is the application shell's;
// the renderer and the frame loop only read and post here.
#pragma once
#include <atomic>
#include <cstdint>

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

// device_recovery_pending: the window thread polls a lost device back, after
// releasing the game's device resources first when a full-screen activation
// found the device lost.
enum : uint8_t {
    DEVICE_RECOVERY_NONE = 0,
    DEVICE_RECOVERY_POLL = 1,
    DEVICE_RECOVERY_RELEASE_FIRST = 2,
};

extern std::atomic<uint8_t> window_request;  // one pending request
extern std::atomic<uint8_t> window_handshake;
extern std::atomic<uint8_t> window_active;   // the window has the focus
extern std::atomic<uint8_t> window_loop_started;
extern std::atomic<uint8_t> device_recovery_pending;  // poll the device each loop turn
// The device gate found the window style to restore; the window thread applies it,
// since only that thread calls the window system.
extern std::atomic<uint8_t> window_style_pending;
// The window was destroyed; the message loop ends (the quit message).
extern std::atomic<uint8_t> app_quit_posted;
// The display runs full screen ("FullScreen"); the renderer's device reset
// (gx_device_reset) puts it back.
extern std::atomic<uint8_t> fullscreen;

// Stores the request only while none is pending, and wakes the message loop.
void app_post_window_request(uint8_t request);
// Game thread: posts the request, or, while another is pending, keeps it (up to
// four, each once) and posts it on a later frame, so that a request made next to
// another is not lost.
void app_queue_window_request(uint8_t request);
// Game thread, once a frame: posts the first kept request when none is pending.
void app_retry_window_requests();
// Asks the window thread to restore the window style (once until it is done).
void app_post_window_style();
// Ends the message loop as the window's destruction does (the close button,
// Alt+F4, request 255, a device that failed for good). Any thread: the window
// thread hides the window when it sees the word.
void app_destroy_window();

// Start-up state of the words, for tests.
void window_words_reset();
