// The field-mode controller: play time, menu keys, weapon cycling and screen-edge
// transitions.
// Game thread only.
#pragma once
#include <cstdint>

struct Task;

// The running game's frame counter: advanced by the controller, reset with the
// world. Effects that want a cheap varying value (the screen shake) read it.
extern uint32_t play_frame_counter;
// Play time in milliseconds, 0 to 359999000, kept by the controller.
extern int32_t play_time_ms;

// Start-up state, for tests.
void fieldctl_reset();

// PENDING: the field-mode controller is not built yet.
// Creation callback of the controller (list 0; int argument 0 the play time in ms).
void fieldctl_create(Task* task);
