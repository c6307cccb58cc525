// The small effect objects that only the common spawners of effects/fx.h make:
// the fading sprite (footfall and step flashes), the shatter sprite (cut pieces
// of the field's grass graphics) and the five-ray flash. Game thread only.
//
// Task slots:
//   fading sprite   ints[0] kind, ints[1] depth, ints[2] sound switch (0 may play
//                   the step sound); state 0 before its first update, then 1
//   shatter sprite  ints[0..7] mode, frame, depth, layer, then speed x and y and
//                   acceleration x and y in hundredths' numerators; work[1] blend
//                   preset, work[2] animation set, work[3] rotation (degrees);
//                   floats[0..1] drawing offset, [3..4] velocity, [5..6]
//                   acceleration, [7] sideways travel since the last turn
//   ray flash       ints[0..3] texture mode (0 "02comenemy.png", other the
//                   field's tile picture), animation set, first cell, mirror;
//                   work[0..4] the rays' angles (degrees), floats[0..4] the same
//                   in radians; work[5] age; state 0 full, 1 fading
#pragma once
#include <cstdint>

#include "core/task.h"

enum : int {
    FX_FADING_LIST = 16,
    FX_SHATTER_SPRITE_LIST = 16,
    FX_RAY_FLASH_LIST = 16,
    FX_SE_STEP = 162,
    FX_STEP_CELL = 32,  // the terrain cell that sounds under a kind-0 fading sprite
    FX_SHATTER_SPRITE_SET = 204,  // "13grass"
    FX_RAY_COUNT = 5,
    FX_RAY_WORK_AGE = 5,
};

// Flipped by every fading sprite of kind 3 and above; a kind-0 sprite plays the
// step sound only while it is 0. Lives for the whole run.
extern uint8_t fading_sprite_toggle;

void fx_fading_sprite_create(Task* task);
bool fx_fading_sprite_update(Task* task);
void fx_fading_sprite_draw(Task* task);

void fx_shatter_sprite_create(Task* task);
bool fx_shatter_sprite_update(Task* task);
void fx_shatter_sprite_draw(Task* task);

void fx_ray_flash_create(Task* task);
bool fx_ray_flash_update(Task* task);
void fx_ray_flash_draw(Task* task);
