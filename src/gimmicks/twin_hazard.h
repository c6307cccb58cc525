// The rotating twin hazard (object type 27): an invisible centre 20 px right and
// below its placement, with two orbs circling it 180 degrees apart at radius 20
// ((p2 + 1) x 4 degrees a frame; p0 not 0 starts them right and left turning
// clockwise, 0 below and above turning the other way). When the player's centre
// comes within 160 px, or a circling orb is struck, both break away and wander
// the screen in runs with random turns and hovers, leaving a trail, hurting on
// contact (p5, hovering p4) until struck down (life p3), each leaving a drop
// (kind p1, flag p6). With item 42 the orbs hurt nobody, and one near the player
// dissolves with a ward turning round the player. The centre ends once both orbs
// are gone, applying its placement's actions.
//
// Centre: floats[0], [1] the orbs' angles (radians), [2] the turn a frame, [3]
// 2 pi, [4], [5] the centre minus the player's; ptrs[0], [1] and work[0], [1] the
// orbs and their serials; work[2] live orbs; work[3] the orbs it made. state 0
// circling, 1 breaking up, 2 broken up.
// Orb: ints[0] its index, [1..7] the centre's p0..p6; ptrs[0], work[1] the
// centre and its serial; floats[0] its picture's texel x, [1..8] four earlier
// positions (newest first), [9], [10] the centre it circled, [11] its speed,
// [12] heading, [13] run test or bob step, [14] hover's screen y, [15] scale;
// work[0] run or hover length, [2] turns left or the bob's direction, [3] the
// frame count. state as below. The green bytes carry its hit flash.
// Game thread only.
#pragma once
#include <cstdint>

#include "core/task.h"

enum : int32_t {
    GIM_TWIN_CIRCLING = 0,
    GIM_TWIN_BREAKING_UP = 1,
    GIM_TWIN_BROKEN_UP = 2,
    GIM_TWIN_ORB_CIRCLING = 0,
    GIM_TWIN_ORB_RELEASED = 1,
    GIM_TWIN_ORB_RUNNING = 2,
    GIM_TWIN_ORB_HOVERING = 3,
    GIM_TWIN_ORB_DYING = 4,
    GIM_TWIN_WARD_ITEM = 42,
    GIM_TWIN_RELEASE_SOUND = 73,
    GIM_TWIN_HIT_SOUND = 21,
    GIM_TWIN_DEATH_SOUND = 8,
};

void gim_twin_hazard_create(Task* task);
bool gim_twin_hazard_update(Task* task);

void gim_twin_child_create(Task* orb);
bool gim_twin_child_update(Task* orb);
bool gim_twin_child_hit(Task* orb);
void gim_twin_child_register_boxes(Task* orb);
void gim_twin_child_destroy(Task* orb);
void gim_twin_child_draw(Task* orb);

void gim_twin_trail_create(Task* piece);
bool gim_twin_trail_update(Task* piece);
void gim_twin_trail_draw(Task* piece);

void gim_twin_ward_create(Task* ward);
bool gim_twin_ward_update(Task* ward);
void gim_twin_ward_draw(Task* ward);
