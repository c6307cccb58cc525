// The swinging panel: a picture stretched between two vertical edges that move
// at different speeds, so that it looks like a panel turning about a vertical
// axis while it slides; gates and struck blocks show it (fx_quad_effect_create
// in effects/fx.h). Game thread only.
//
// Task slots:
//   ints[0] A and ints[1] B, the travel of the two edges; [2] height, [3] offset
//   of the top from y, [4] n (it moves over n + 1 frames), [5] frames per
//   picture, [6] variant (0 the first pictures, drawn on layer 102);
//   floats[0] (A - B) / 2, [1] A / (n + 1), [2] B / (n + 1); work[0] frame count
//   h, [1] the variant's texel column; anim_seq the picture 0..2
#pragma once
#include <cstdint>

#include "core/task.h"

enum : int {
    FX_PANEL_INT_TRAVEL_A = 0,
    FX_PANEL_INT_TRAVEL_B = 1,
    FX_PANEL_INT_HEIGHT = 2,
    FX_PANEL_INT_TOP = 3,
    FX_PANEL_INT_LENGTH = 4,
    FX_PANEL_INT_PICTURE_FRAMES = 5,
    FX_PANEL_INT_VARIANT = 6,
    FX_PANEL_FLOAT_E2_START = 0,
    FX_PANEL_FLOAT_E1_STEP = 1,
    FX_PANEL_FLOAT_E2_STEP = 2,
    FX_PANEL_WORK_FRAMES = 0,
    FX_PANEL_WORK_COLUMN = 1,
};

bool fx_quad_effect_update(Task* task);
void fx_quad_effect_draw(Task* task);
