// The troll (object type 106): a slow walker that now and then curls into a ball
// and rolls. Rolling turns its picture 2 degrees per half pixel; on frames where
// the picture stands upright it may uncurl or hop; a wall met soon after a turn
// makes it hop. After a hop it may leap up through a platform above or drop
// through the floor to ground below, drawn in front of the tile layers while
// passing through. Rolled up it cannot be hurt: weapons glance off with a clank.
// Drawn from animation set 71: cells 0..5 walk, 6 the turn, 7..9 curling, 10 the
// ball; the picture faces left and is mirrored facing right. Its defeat is played
// by its own dying update (burst, shatter, sound 8, the drop).
// Game thread only.
//
// Placement parameters: p0 non-zero faces right; p1 drop kind; p2 strength level
// s (walk (s + 1) x 0.08, roll (s + 1) x 0.22, cell delay 16 - 2s); p3 life; p4
// contact damage walking; p5 experience value of the drop; p6 non-zero starts
// rolled up; p7 contact damage rolled up.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    TROLL_SET = 71,
    TROLL_CELL_TURN = 6,
    TROLL_CELL_CURL = 7,
    TROLL_CELL_BALL = 10,
    TROLL_WORK_ANGLE = 2,      // the picture's roll angle, degrees 0..360
    TROLL_WORK_DELAY = 3,      // the cell delay
    TROLL_WORK_WALKED = 4,     // frames walked since the last decision
    TROLL_WORK_STEP = 5,       // the turn's step; the pass phase while passing through
    TROLL_WORK_TURN_WAIT = 6,  // frames a wall still makes it hop rather than turn
    TROLL_FLOAT_WALK = 0,
    TROLL_FLOAT_ROLL = 1,
    TROLL_FLOAT_VY = 2,
    TROLL_FLOAT_ROLLED = 3,  // distance rolled since the angle last changed
    TROLL_FLOAT_OFFSET = 4,  // the picture's y offset
};

enum : int32_t {
    TROLL_WALKING = 0,
    TROLL_TURNING = 1,
    TROLL_CURLING = 2,
    TROLL_ROLLING = 3,
    TROLL_HOPPING = 4,
    TROLL_PASSING = 5,  // leaping or falling through terrain
    TROLL_UNCURLING = 7,
    TROLL_DYING = 8,
};

void troll_create(Task* t);
bool troll_update(Task* t);
void troll_post_update(Task* t);
bool troll_hit(Task* t);
void troll_draw(Task* t);
// The landing tests after a hop: a platform to leap up through, ground to drop to.
bool troll_can_leap_up(Task* t);
bool troll_can_drop_down(Task* t);
