// The splash where something strikes a surface (fx_spawn_debris_burst, declared
// in effects/fx.h): a bright column that shoots up and sinks back, and for a
// strike upward out of a wide surface four or five droplets thrown to both
// sides. Game thread only.
//
// Task slots:
//   impact column  ints[0] kind, ints[1] depth, ints[2] size; floats[0] strength,
//                  [2] width, [3] height, [4] growth per frame, [5] full height,
//                  [6] shrink per frame, [7] texel x of its picture; state 0
//                  growing, 1 sinking
//   droplet        ints[0] variant (0 large, other small), ints[1] depth, ints[2]
//                  kind; floats[0..1] velocity, [2] gravity, [3] drawing offset y;
//                  work[2] rotation (degrees); state 0 rising, 1 falling
#pragma once
#include <cstdint>

#include "core/task.h"

enum : int {
    FX_IMPACT_LIST = 16,
    FX_IMPACT_FLOAT_HEIGHT = 3,
    FX_DROPLET_WORK_ROTATION = 2,
};

void fx_impact_quad_create(Task* task);
bool fx_impact_quad_update(Task* task);
void fx_impact_quad_draw(Task* task);

void fx_impact_sprite_create(Task* task);
bool fx_impact_sprite_update(Task* task);
void fx_impact_sprite_draw(Task* task);
