// Kakouju (object type 62): walks its floor, turns at walls, ledges and the
// screen's sides, and now and then drops a fire behind itself. The fire drifts
// away, falls to the floor and burns there, its flames spreading to 10 pixels on
// either side, then fades; liquid cells and ceilings put it out, and a weapon can
// too. Drawn from animation set 40 ("kakouju.mdd"): 0..5 walking, 6 turning, 7
// defeated, 8 the flying fire, 8..11 the burning flames; the burning fire also
// takes fixed texel rectangles of the same sheet. Game thread only.
//
// Placement parameters: p0 non-zero faces right (mirrored); p1 drop kind; p2
// strength level L (frame delay 7 - L, speed (L + 1) x 0.32); p3 frames walked
// between fire checks; p4 life; p5 contact damage; p6 the drop's value; p7 the
// fire's damage; p8 its burn time in frames; p9 handed to the fire.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    KAKOUJU_SET = 40,
    KAKOUJU_OBJECT_TYPE = 62,
};

// Work slots of the walker (work[0] the cell timer, work[1] the facing).
enum : int {
    KAKOUJU_WORK_DELAY = 2,
    KAKOUJU_WORK_FIRE = 3,  // frames walked since the last fire check
    KAKOUJU_WORK_TURN = 4,
    KAKOUJU_FLOAT_SPEED = 0,
};

enum : int32_t {
    KAKOUJU_WALKING = 0,
    KAKOUJU_TURNING = 1,
    KAKOUJU_DEFEATED = 2,
};

// The fire: int arguments 0 its direction (1 right), 1 damage, 2 burn time, 3
// unused; work[0] the cell timer, work[1] the direction.
enum : int {
    KAKOUJU_FIRE_INT_DAMAGE = 1,
    KAKOUJU_FIRE_INT_BURN = 2,
    KAKOUJU_FIRE_WORK_BURN = 2,  // frames left to burn
    KAKOUJU_FIRE_WORK_SIDE_ALPHA = 3,
    KAKOUJU_FIRE_FLOAT_SPEED = 0,
    KAKOUJU_FIRE_FLOAT_FALL = 1,
    KAKOUJU_FIRE_FLOAT_SPREAD = 2,
};

enum : int32_t {
    KAKOUJU_FIRE_FLYING = 0,
    KAKOUJU_FIRE_BURNING = 1,
    KAKOUJU_FIRE_FADING = 2,
};

void kakouju_create(Task* t);
bool kakouju_update(Task* t);
bool kakouju_hit(Task* t);
void kakouju_post_update(Task* t);
void kakouju_draw(Task* t);

void kakouju_fire_create(Task* t);
bool kakouju_fire_update(Task* t);
bool kakouju_fire_hit(Task* t);
void kakouju_fire_post_update(Task* t);
void kakouju_fire_draw(Task* t);
