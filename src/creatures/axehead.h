// The axehead (object type 22): a ground walker that turns about at walls, steps,
// ledges and the screen's sides, and breaks into a run with a cry while the player
// stands ahead of it at about its own height. Drawn from animation set 10: cells
// 0..2 walking, 3 and 4 turning, 5 defeated. Game thread only.
//
// Placement parameters: p0 facing (non-zero right), p1 drop kind, p2 strength
// level L (from 0: walk 0.5 (L + 1), run L + 1, a walking cell every 8 - L
// updates), p3 life, p4 contact damage, p5 the drop's flag.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    AXEHEAD_SET = 10,
    AXEHEAD_WORK_PERIOD = 2,    // a walking cell lasts period + 1 updates
    AXEHEAD_WORK_IN_RANGE = 3,  // 1 while the player stands in the run range
    AXEHEAD_FLOAT_WALK = 0,
    AXEHEAD_FLOAT_RUN = 1,
    AXEHEAD_FLOAT_UNUSED = 2,
    AXEHEAD_FLOAT_SPEED = 3,
    AXEHEAD_SOUND_CRY = 124,
};

// States.
enum : int32_t {
    AXEHEAD_WALKING = 0,
    AXEHEAD_TURNING = 1,
    AXEHEAD_DYING = 2,
};

void axehead_create(Task* t);
bool axehead_update(Task* t);
bool axehead_hit(Task* t);
void axehead_draw(Task* t);
