// Screen scroll and warps: the slide from one screen to its neighbour (the old
// view scrolls out while the new one scrolls in, the player carried across, the
// old objects destroyed when it ends) and the warps that put the player anywhere
// at once. Game thread only.
//
// A scroll is two tasks. The field-mode controller's edge check creates task A
// on list 3 with the current buffer indices and kill flag 1, holds play (flag
// word 0 bit 0x1, pause bit 1) and calls room_scroll_to_neighbour, which loads
// the neighbour and creates task B on list 5 with the new indices. A runs before
// B, both end in the same frame, and only A's destroy acts on the loading's flag
// bits, with the old indices.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    SCROLL_UP = 0,
    SCROLL_RIGHT = 1,
    SCROLL_DOWN = 2,
    SCROLL_LEFT = 3,
    SCROLL_TASK_A_LIST = 3,
    SCROLL_TASK_B_LIST = 5,
    // Creation ints of the scroll task.
    SCROLL_INT_DIRECTION = 0,
    SCROLL_INT_VIEW = 1,
    SCROLL_INT_FIELD_BUFFER = 2,
    SCROLL_INT_SCREEN_LIST = 3,
    SCROLL_INT_KILL = 4,
    // Its locals.
    SCROLL_FLOAT_REMAINING = 0,
    SCROLL_FLOAT_PLAYER_STEP = 1,
    SCROLL_FLOAT_VIEW_STEP = 2,
    SCROLL_WORK_INSTANT_HOLD = 0,
    SCROLL_MOVING = 0,
    SCROLL_ARRIVED = 1,
};

// Follows the current screen's exit in the direction with a scrolling entry;
// the second scroll task, or null when only the screen lists were swapped (or
// the pool is full).
Task* room_scroll_to_neighbour(int direction);

void warp_screen_scroll_create(Task* task);
bool warp_screen_scroll_update(Task* task);
void warp_screen_scroll_destroy(Task* task);

// Puts the player at (x, y) of the screen at once: a move, a screen swap, a room
// load or a field entry, with the field's music for the first three.
void warp_to(uint8_t field, uint8_t room, uint8_t screen, float x, float y);
// The same, always entering the field anew (leaving a guardian room).
void warp_to_reload(uint8_t field, uint8_t room, uint8_t screen, float x, float y);
