// Buer (object type 42): a large jointed model of animation set 28 that appears
// out of a white glow, walks to and fro in a three-key stride, strikes from a held
// pose when the player stands just in front of it, and now and then leaps to one
// of four points of its screen. Its body box belongs to a hit proxy.
// Game thread only.
//
// Placement parameters: p0 level n (0..4), p1 first drop's kind, p2 its amount,
// p3 life, p4 contact damage, p5 weapon and leap damage, p6 the second drop's flag.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    BUER_SET = 28,
    BUER_PTR_MODEL = 0,
    BUER_PTR_PROXY = 1,
    BUER_LEVEL_MAX = 4,
};

// Work slots (work[1] is the pattern's facing, also the walking sequence).
enum : int {
    BUER_WORK_TIMER = 0,
    BUER_WORK_TWEEN_1 = 2,
    BUER_WORK_TWEEN_2 = 3,
    BUER_WORK_TWEEN_0 = 4,
    BUER_WORK_ATTACK_IN = 5,
    BUER_WORK_ATTACK_OUT = 6,
    BUER_WORK_TWEEN = 8,
    BUER_WORK_LEAP_CLOCK = 9,
    BUER_WORK_TURNS = 10,  // turns and blows since the leap; 255 right after the defeat
    BUER_WORK_POINT = 11,
    BUER_WORK_DEFEAT_STATE = 12,
    BUER_WORK_SLOTS = 13,
};

enum : int {
    BUER_FLOAT_MODEL_Y = 1,
    BUER_FLOAT_WALK = 2,
    BUER_FLOAT_LEAP = 3,
    BUER_FLOAT_MODEL_X = 4,
    BUER_FLOAT_VX = 5,
    BUER_FLOAT_VY = 6,
    BUER_FLOAT_TARGET_X = 7,
    BUER_FLOAT_TARGET_Y = 8,
    BUER_FLOAT_PACE = 9,
    BUER_FLOAT_CENTRE = 10,
    BUER_FLOAT_SLOTS = 11,
};

enum : int32_t {
    BUER_APPEARING = 0,
    BUER_WALKING = 1,
    BUER_ATTACKING = 2,
    BUER_LEAPING = 3,
    BUER_DEFEATED = 10,
    BUER_FADING = 11,
};

void buer_create(Task* t);
bool buer_update(Task* t);
bool buer_hit(Task* t);
void buer_post_update(Task* t);
void buer_draw(Task* t);
// Flag 1: on toward the next walking key; 0: turn round at the key in progress.
void buer_walk_step(Task* t, int flag);
// The leap point drawn with q from the point it stands at.
int32_t buer_next_point(int32_t point, int q);
