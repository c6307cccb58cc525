// Screen wipes and the inactive-window overlay: two full-screen objects that are
// drawn like any other but belong to the renderer. A wipe sweeps a black band
// with a soft edge over the screen, warps the player while it is covered, waits
// half a second and sweeps away. The overlay freezes every task and darkens the
// picture while the window has lost the focus. Game thread only.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    // Wipe creation arguments.
    WIPE_INT_DIRECTION = 0,  // 0 up from the bottom, 1 right from the left, 2 down from the top, 3 left from the right
    WIPE_INT_FIELD = 1,      // the warp target, ints 1 to 5
    WIPE_INT_ROOM = 2,
    WIPE_INT_SCREEN = 3,
    WIPE_INT_X = 4,
    WIPE_INT_Y = 5,
    WIPE_PTR_END_TASK = 0,   // ended with its destroy callback once the screen is covered; may be null
    WIPE_FLOAT_DEPTH = 0,    // draw depth (truncated) and the z of every vertex
    // Phases (the task's state).
    WIPE_SWEEP_IN = 0,
    WIPE_COVERED = 1,
    WIPE_SWEEP_OUT = 2,
    WIPE_WAITING = 3,
    // Inactive-window overlay states.
    INACTIVE_WATCHING = 0,
    INACTIVE_RELEASING = 3,
    INACTIVE_DARKENING = 4,
    INACTIVE_DARKENING_B = 5,
    INACTIVE_DARK = 7,
    INACTIVE_OVERLAY_LIST = 0,
};

// Flag-word bits of the wipe and the overlay, as bits of their word.
enum : uint32_t {
    WIPE_FW0_PLAY_HELD = 0x1,       // word 0: set by the wipe's creator, cleared at its end
    WIPE_FW1_WAIT_BIT = 0x800000,   // word 1: cleared when the wait ends
    WIPE_FW1_INACTIVE = 0x8,        // word 1: the window has lost the focus
    WIPE_FW3_OVERLAY_OFF = 0x1,     // word 3: the overlay does nothing
    WIPE_FW3_WAIT_BIT = 0x80000,    // word 3: cleared when the wait ends
    WIPE_FW4_STARTED = 0x2000,      // word 4: set by the wipe's creator, cleared at its end
    WIPE_FW4_RUNNING = 0x80000,     // word 4: a wipe exists
};

// When the running wipe's screen was covered, in clock milliseconds; shared by all wipes.
extern uint32_t wipe_wait_start;
// The inactive-window overlay task, null when none exists; its creators store it.
extern Task* inactive_overlay_task;

// Start-up state, for tests.
void wipe_reset();

// The screen wipe's callbacks (the creator pushes the arguments above).
void wipe_create(Task* task);
bool wipe_update(Task* task);
void wipe_draw(Task* task);
void wipe_destroy(Task* task);

// The whole screen in black at the alpha and depth, drawn at once (flat colour,
// ordinary blending).
void wipe_draw_black_screen(uint8_t alpha, float z);

// The inactive-window overlay's callbacks (list 0; created once per game).
void fade_inactive_overlay_create(Task* task);
bool fade_inactive_overlay_update(Task* task);
void fade_inactive_overlay_draw(Task* task);
void fade_inactive_overlay_destroy(Task* task);
