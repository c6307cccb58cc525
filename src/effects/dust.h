// Dust: the dust cloud (object type 37), a handful of one- and two-pixel dots
// that sink and fade over a rectangle, and the dust burst, which releases small
// dust particles over a span of floor at its parent's feet while it follows the
// parent, and sprinkles dust clouds where the span's floor ends at a wall. The
// spawners are declared in effects/fx.h. Game thread only.
//
// Task slots:
//   dust cloud   ints[0..8] mode (0 once, 1 again on its conditions, other once
//                on layer ints[8]), depth class, width, height, puffs (0..15),
//                red, green, blue, layer; work[0] puffs alive; puff i: work[2 + 2i]
//                size (1 or 2 pixels), work[3 + 2i] alpha, floats[2 + 2i] and
//                floats[3 + 2i] its offset; state (mode 1) 0 fading, 1 waiting for
//                the conditions to fail, 2 waiting for them to hold
//   dust burst   ints[0..4] kind, depth, layer, particles, start alpha; floats[0]
//                span width, [1..2] its position and [3..4] the parent's at
//                creation; ptrs[0] the parent, ptrs[1] the particle pool; work[0]
//                frames emitted, work[1] particles flying this frame, work[2]
//                emission frames, work[3] particles released per frame less one,
//                work[10] the parent's serial; state 0 emitting, 1 finishing
//
// Sub-slot words of a dust particle: t state (0 waiting, 1 released, 2 flying);
// floats[0] span width, [1..2] velocity, [3] size factor, [4] rotation (degrees),
// [5] half span; ints[0] kind, [1] start alpha; ptrs[0] the burst; vars[0] age,
// [1] the burst's serial, [2] alpha.
#pragma once
#include <cstdint>

#include "core/task.h"

struct SubSlot;

enum : int {
    FX_DUST_CLOUD_MAX_PUFFS = 15,
    FX_DUST_CLOUD_LIST_PUFFS = 13,  // puffs per cloud object of fx_spawn_dust_cloud
    FX_DUST_BURST_LIST = 15,
    FX_DUST_BURST_LAYER = -10,
    FX_DUST_CELL = 14,  // of set 26
    // Slots that tests and callers read.
    FX_DUST_CLOUD_WORK_ALIVE = 0,
    FX_DUST_BURST_WORK_FLYING = 1,
};

void fx_dust_cloud_init_puffs(Task* cloud);
bool fx_dust_cloud_fade_step(Task* cloud);
bool fx_dust_cloud_update(Task* task);
bool fx_dust_cloud_repeat_update(Task* task);
void fx_dust_cloud_draw(Task* task);

void fx_dust_burst_create(Task* task);
bool fx_dust_burst_update(Task* task);
void fx_dust_burst_draw(Task* task);
void fx_dust_particle_init(SubSlot* slot);
bool fx_dust_particle_update(SubSlot* slot);
