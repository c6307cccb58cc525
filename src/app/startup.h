// The window thread: the program's entry, the window and its message loop, the
// settings and the device at start-up, the game thread's start, the window
// requests with their hand-shake, and the quit sequence.
#pragma once
#include <cstdint>

#include "core/window_words.h"

struct WindowEvent;

extern const char* const app_version;  // "1.6.6.1"
extern const char* const app_caption;  // "Ve-Torisa / ver 1.6.6.1"

// The entry on the window thread; returns the program's exit status.
int app_win_main();
// The window procedure: one event of the window's pump.
void app_wnd_proc(const WindowEvent& event);
// Settings and device; false when the device cannot be created.
bool app_init_settings_and_device();
// False, with a message on stderr, when the system cannot start the thread.
bool app_start_game_thread();
// One turn of the message loop; false once the loop has to end.
bool app_message_loop_turn();
void app_do_toggle_fullscreen();
void app_do_recreate_device();
void app_do_reset_device();
void app_do_recover_device();
void app_do_device_upkeep();
void app_input_activate();
void app_input_deactivate();
// After the message loop: quits the game thread, waits for it and writes "config.ini".
void app_shutdown();
void app_sleep_ms(uint32_t ms);

// Start-up state of the module (a game thread still running is waited for), for tests.
void app_reset();
