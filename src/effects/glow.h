// The flying glow, a spinning sparkle that fades in and speeds away toward a
// point far above until it leaves the screen, and the aura, two counter-turning
// rings that fade in where they were made, stay while their parent lives and
// then fade out. Creatures spawn both (creators in effects/fx.h). Game thread
// only.
//
// Task slots:
//   flying glow  ints[0] target choice (above 1 unsigned: the nearer point);
//                floats[0..1] cosine and sine of the heading, [2] speed, [3] spin
//                (degrees); the alpha is the sprite's corner alpha
//   aura         ptrs[0] the parent (cleared once it has gone), work[2] its
//                serial; work[0] large ring alpha, [1] small ring alpha; floats[0]
//                large ring rotation, [1] small ring rotation (degrees); state 0
//                while the parent lives, 1 fading out
#pragma once
#include <cstdint>

#include "core/task.h"

enum : int {
    FX_GLOW_LIST = 14,
    FX_GLOW_INT_TARGET = 0,
    FX_GLOW_FLOAT_COS = 0,
    FX_GLOW_FLOAT_SIN = 1,
    FX_GLOW_FLOAT_SPEED = 2,
    FX_GLOW_FLOAT_SPIN = 3,
    FX_SE_GLOW = 98,
    FX_AURA_LIST = 14,
    FX_AURA_PTR_PARENT = 0,
    FX_AURA_WORK_LARGE_ALPHA = 0,
    FX_AURA_WORK_SMALL_ALPHA = 1,
    FX_AURA_WORK_SERIAL = 2,
    FX_AURA_FLOAT_LARGE_TURN = 0,
    FX_AURA_FLOAT_SMALL_TURN = 1,
    FX_AURA_SHOWN = 0,
    FX_AURA_FADING = 1,
    FX_SE_AURA = 111,
    FX_SE_AURA_LOW = 8,
};

bool fx_flying_glow_update(Task* task);
void fx_flying_glow_draw(Task* task);
bool fx_parent_aura_update(Task* task);
void fx_parent_aura_draw(Task* task);
