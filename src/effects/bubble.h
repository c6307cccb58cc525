// The air bubble: a small bubble that rises through water toward a speed of its
// size, wobbles, drifts with the water's currents and fades once it has left
// the water. The diving player breathes them out (fx_spawn_player_bubble in
// effects/fx.h). Game thread only.
//
// Task slots:
//   ints[0] depth, [1] layer; floats[0] horizontal speed, [1] target rise speed,
//   [2] base scale, [3] size pulse, [4] wobble phase (degrees), [5] wobble
//   amplitude, [6] phase speed, [7] wobble offset, [8] vertical speed; work[0]
//   age, [1] alpha pulse direction (1 up), [2] size pulse direction (1 down);
//   the alpha is the sprite's corner alpha
#pragma once
#include <cstdint>

#include "core/task.h"

enum : int {
    FX_BUBBLE_LIST = 10,
    FX_BUBBLE_INT_DEPTH = 0,
    FX_BUBBLE_INT_LAYER = 1,
    FX_BUBBLE_FLOAT_VX = 0,
    FX_BUBBLE_FLOAT_RISE = 1,
    FX_BUBBLE_FLOAT_SCALE = 2,
    FX_BUBBLE_FLOAT_PULSE = 3,
    FX_BUBBLE_FLOAT_PHASE = 4,
    FX_BUBBLE_FLOAT_AMPLITUDE = 5,
    FX_BUBBLE_FLOAT_PHASE_SPEED = 6,
    FX_BUBBLE_FLOAT_WOBBLE = 7,
    FX_BUBBLE_FLOAT_VY = 8,
    FX_BUBBLE_WORK_AGE = 0,
    FX_BUBBLE_WORK_ALPHA_UP = 1,
    FX_BUBBLE_WORK_PULSE_DOWN = 2,
    FX_BUBBLE_CELL = 2,  // of set 222
    FX_BUBBLE_LIFETIME = 1200,
};

void fx_bubble_create(Task* task);
bool fx_bubble_update(Task* task);
void fx_bubble_draw(Task* task);
