// The warp effect: the player's picture turning and darkening to a silhouette
// while it shrinks (kinds 0 and 1), or sinking into the floor (kind 2), while
// the player itself is frozen and hidden. It runs to a waiting state and ends
// when the warp sequence sets its end state (kind 0: 2, kind 1: 3, kind 2: 2);
// the player's release and the pause bit stay with the warp sequence. Spawned
// by fx_spawn_warp_effect (effects/fx.h). Game thread only.
//
// Task slots:
//   ints[0] kind; floats[0] scale (kinds 0, 1) or the depth sunk (kind 2),
//   floats[1] the texel shift of the player's alternative look; work[0] picture
//   timer, work[1] picture step 0..4, work[2] frame count; anim_seq the cell of
//   set 0; the corner colours darken the picture
#pragma once
#include <cstdint>

#include "core/task.h"

enum : int {
    FX_WARP_LIST = 16,
    FX_WARP_INT_KIND = 0,
    FX_WARP_FLOAT_SCALE = 0,
    FX_WARP_FLOAT_SUNK = 0,
    FX_WARP_FLOAT_SHIFT = 1,
    FX_WARP_WORK_TIMER = 0,
    FX_WARP_WORK_STEP = 1,
    FX_WARP_WORK_FRAMES = 2,
    FX_WARP_SINK_DEPTH = 48,
    FX_SE_WARP = 63,
};

// Flag-word bits the warp effect sets; its end clears them.
enum : uint32_t {
    FX_FW1_WARP_RUNS = 0x100,    // word 1
    FX_FW2_WARP_RUNS = 0x1000,   // word 2
};

void fx_warp_effect_create(Task* task);
bool fx_warp_kind0_update(Task* task);
bool fx_warp_kind1_update(Task* task);
bool fx_warp_sink_update(Task* task);
void fx_warp_effect_draw(Task* task);
void fx_warp_sink_draw(Task* task);
