// The used-item burst: the picture of an item that has just been used up pops
// off the player and falls away while a ring of small coloured triangles flies
// out and fades. Spawned by fx_spawn_player_item_burst (effects/fx.h).
// Game thread only.
//
// Task slots:
//   ints[0] kind (0 and 1 show an item's picture), [1] side (0 the player faces
//   right); floats[0..1] picture offset, [2..3] throw velocity; work[0] frame
//   count, [1] particles counted this frame, [2..4] particle red, green, blue;
//   ptrs[0] the particle pool; anim_seq the picture's cell of set 3 (0 none);
//   state 0 while the picture flies, 1 afterwards
//
// Sub-slot words of a particle (its x, y the offset from the burst):
//   t state (0 full, 1 fading, 2 finished); floats[0] direction (radians),
//   [1] size, [2] target radius, [3] radius; ints[0] kind; ptrs[0] the burst;
//   vars[0] timer, [1] alpha
#pragma once
#include <cstdint>

#include "core/task.h"

struct SubSlot;

enum : int {
    FX_ITEM_BURST_LIST = 15,
    FX_ITEM_BURST_INT_KIND = 0,
    FX_ITEM_BURST_INT_SIDE = 1,
    FX_ITEM_BURST_FLOAT_OFFSET_X = 0,
    FX_ITEM_BURST_FLOAT_OFFSET_Y = 1,
    FX_ITEM_BURST_FLOAT_VX = 2,
    FX_ITEM_BURST_FLOAT_VY = 3,
    FX_ITEM_BURST_WORK_FRAMES = 0,
    FX_ITEM_BURST_WORK_COUNTED = 1,
    FX_ITEM_BURST_WORK_RED = 2,
    FX_ITEM_BURST_PTR_POOL = 0,
    FX_ITEM_BURST_FLYING = 0,
    FX_ITEM_BURST_WAITING = 1,
    FX_ITEM_PARTICLE_FULL = 0,
    FX_ITEM_PARTICLE_FADING = 1,
    FX_ITEM_PARTICLE_FINISHED = 2,
    FX_ITEM_PARTICLE_FLOAT_DIRECTION = 0,
    FX_ITEM_PARTICLE_FLOAT_SIZE = 1,
    FX_ITEM_PARTICLE_FLOAT_TARGET = 2,
    FX_ITEM_PARTICLE_FLOAT_RADIUS = 3,
    FX_ITEM_PARTICLE_VAR_TIMER = 0,
    FX_ITEM_PARTICLE_VAR_ALPHA = 1,
    FX_ITEM_PICTURE_SET = 3,  // "weapon"
};

void fx_item_burst_create(Task* task);
bool fx_item_burst_update(Task* task);
void fx_item_burst_draw(Task* task);
void fx_item_burst_particle_init(SubSlot* slot);
bool fx_item_burst_particle_update(SubSlot* slot);
