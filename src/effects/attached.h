// Effect pieces that belong to another object: the after-hit that ends a child
// or a shot when its parent (or the hit pass) asks, the blast with its growing
// damaging box, and the light that follows a parent and is punched into the
// room overlay's fog. The creators other code calls are declared in
// effects/fx.h. Game thread only.
//
// Task slots:
//   blast   ints[0] damage, [1] scale in percent, [2] hold of each picture - 1,
//           [3] depth; floats[0] scale, [1..3] the offsets of pictures 0..2 (minus
//           half the box's side); work[0] hold count; anim_seq the picture 0..3
//   light   ptrs[0] the parent; ints[0] lifetime (0: as long as the parent),
//           [1] scale ramp frames, [2] alpha ramp frames, [3] scale ramp mode,
//           [4] alpha ramp mode (0 hold, 1 restart, 2 there and back), [5] picture
//           (0 the standard spot); floats[0..1] offset from the parent, [2..3]
//           scale from and to, [4..5] alpha from and to, [10] scale step, [11]
//           alpha step, [12..13] base size, [14] scale, [15] alpha; work[0] the
//           parent's serial, [1] frames lived, [3] scale ramp phase, [4] alpha ramp
//           phase, [5] the parent's view
#pragma once
#include <cstdint>

#include "core/task.h"

enum : int {
    FX_BLAST_INT_DAMAGE = 0,
    FX_BLAST_INT_SCALE = 1,
    FX_BLAST_INT_HOLD = 2,
    FX_BLAST_INT_DEPTH = 3,
    FX_BLAST_FLOAT_SCALE = 0,
    FX_BLAST_FLOAT_OFFSET = 1,  // three offsets, by picture
    FX_BLAST_WORK_HOLD = 0,
    FX_BLAST_PICTURES = 4,
    FX_BLAST_FIRST_CELL = 49,  // of set 26
    FX_SE_BLAST = 85,
    FX_SE_END_REQUEST = 6,
};

enum : int {
    FX_LIGHT_INT_LIFETIME = 0,
    FX_LIGHT_INT_SCALE_FRAMES = 1,
    FX_LIGHT_INT_ALPHA_FRAMES = 2,
    FX_LIGHT_INT_SCALE_MODE = 3,
    FX_LIGHT_INT_ALPHA_MODE = 4,
    FX_LIGHT_INT_PICTURE = 5,
    FX_LIGHT_FLOAT_SCALE_FROM = 2,
    FX_LIGHT_FLOAT_SCALE_TO = 3,
    FX_LIGHT_FLOAT_ALPHA_FROM = 4,
    FX_LIGHT_FLOAT_ALPHA_TO = 5,
    FX_LIGHT_FLOAT_SCALE_STEP = 10,
    FX_LIGHT_FLOAT_ALPHA_STEP = 11,
    FX_LIGHT_WORK_FRAMES = 1,
    FX_LIGHT_WORK_SCALE_PHASE = 3,
    FX_LIGHT_WORK_ALPHA_PHASE = 4,
    FX_LIGHT_SPOT_SIZE = 160,  // texels of the standard spot, at the top left of the fog picture
};

// Ramp modes at the far end, and the ramp phases.
enum : int32_t {
    FX_RAMP_HOLD = 0,
    FX_RAMP_RESTART = 1,
    FX_RAMP_BACK_AND_FORTH = 2,
    FX_RAMP_TOWARD_END = 0,
    FX_RAMP_TOWARD_START = 1,
    FX_RAMP_AGAIN = 2,
    FX_RAMP_DONE = 3,
};

bool fx_blast_update(Task* task);
bool fx_child_overlay_update(Task* task);
