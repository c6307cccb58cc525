// The cait-sith (object type 39): a cat that plays with its ball. It starts on the
// ball and rides it to and fro, or walks with the ball lying ahead, climbs on when
// it reaches it and then either rides it or jumps back off and kicks it away. The
// ball is a child with hit points of its own: it rolls down slopes, slows on flat
// ground, bounces off walls, floors and ceilings about the slope's axis, carries
// the cat on its top and hurts the player while it moves. Both draw animation set
// 22 ("cait-sith.mdd") on the field's creature sheet: cells 0..3 walking and
// riding, 4..5 turning, 6..7 climbing, 9 jumping and falling, 10 landed; 11 the
// ball, 12 its highlight, 13..15 its burst. Game thread only.
//
// Placement parameters: p0 start mode (0 rides, 1 walks with the ball ahead);
// p1 non-zero faces right; p2 strength level n; p3 drop kind; p4 life; p5 contact
// damage; p6 the drop's flag; p7 the ball's life; p8 the ball's contact damage.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    CAIT_SITH_SET = 22,
    CAIT_SITH_LAYER = 10,
    CAIT_SITH_BALL_LAYER = 11,
    CAIT_SITH_WORK_COUNT = 0,
    CAIT_SITH_WORK_DELAY = 2,  // 11 - 2n
    CAIT_SITH_WORK_STEP = 3,   // climb step 0..5
    CAIT_SITH_WORK_BALL_SERIAL = 4,
    CAIT_SITH_FLOAT_WALK = 0,
    CAIT_SITH_FLOAT_TOP = 1,   // top rolling speed of the ridden ball
    CAIT_SITH_FLOAT_VY = 2,
    CAIT_SITH_FLOAT_DRIFT = 3,
    CAIT_SITH_PTR_BALL = 0,

    CAIT_SITH_BALL_WORK_COUNT = 0,
    CAIT_SITH_BALL_WORK_AIR = 1,  // in the burst: the burst is pending
    CAIT_SITH_BALL_WORK_CAT_SERIAL = 10,
    CAIT_SITH_BALL_FLOAT_VX = 0,
    CAIT_SITH_BALL_FLOAT_VY = 1,
    CAIT_SITH_BALL_FLOAT_FRICTION = 2,
    CAIT_SITH_BALL_FLOAT_BOUNCE = 3,
    CAIT_SITH_BALL_FLOAT_SPIN = 4,
    CAIT_SITH_BALL_PTR_CAT = 0,
};

// States of the cat.
enum : int32_t {
    CAIT_SITH_WALK = 0,
    CAIT_SITH_CLIMB = 1,
    CAIT_SITH_JUMP_OFF = 2,
    CAIT_SITH_RIDE = 3,
    CAIT_SITH_HOP_OFF = 4,
    CAIT_SITH_TURN = 5,
    CAIT_SITH_FALL = 6,
    CAIT_SITH_LANDED = 7,
    CAIT_SITH_DEFEATED = 10,
};

// States of the ball.
enum : int32_t {
    CAIT_SITH_BALL_FREE = 0,
    CAIT_SITH_BALL_CARRYING = 1,
    CAIT_SITH_BALL_BURST = 2,
};

enum : uint16_t {
    CAIT_SITH_CELL_TURN = 4,
    CAIT_SITH_CELL_CLIMB = 6,
    CAIT_SITH_CELL_AIR = 9,
    CAIT_SITH_CELL_LANDED = 10,
    CAIT_SITH_CELL_BALL = 11,
    CAIT_SITH_CELL_HIGHLIGHT = 12,
    CAIT_SITH_CELL_BURST = 13,
    CAIT_SITH_CELL_BURST_LAST = 15,
};

void cait_sith_create(Task* t);
bool cait_sith_update(Task* t);
void cait_sith_post_update(Task* t);
bool cait_sith_hit(Task* t);
void cait_sith_draw(Task* t);

void cait_sith_ball_create(Task* t);
bool cait_sith_ball_update(Task* t);
void cait_sith_ball_post_update(Task* t);
bool cait_sith_ball_hit(Task* t);
void cait_sith_ball_draw(Task* t);
// The ball's movement step; false once it has left the bottom of the screen.
bool cait_sith_ball_physics(Task* t, bool carrying);
