// The puff burst: a centre puff that fades out and three puffs that fly off
// sideways, curl upward, slow and fade. The player makes one at its feet when
// it jumps in the air (fx_spawn_player_burst3 in effects/fx.h). Game thread
// only.
//
// Task slots:
//   ints[0] depth; ptrs[0] the pool of three puffs; work[1] quads to draw, recounted
//   by every update; state 0 while the centre fades, 1 afterwards; the centre's
//   alpha is the sprite's corner alpha
//
// Sub-slot words of a puff:
//   t state (0 flying, 1 slowing and fading, 2 finished); floats[0] heading
//   (degrees, 0 right, 90 down), [1] speed; ints[0] side (1 heads right);
//   ptrs[0] the burst; vars[0] frame count, [1] turning direction (1 turns
//   toward smaller headings), [2] alpha, [3] the burst's serial
#pragma once
#include <cstdint>

#include "core/task.h"

struct SubSlot;

enum : int {
    FX_PUFF_LIST = 14,
    FX_PUFF_INT_DEPTH = 0,
    FX_PUFF_PTR_POOL = 0,
    FX_PUFF_WORK_QUADS = 1,
    FX_PUFF_LAYER = 100,
    FX_PUFF_CENTRE_FADING = 0,
    FX_PUFF_CENTRE_GONE = 1,
    FX_PUFF_COUNT = 3,
    FX_PUFF_FLYING = 0,
    FX_PUFF_FADING = 1,
    FX_PUFF_FINISHED = 2,
    FX_PUFF_FLOAT_HEADING = 0,
    FX_PUFF_FLOAT_SPEED = 1,
    FX_PUFF_INT_SIDE = 0,
    FX_PUFF_VAR_FRAMES = 0,
    FX_PUFF_VAR_TURN = 1,
    FX_PUFF_VAR_ALPHA = 2,
    FX_PUFF_VAR_SERIAL = 3,
    FX_PUFF_CELL = 0,  // of set 222
    FX_PUFF_CENTRE_CELL = 1,
};

void fx_burst3_create(Task* task);
bool fx_burst3_update(Task* task);
void fx_burst3_draw(Task* task);
void fx_burst3_puff_init(SubSlot* slot);
bool fx_burst3_puff_update(SubSlot* slot);
