// The effect sprite (object type 34): a glowing cell of the effect sheet that
// fades and grows in, holds, fades and shrinks out, applies its placement's flag
// actions and starts again when its conditions fail and hold again; and the
// rising sprite, a small flash that floats up and fades. Both are created from
// placements or by code through slot_spawn (the creators are declared in
// effects/fx.h). Game thread only.
//
// Task slots:
//   effect sprite  ints[0..11] the parameters: kind, depth class (above 9999 the
//                  room's creature depth), width and height, fade-in and fade-out
//                  frames, start, hold and end alpha, hold frames, spin direction,
//                  spin step; floats[0..1] full scales, [2] alpha step in, [3] alpha
//                  step out, [4] alpha, [5..6] current scales, [7] and [9] growth,
//                  [8] and [10] shrink per frame, [11] cell size; work[0] hold
//                  count, work[1] rotation (degrees); state 0 in, 1 hold, 2 out,
//                  3 done, 4 waiting for its conditions
//   rising sprite  ints[0] variant 0..3; floats[0] speed; work[0] frame count,
//                  work[1] rotation; state 0 rising, 1 fading, 2 leaving
#pragma once
#include <cstdint>

#include "core/task.h"

enum : int {
    FX_EFFECT_SPRITE_FADE_IN = 0,
    FX_EFFECT_SPRITE_HOLD = 1,
    FX_EFFECT_SPRITE_FADE_OUT = 2,
    FX_EFFECT_SPRITE_DONE = 3,
    FX_EFFECT_SPRITE_WAITING = 4,
    // A depth class above this takes the room's creature depth.
    FX_EFFECT_SPRITE_TOP_CLASS = 9999,
    FX_EFFECT_SPRITE_LAYER = 100,
    FX_RISING_LAYER = 100,
    FX_RISING_CELL = 71,
};

bool fx_effect_sprite_update(Task* task);
bool fx_effect_sprite_spin_update(Task* task);
void fx_effect_sprite_draw(Task* task);

bool fx_rising_sprite_update(Task* task);
void fx_rising_sprite_draw(Task* task);
