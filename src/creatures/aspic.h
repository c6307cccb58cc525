// The aspic (object type 93): a small walker that keeps to its floor, turns at
// walls and drops and falls when the floor goes. With the player level and close
// ahead it coils, hops back, crouches and leaps at the player, its leap carrying
// a box the shield stops; after landing it attacks again or walks on. Drawn from
// animation set 79: cells 0..3 walking, 4 and 5 turning, 6 coiling, 7 airborne,
// 8 landed, 9 leaping, 10 defeated. Game thread only.
//
// Placement parameters: p0 facing (non-zero right), p1 drop kind, p2 strength
// level L (walk 0.78 (L + 1), hop and leap 1.25 (L + 1), sight 15 times that,
// cell period 6 - L), p3 life, p4 contact damage, p5 the leap's damage, p6 the
// drop's flag.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    ASPIC_SET = 79,
    ASPIC_WORK_PERIOD = 2,
    ASPIC_FLOAT_WALK = 0,
    ASPIC_FLOAT_JUMP = 1,  // the hop's and the leap's speed across
    ASPIC_FLOAT_SIGHT = 2,
    ASPIC_FLOAT_FALL = 3,  // speed down (below 0: up)
    ASPIC_FLOAT_LEAP_SHIFT = 4,  // the leaping cell's offset: -10 facing left
    ASPIC_SOUND_LEAP = 124,
};

// States.
enum : int32_t {
    ASPIC_WALKING = 0,
    ASPIC_TURNING = 1,
    ASPIC_COILING = 2,
    ASPIC_HOPPING = 3,
    ASPIC_CROUCHING = 4,
    ASPIC_LEAPING = 5,
    ASPIC_RECOVERING = 6,
    ASPIC_FALLING = 7,
    ASPIC_DYING = 9,
};

void aspic_create(Task* t);
bool aspic_update(Task* t);
void aspic_post_update(Task* t);
bool aspic_hit(Task* t);
void aspic_draw(Task* t);
