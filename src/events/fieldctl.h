// The field-mode controller: the one task that runs play out in the fields. It
// keeps the play time and the world's frame counter, hands out the two items
// that collected progress earns, follows the warp flag 1039, turns the menu,
// page, warp-screen and weapon keys into effects, and, at the end of every
// frame, sweeps the room object pool and starts the scroll or the wipe when the
// player leaves the screen. Whoever starts a game creates it on list 0 with the
// play time to start from as int argument 0; it lives until the game's tasks
// are cleared. Game thread only.
#pragma once
#include <cstdint>

// The clocks the controller keeps, play_frame_counter and play_time_ms, are
// shared words of the runtime.
#include "core/pacing.h"

struct Task;

enum : int {
    FIELDCTL_TASK_LIST = 0,
    // Task slots.
    FIELDCTL_INT_PLAY_TIME = 0,     // creation: the play time to start from; 0 once taken
    FIELDCTL_WORK_FRAMES = 1,       // +1 per update
    FIELDCTL_PTR_WARP_SCREEN = 0,   // the warp-destination screen it opened
    // States of the edge watch.
    FIELDCTL_ARMED = 0,
    FIELDCTL_TRANSITION = 10,       // a scroll or wipe was started
    // The menu pages, 0..7.
    FIELDCTL_MENU_PAGES = 8,
};

constexpr int32_t PLAY_TIME_MAX = 359999000;  // 99:59:59
constexpr int32_t PLAY_TIME_FRAME_MS = 16;

// Flag-word bits the controller tests or sets, as bits of their word.
enum : uint32_t {
    FIELDCTL_FW0_HELD = 0x1,              // a transition or pop-up holds play
    FIELDCTL_FW0_MENU_OPEN = 0x2000,      // set with the menu; suspends the field actions
    FIELDCTL_FW0_ACTIONS_OFF = 0x4000,    // set with the menu; no game action reads pressed
    FIELDCTL_FW0_WORLD_PAUSED = 0x800,    // the time stop: the frame counter stands
    FIELDCTL_FW0_EDGES_OFF = 0x1000,
    FIELDCTL_FW0_WARP_SCREEN = 0x40000,   // the warp-destination screen is open
    FIELDCTL_FW0_WARP_POSE = 0x80000,     // set with it; the player's event pose clears it
    FIELDCTL_FW1_ITEM_WINDOW = 0x80,      // a menu or item window refuses the warp screen
    FIELDCTL_FW1_PLAYER_HELD = 0x100,     // a scripted action or a guardian holds the player
    FIELDCTL_FW1_GUARDIAN_ROOM = 0x400,   // the player is held inside the screen
    FIELDCTL_FW1_TALK = 0x40000,
    FIELDCTL_FW2_SCRIPTED = 0x1000,       // refuses the warp screen
    FIELDCTL_FW2_PASSAGE = 0x800000,      // field actions and edges off
    FIELDCTL_FW3_ENTRANCE = 0x80000,      // field actions and edges off
};

// Start-up state, for tests.
void fieldctl_reset();

void fieldctl_create(Task* task);
bool fieldctl_update(Task* task);
// The after-hit callback: the room sweep and the screen-edge watch.
bool fieldctl_check_room_edges(Task* task);
void fieldctl_destroy(Task* task);

// One frame of play time, unless a transition, a pop-up or the warp screen holds play.
void fieldctl_add_frame_play_time();
// Opens the in-game menu on the page, or refuses (the mode bits, or the area
// under the player without its item).
void fieldctl_open_menu(Task* task, int32_t page);
// Whether an exit into the field stays in the current area, so that it scrolls.
bool fieldctl_same_area(uint16_t field);
// The scroll across an edge (0 up, 1 right, 2 down, 3 left) into the current
// screen's exit: the first scroll task on list 3 with play held, then the
// neighbour followed. The first task, or null (nothing done) when none could be
// made; *second gets the task that scrolls the new view (null when only the
// screen lists were swapped).
Task* fieldctl_start_scroll(int32_t direction, Task** second = nullptr);
