// The kamaitachi (object type 103): a creature that stays hidden and emerges from
// a wipe at the left or right edge of the screen at one of three heights, idles,
// throws three circling sickles when the player is near, winds up and dashes at
// the player behind a streak, and vanishes into the wipe again. While it swings
// its sickles the swept area hurts the player and deflects weapons (boxes owned
// by its follower). Drawn from two model animations: the body (set 129) and the
// wipe (set 130). Its sickles, glowing tail and death wisps live in this file
// too. Defeated it turns blue, drops its items and fades, shedding wisps.
// Game thread only.
//
// Placement parameters: p0 first drop's amount, p1 first drop's kind, p2 level L
// (time factor 1.3 - 0.15 L, dash speed (L + 1) x 2.58), p3 life, p4 contact
// damage, p5 the dash's and the sweep's damage, p6 the second drop's value, p7
// the sickles' level, p8 the sickles' damage.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    KAMAITACHI_SET_BODY = 129,
    KAMAITACHI_SET_WIPE = 130,
    KAMAITACHI_CELL_SICKLE = 17,  // 17..20
    KAMAITACHI_PART_CHEST = 0,
    KAMAITACHI_PART_TAIL = 2,
    KAMAITACHI_PTR_BODY = 0,
    KAMAITACHI_PTR_WIPE = 1,
    KAMAITACHI_PTR_FOLLOWER = 2,
    KAMAITACHI_LEVEL_MAX = 8,
};

// Work slots (work[0] the timer, work[1] the facing: 1 right).
enum : int {
    KAMAITACHI_WORK_WIPE_ALPHA = 2,  // 0: the wipe is hidden
    KAMAITACHI_WORK_STREAK_ALPHA = 3,
    KAMAITACHI_WORK_WISP_TIMER = 4,
    KAMAITACHI_WORK_SLOTS = 5,
};

// Float slots.
enum : int {
    KAMAITACHI_FLOAT_TIME = 0,  // the animation time factor
    KAMAITACHI_FLOAT_DASH_SPEED = 1,
    KAMAITACHI_FLOAT_SPEED = 2,
    KAMAITACHI_FLOAT_DIRECTION = 3,  // radians
    KAMAITACHI_FLOAT_STREAK_X = 4,
    KAMAITACHI_FLOAT_STREAK_Y = 5,
    KAMAITACHI_FLOAT_STREAK_LENGTH = 6,
    KAMAITACHI_FLOAT_SLOTS = 7,
};

// States.
enum : int32_t {
    KAMAITACHI_HIDDEN = 0,
    KAMAITACHI_APPEARING = 1,
    KAMAITACHI_IDLE = 2,
    KAMAITACHI_THROWING = 3,
    KAMAITACHI_WINDING_UP = 4,
    KAMAITACHI_DASHING = 5,
    KAMAITACHI_VANISHING = 6,
    KAMAITACHI_DEFEATED = 7,
    KAMAITACHI_FADING = 8,
};

// The sickle's and the wisp's slots (ints: turn direction, angle, level, damage).
enum : int {
    KAMAITACHI_SICKLE_WORK_HOLD = 1,
    KAMAITACHI_SICKLE_WORK_AGE = 2,
    KAMAITACHI_SICKLE_WORK_LIFETIME = 3,
    KAMAITACHI_SICKLE_WORK_ROTATION = 4,
    KAMAITACHI_SICKLE_FLOAT_SPEED = 0,
    KAMAITACHI_SICKLE_FLOAT_TURN = 1,
    KAMAITACHI_SICKLE_FLOAT_ANGLE = 2,
};

// The tail's slots: the kamaitachi in ptrs[0], its serial in work[1].
enum : int {
    KAMAITACHI_TAIL_WORK_WAG_DIR = 2,
    KAMAITACHI_TAIL_SEGMENTS = 5,
    KAMAITACHI_TAIL_FLOAT_WAG_BASE = 5,
    KAMAITACHI_TAIL_FLOAT_WAG_SPEED = 6,
};

void kamaitachi_create(Task* t);
bool kamaitachi_update(Task* t);
bool kamaitachi_hit(Task* t);
void kamaitachi_post_update(Task* t);
void kamaitachi_draw(Task* t);
// The appearance: a side (r1 of 10) and a height (r2 of 12), both models at key 0.
void kamaitachi_appear(Task* t);

void kamaitachi_sickle_create(Task* t);
bool kamaitachi_sickle_update(Task* t);
void kamaitachi_sickle_post_update(Task* t);
void kamaitachi_sickle_draw(Task* t);

void kamaitachi_wisp_create(Task* t);
bool kamaitachi_wisp_update(Task* t);

void kamaitachi_tail_create(Task* t);
bool kamaitachi_tail_update(Task* t);
void kamaitachi_tail_draw(Task* t);
