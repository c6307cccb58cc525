// Amon (object type 129): paces its floor and turns at walls and drops; after
// every 240 walking frames it draws lots: it shoots a homing fireball, vanishes
// and reappears on a ledge above or below, or walks on for another 60 frames.
// The fireball homes in on the player for 120 frames (weaving about the line to
// it), then flies straight, leaving fading trail images; it can be shot down.
// Drawn from animation set 100 ("amon.mdd") on the field's first area picture:
// 0..5 walking, 6 turning, 7..9 shooting, 10..15 vanishing (12..15 drawn
// additively, without boxes), 16 dead, 17..19 the fireball. Game thread only.
//
// Placement parameters: p0 non-zero faces right; p1 drop kind; p2 strength
// level L (walk 0.23 (L + 1), a cell lasts 10 - L frames); p3 life; p4 contact
// damage; p5 drop flag; p6 fireball level F (speed cap 0.68 (F + 1)); p7 the
// fireball's life; p8 its damage; p9 handed on to it.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    AMON_SET = 100,
    AMON_SECOND_LOOK_CELL = 27,  // of set 278
    AMON_WORK_COUNT = 0,         // frames since the last cell change
    AMON_WORK_PERIOD = 2,        // 9 - L: a cell lasts one more frame
    AMON_WORK_WALKED = 3,        // walking frames since the last draw
    AMON_WORK_TURN_STEP = 4,
    AMON_FLOAT_SPEED = 0,
    AMON_FLOAT_TARGET_Y = 1,  // where a vertical move reappears
    AMON_FLOAT_SHIFT = 2,     // texel shift u, v (2 and 3)
    // The fireball: ints 0 level, 1 life, 2 damage, 3 unused.
    AMON_FIREBALL_WORK_COUNT = 0,
    AMON_FIREBALL_WORK_DEGREES = 2,  // the heading in whole degrees
    AMON_FIREBALL_WORK_HOMED = 3,    // frames spent homing
    AMON_FIREBALL_WORK_TRAIL = 4,
    AMON_FIREBALL_FLOAT_CAP = 0,
    AMON_FIREBALL_FLOAT_SPEED = 1,
    AMON_FIREBALL_FLOAT_HEADING = 2,  // radians
    AMON_FIREBALL_FLOAT_SHIFT = 3,    // texel shift u, v (3 and 4), also a trail's
};

enum : int32_t {
    AMON_WALKING = 0,
    AMON_TURNING = 1,
    AMON_VANISHING = 2,
    AMON_REAPPEARING = 3,
    AMON_SHOOTING = 4,
    AMON_DYING = 5,
};

enum : int32_t {
    AMON_FIREBALL_HOMING = 0,
    AMON_FIREBALL_STRAIGHT = 1,
    AMON_FIREBALL_DYING = 2,
};

void amon_create(Task* t);
bool amon_update(Task* t);
void amon_post_update(Task* t);
bool amon_hit(Task* t);
void amon_draw(Task* t);
// A free 60 x 60 place with ground under its middle above (down false) or below
// the walker, within screen rows 140..400: true when one was found and the
// walker started vanishing toward it; else nothing changes.
bool amon_find_ledge(Task* t, bool down);

void amon_fireball_create(Task* t);
bool amon_fireball_update(Task* t);
void amon_fireball_post_update(Task* t);
bool amon_fireball_hit(Task* t);
void amon_fireball_draw(Task* t);
// A trail image: int 0 the cell, floats 3 and 4 the texel shift.
void amon_fireball_trail_create(Task* t);
