// The shatter wall (object type 147): a placed picture of p4 x p5 pixels, one
// of a strip of p7 pictures at texel (p2, p3) of the texture p1 names, that
// stands while its placement's conditions hold. Standing it may fill its cells
// of the dynamic grid (value p10), animate (p6: 1 loop, 2 ping-pong, p8 + 1
// frames a picture, p9 loops or turns) and pulse in alpha and colour (p13..p21).
// When the conditions fail it breaks as p12 says (1 fades out, 3 bursts into
// particles and pieces, 5 plays its animation out, 6 shatters into sprites with
// a sound, else vanishes), applies its placement's actions, frees its cells and
// hides; when they hold again it comes back as p11 says (1 fades in, 2 animates
// in, else at once).
//
// Task slots: state (below); anim_seq the picture shown; floats[0], [1] its
// place within its screen, [2], [3] p4, p5, [4], [5] p2, p3; work[0] the hold
// count, [1..4] the half periods of the alpha, red, green and blue pulses, [5]
// loops or turns counted, [6] ping-pong direction, [7] the animation running,
// [10] cells to fill at the next update; ints[7] holds the last picture and
// ints[22] the blend preset. life 1 while it stands or comes in, 0 from its
// break until it is back. Game thread only.
#pragma once
#include <cstdint>

#include "core/task.h"

enum : int32_t {
    GIM_WALL_STANDING = 0,
    GIM_WALL_APPEARING = 1,
    GIM_WALL_BREAKING = 2,
    GIM_WALL_BROKEN = 3,
    GIM_WALL_BREAK_BEGINS = 4,
    GIM_WALL_HIDDEN = 5,
    GIM_WALL_WAITING = 6,
    GIM_WALL_BREAK_SOUND = 110,  // of the shattering break
};

void gim_shatter_wall_create(Task* task);
bool gim_shatter_wall_update(Task* task);
void gim_shatter_wall_draw(Task* task);
void gim_shatter_wall_draw_pulsing(Task* task);
// The animation steps; true when the animation has run its course.
bool gim_shatter_wall_step_loop(Task* task);
bool gim_shatter_wall_step_pingpong(Task* task);
// Every action of its placement, in order.
void gim_shatter_wall_apply_actions(Task* task);
// A wall removed while broken keeps its placement from spawning again.
void gim_shatter_wall_destroy(Task* task);
