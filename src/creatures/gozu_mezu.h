// The gozu and mezu twins (object type 71): an invisible controller leaps two
// large model creatures into the room, the gozu (set 110, facing right) and the
// mezu (set 111, facing left), and watches them. Each twin runs the same state
// machine with its own numbers: advance, step back, a near and a far strike, a
// leap back home. Now and then the mezu calls a combined attack: the gozu leaps
// to the screen's middle and slams the floor, sending two shockwaves along it,
// while the mezu throws a shot round a flat ellipse. A lone survivor fights on
// with a wider range; the controller ends (and its placement's actions run) when
// both are gone. Blows count only on a twin's torso, whose box a follower
// carries; every other part clinks. Game thread only.
//
// Controller parameters: p0..p8 are the gozu's p0..p8, p9..p17 the mezu's. A
// twin's: p0 first drop's amount, p1 its kind, p2 strength level n (tempo
// t = 3 / (n + 1), n at least 0), p3 life, p4 contact damage, p5 the second
// drop's value, p6 weapon damage, p7 attack object's speed level, p8 its damage.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    GOZU_SET = 110,
    MEZU_SET = 111,
    GOZU_MEZU_TWIN_LIST = 16,
    GOZU_MEZU_TWIN_PARAMS = 9,
    GOZU_MEZU_PART_TORSO = 1,
    GOZU_MEZU_PART_WEAPON = 14,
    GOZU_CELL_FLASH = 25,
    GOZU_CELL_WAVE_FIRST = 26,
    GOZU_CELL_WAVE_LAST = 29,
    MEZU_CELL_ORBIT = 23,
};

// The controller: pointer slots 0 and 1 the gozu and the mezu (cleared when
// gone), work slots 0 and 1 their serials, work slot 2 how many are gone.
enum : int {
    GOZU_MEZU_PTR_GOZU = 0,
    GOZU_MEZU_PTR_MEZU = 1,
    GOZU_MEZU_WORK_GONE = 2,
};

// A twin's pointer slots.
enum : int {
    TWIN_PTR_PARTNER = 0,
    TWIN_PTR_MODEL = 1,
    TWIN_PTR_PROXY = 2,
};

// A twin's work slots.
enum : int {
    TWIN_WORK_COUNTER = 0,  // frames of a pause or of the slam's hold
    TWIN_WORK_PAUSE = 1,    // pause length, trunc(20 t)
    TWIN_WORK_LEAP = 2,     // a leap is set up; 255 marks the first dying update
    TWIN_WORK_GLIDE = 3,    // frames left of a leap's glide
    TWIN_WORK_TIMER = 4,    // combined-attack timer
    TWIN_WORK_STAGE = 5,    // combined-attack stage
    TWIN_WORK_GLOW = 6,     // the weapon's glow, 0..255
    TWIN_WORK_GLOW_ON = 7,  // the glow is asked for (set by the post-update)
    TWIN_WORK_SLOTS = 8,
};

// A twin's float slots.
enum : int {
    TWIN_FLOAT_TEMPO = 0,
    TWIN_FLOAT_ADVANCE = 1,
    TWIN_FLOAT_BACK = 2,
    TWIN_FLOAT_VY = 3,
    TWIN_FLOAT_HOME = 4,
    TWIN_FLOAT_GLIDE = 5,
    TWIN_FLOAT_RANGE = 6,
    TWIN_FLOAT_SCALE = 7,
    TWIN_FLOAT_SLOTS = 8,
};

// Combined-attack stages.
enum : int32_t {
    TWIN_STAGE_NONE = 0,
    TWIN_STAGE_CALLED = 1,
    TWIN_STAGE_READY = 2,
    TWIN_STAGE_AIRBORNE = 3,
};

// A twin's states.
enum : int32_t {
    TWIN_ENTERING = 0,
    TWIN_LANDED = 1,
    TWIN_IDLE = 2,
    TWIN_PAUSE = 3,
    TWIN_ADVANCE = 4,
    TWIN_STEP_BACK = 5,
    TWIN_LEAP_HOME = 6,
    TWIN_NEAR_STRIKE = 7,
    TWIN_FAR_STRIKE = 8,
    TWIN_COMBINED_END = 9,  // the gozu's slam; the mezu's throwing pose
    TWIN_COMBINED = 10,     // the gozu's jump to the middle; the mezu's roar and throw
    TWIN_FOLLOW_UP = 11,    // the mezu only
    TWIN_DYING = 100,
    TWIN_VANISHING = 101,
};

// The shockwave: int slots direction (non-zero: right), speed level, damage;
// work slot 0 its cell timer, 1 moving right; float slot 1 its speed.
enum : int {
    GOZU_WAVE_WORK_TIMER = 0,
    GOZU_WAVE_WORK_RIGHT = 1,
    GOZU_WAVE_FLOAT_SPEED = 1,
};

// The orbit shot: int slots speed level, damage; pointer slot 0 the mezu, work
// slot 0 its serial, 1 the whirr's timer; float slots as named; state 0 orbiting,
// 1 flying off.
enum : int {
    MEZU_ORBIT_PTR_MEZU = 0,
    MEZU_ORBIT_WORK_SERIAL = 0,
    MEZU_ORBIT_WORK_WHIRR = 1,
    MEZU_ORBIT_FLOAT_STEP = 0,
    MEZU_ORBIT_FLOAT_SPIN_STEP = 1,
    MEZU_ORBIT_FLOAT_ANGLE = 2,
    MEZU_ORBIT_FLOAT_SPIN = 3,
    MEZU_ORBIT_FLOAT_CX = 4,
    MEZU_ORBIT_FLOAT_CY = 5,
    MEZU_ORBIT_FLOAT_PX = 6,  // the last position while orbiting; the velocity once flying off
    MEZU_ORBIT_FLOAT_PY = 7,
};
enum : int32_t {
    MEZU_ORBITING = 0,
    MEZU_FLYING_OFF = 1,
};

void gozu_mezu_create(Task* t);
bool gozu_mezu_update(Task* t);

void gozu_create(Task* t);
bool gozu_update(Task* t);
bool gozu_hit(Task* t);
void gozu_post_update(Task* t);
void gozu_draw(Task* t);

void mezu_create(Task* t);
bool mezu_update(Task* t);
bool mezu_hit(Task* t);
void mezu_post_update(Task* t);
void mezu_draw(Task* t);

void gozu_shockwave_create(Task* t);
bool gozu_shockwave_update(Task* t);
void gozu_shockwave_post_update(Task* t);
void gozu_shockwave_draw(Task* t);

void gozu_slam_flash_create(Task* t);
bool gozu_slam_flash_update(Task* t);
void gozu_slam_flash_draw(Task* t);

// Int arguments speed level and damage, pointer argument the mezu.
void mezu_orbit_shot_create(Task* t);
bool mezu_orbit_shot_update(Task* t);
void mezu_orbit_shot_post_update(Task* t);
void mezu_orbit_shot_draw(Task* t);

// The shockwave's after-hit, installed on other creatures' projectiles: attack
// result 1 (the shield stopped it) plays sound 6 and ends it; 0 and 2 (it struck
// the player) keep it.
bool gozu_mezu_update_until_killed(Task* t);
