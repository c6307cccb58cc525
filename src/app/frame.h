// The running state's turn of the game thread: the hand-shake with the window
// thread, the device gate, the input poll, the frame passes and the draw, the
// sleep that pads the frame to 16 ms, slow motion and the pending run window.
// Also the device work that the window thread runs inside the hand-shake.
#pragma once
#include <cstdint>

#include "core/pacing.h"

enum : int32_t {
    FRAME_DEVICE_WAIT_TURNS = 60,  // gated turns before a device recovery is asked for
};

// Gated turns in a row while there is no usable device; saturates at 60.
extern uint16_t game_device_wait_count;

// One turn of the loop in the running state.
void game_frame_turn();
// Called by the game thread between two frames, after each frame it ran, when
// set: where a developer tool that plays the running game looks at it and
// chooses its keys (tools/soak). Null in the game.
extern void (*game_frame_hook)();
// The pieces of a frame, in their order.
void game_frame_input();
void game_frame_passes();
void game_frame_slow_motion();

// True when a frame may run now; otherwise it moves the device change on a step.
bool game_device_gate();

// Device work, on the window thread inside the hand-shake.
void game_toggle_fullscreen();
void game_recreate_device();
bool game_reset_device();
void game_recover_device();
// A full-screen window was activated: true when the window thread must release
// the device resources (game_release_for_recovery) and poll the device back.
bool game_on_window_activate();
void game_release_for_recovery();

// Start-up state of the module, for tests.
void frame_reset();
