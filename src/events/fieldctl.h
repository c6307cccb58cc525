// The field-mode controller: play time, menu keys, weapon cycling and screen-edge
// transitions.
// Game thread only.
#pragma once
#include <cstdint>

// The clocks the controller keeps, play_frame_counter and play_time_ms, are
// shared words of the runtime.
#include "core/pacing.h"

struct Task;

// Start-up state, for tests.
void fieldctl_reset();

// PENDING: the field-mode controller is not built yet.
// Creation callback of the controller (list 0; int argument 0 the play time in ms).
void fieldctl_create(Task* task);
