// The hedge (object type 38): a small walker that now and then looks around, or
// curls into a spinning ball that rolls along floors, up walls, along ceilings and
// round their ends, leaves a wall diagonally where it ends, and after a while
// drops off, slides to a stop and uncurls. Drawn from animation set 24 on system
// texture 2: cells 0..5 walking, 6 and 7 looking around (over cell 8), 9 and 10
// turning, 11..13 curling, 14 the ball, 15 defeated; the cells face left.
// Game thread only.
//
// Placement parameters: p0 facing (non-zero right), p1 strength level L (walk
// (L + 1) x 0.55, top roll (L + 1) x 1.65, delay D = 7 - L), p2 drop kind, p3
// life, p4 contact damage walking, p5 contact damage as a ball, p6 drop value.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    HEDGE_SET = 24,
    HEDGE_WORK_DELAY = 2,    // D
    HEDGE_WORK_WALKED = 3,   // the walk timer
    HEDGE_WORK_SLIDE = 4,    // slide direction: 1 right
    HEDGE_WORK_SURFACE = 5,  // the ball's surface mode
    HEDGE_FLOAT_WALK = 0,
    HEDGE_FLOAT_TOP = 1,
    HEDGE_FLOAT_VX = 2,
    HEDGE_FLOAT_VY = 3,
    HEDGE_FLOAT_ROLL = 4,
    HEDGE_FLOAT_SPIN = 5,  // degrees, 0..360
    HEDGE_SOUND_ROLL = 158,
    HEDGE_SOUND_UNCURL = 125,
    HEDGE_BALL_CELL = 14,
    HEDGE_DEAD_CELL = 15,
};

// Surface modes of the ball.
enum : int32_t {
    HEDGE_CEILING = 0,
    HEDGE_WALL_RIGHT = 1,  // the wall is on its right
    HEDGE_FLOOR = 2,
    HEDGE_WALL_LEFT = 3,
};

enum : int32_t {
    HEDGE_WALKING = 0,
    HEDGE_TURNING = 1,
    HEDGE_LOOKING = 2,
    HEDGE_CURLING = 3,
    HEDGE_ROLLING = 4,
    HEDGE_DROPPING = 5,
    HEDGE_SLIDING = 6,
    HEDGE_AIRBORNE = 8,
    HEDGE_UNCURLED = 9,
    HEDGE_DYING = 10,
};

// The direction (radians, from +x toward +y) in which the ball runs over the cell
// under it, on the floor (mode 2) or the ceiling (mode 0).
float hedge_surface_angle(uint8_t cell, int32_t facing, int32_t mode);
// One update of the rolling ball; true when it has lost its surface.
bool hedge_roll_step(Task* t);

void hedge_create(Task* t);
bool hedge_update(Task* t);
bool hedge_hit(Task* t);
void hedge_register_hitboxes(Task* t);
void hedge_draw(Task* t);
