// The game thread: start-up, the resident data load, the game states with the
// quit and restart sequences, and the loop that runs turn by turn until the
// thread ends (the running state's turn is app/frame.h).
#pragma once
#include <atomic>
#include <cstdint>

#include "core/pacing.h"

enum : int32_t {
    GAME_STATE_START = 0,
    GAME_STATE_LOADING = 2,     // the boot loading screen is up
    GAME_STATE_LOADED = 3,      // resident data loaded
    GAME_STATE_RUNNING = 4,
    GAME_STATE_QUIT = 5,        // quit requested
    GAME_STATE_QUITTING = 6,
    GAME_STATE_RESTART = 7,     // restart requested
    GAME_STATE_RESTARTING = 8,
};

enum : uint32_t {
    GAME_STATE_TURN_SLEEP_MS = 500,  // every turn outside the running state
    GAME_HANDSHAKE_SLEEP_MS = 16,
};

// Shared by the window, game and service threads.
extern std::atomic<int32_t> game_state;
// -1 before the game thread runs, 1 while it runs frames, 0 once it has ended;
// the window thread leaves its message loop at 0.
extern std::atomic<int32_t> game_running;

// The idle-frame count n of slow motion (game thread); other code sets it
// through slow_motion_frames (core/pacing.h).
extern int32_t game_slow_motion_count;

// The game thread.
void game_thread_main();
// Installs the calls that run up the module levels through a registered
// callback (docs/architecture.md): the game thread's first step, and every
// test runtime's.
void game_install_callbacks();
// Its first call: system flags, main heap, view, service thread, file layer, random seed.
void app_system_init();
// The resident data, in the order the game has always loaded them.
void game_load_resident_data();
// Whether the loaded data tree can start a game: the texts, every map of the base
// world, the new game's room and the placements. The first that fails is named
// once (data_fault_report) and the start-up shows it instead of the title.
bool game_check_data_tree();
// The start-up's loading: the texts are looked for first, since a tree without
// them (an empty data folder) cannot start a game, and said so in one line before
// the loading would list every file it lacks; then the resident data, and the
// check of a tree that had its texts.
void game_load_data_tree();
// A list index from the settings file ("Graphics", "Sound"): value, or 0 when it
// is not an index of the count entries.
uint16_t game_setting_index(int32_t value, uint16_t count);
// One turn of the game thread's loop; false once the thread has to end.
bool game_loop_turn();
// Turns until the thread ends.
void game_run_loop();

// Sets game_state unless it is already 5 or more; false when it was.
bool game_set_state(int32_t state);
// Back to the title screen with a fresh game.
void game_request_restart();
// The window thread's quit request: state 5, also over a restart under way.
void game_request_quit();


// Start-up state of the module, for tests.
void game_reset();
