// Jyoka (object type 123): a head hanging on a ten-joint rope neck from a fixed
// pivot 160 right of and 24 below its placement. The head drops, bounces at full
// length, then swings from side to side while the neck lengthens and shortens,
// attacking from the ends of its swings with homing fireballs or a column of
// flame rising from the bottom of the screen; it speeds up in three phases as it
// loses hit points. Head from animation set 135 ("jyoka_head.mdd": sequences 0..3,
// a part with id 12 drawn additively), the neck's joints from key 0 of set 134
// ("jyoka_body.mdd", parts 0..9), whose cells 19..36 are the fireballs and the
// flame links. Only the head takes damage; the neck hurts and deflects weapons.
// Game thread only.
//
// Placement parameters: p0 item count and p1 drop kind of the first drop; p2
// strength level L; p3 life; p4 contact damage of head and neck; p5 the second
// drop's argument; p6 fireball level; p7 fireball damage; p8 handed down the flame
// column; p9 flame damage.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    JYOKA_OBJECT_TYPE = 123,
    JYOKA_HEAD_SET = 135,
    JYOKA_BODY_SET = 134,
    JYOKA_HEAD_GLOW_PART = 12,  // the one part of the head drawn additively
    JYOKA_JOINTS = 10,
};

// Head slots.
enum : int {
    JYOKA_FLOAT_N = 0,        // neck extension
    JYOKA_FLOAT_THETA = 1,    // swing angle, degrees (90 straight down)
    JYOKA_FLOAT_DN = 2,
    JYOKA_FLOAT_DTHETA = 3,
    JYOKA_FLOAT_T = 4,        // animation time factor
    JYOKA_FLOAT_DN_MAX = 5,
    JYOKA_FLOAT_DTHETA_MAX = 6,
    JYOKA_FLOAT_PIVOT_X = 7,  // 7, 8
    JYOKA_FLOAT_A_THETA = 9,
    JYOKA_FLOAT_A_N = 10,
    JYOKA_FLOAT_TARGET_N = 11,
    JYOKA_FLOAT_SLOTS = 12,
    JYOKA_WORK_SWING = 1,     // 0, 3 toward smaller angles; 1, 2 toward larger
    JYOKA_WORK_NECK_DIR = 2,  // 1 lengthen, 0 shorten, 255 a fresh defeat
    JYOKA_WORK_PLAN = 3,
    JYOKA_WORK_COUNTER = 4,
    JYOKA_WORK_PHASE = 5,
    JYOKA_WORK_THRESHOLD_HIGH = 6,
    JYOKA_WORK_THRESHOLD_LOW = 7,
    JYOKA_WORK_NECK_SERIAL = 8,
    JYOKA_WORK_SLOTS = 9,
    JYOKA_PTR_MODEL = 0,
    JYOKA_PTR_NECK = 1,
};

enum : int32_t {
    JYOKA_DROPPING = 0,
    JYOKA_BOUNCING = 1,
    JYOKA_SWINGING = 2,  // phase 2
    JYOKA_SWINGING_FAST = 3,  // phase 3
    JYOKA_FRENZY = 4,    // phase 4
    JYOKA_SPITTING = 5,
    JYOKA_FLAMING = 6,
    JYOKA_DEFEATED = 7,
    JYOKA_FADING = 8,
};

// Neck slots: ptr 0 the head, ptr 1 the model, work 1 the head's serial, floats
// 0, 1 the rope's root in neck-local coordinates, int 0 the contact damage.
enum : int32_t {
    JYOKA_NECK_ROPE = 0,
    JYOKA_NECK_FROZEN = 1,
    JYOKA_NECK_FADING = 2,
    JYOKA_NECK_ENDS = 3,
};

// Fireball: ints 0 start angle (degrees), 1 level, 2 damage.
enum : int {
    JYOKA_FIREBALL_WORK_TIMER = 0,
    JYOKA_FIREBALL_WORK_HOLD = 1,
    JYOKA_FIREBALL_WORK_AGE = 2,
    JYOKA_FIREBALL_FLOAT_SPEED = 0,
    JYOKA_FIREBALL_FLOAT_RADIANS = 1,
    JYOKA_FIREBALL_FLOAT_DEGREES = 2,
    JYOKA_FIREBALL_FIRST_CELL = 19,
};

// Flame link: ints 0 variant, 1 handed on, 2 damage, 3 chain index; float 0 the
// direction (degrees, 0 up, clockwise).
enum : int {
    JYOKA_FLAME_WORK_TIMER = 0,
    JYOKA_FLAME_WORK_HOLD = 1,
    JYOKA_FLAME_WORK_HELD = 2,
    JYOKA_FLAME_WORK_STEP = 3,
    JYOKA_FLAME_GROWING = 0,
    JYOKA_FLAME_HOLDING = 1,
    JYOKA_FLAME_RETRACTING = 2,
};

void jyoka_create(Task* t);
bool jyoka_update(Task* t);
bool jyoka_hit(Task* t);
void jyoka_post_update(Task* t);
void jyoka_draw(Task* t);

void jyoka_neck_create(Task* t);
bool jyoka_neck_update(Task* t);
bool jyoka_neck_hit(Task* t);
void jyoka_neck_post_update(Task* t);
void jyoka_neck_draw(Task* t);

void jyoka_fireball_create(Task* t);
bool jyoka_fireball_update(Task* t);
bool jyoka_fireball_hit(Task* t);
void jyoka_fireball_post_update(Task* t);
void jyoka_fireball_draw(Task* t);

void jyoka_flame_create(Task* t);
bool jyoka_flame_update(Task* t);
void jyoka_flame_post_update(Task* t);
void jyoka_flame_draw(Task* t);
