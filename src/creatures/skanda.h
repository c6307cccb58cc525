// The skanda (object type 127): a large model warrior of set 136 ("skanda.mdd")
// that emerges out of white, then patrols: it walks, stands and looks about,
// turns at walls, leaps toward the middle of the screen or drops off ledges, and
// now and then vanishes and drops back in elsewhere. Only its head wounds (a
// follower's box); its limbs count blows only while it is airborne, and enough
// of them knock it down. Sub-weapon blows on the head stagger it while it walks
// or stands. Its companion draws the vanish, arrival and death flashes from set
// 137 ("skanda_efx.mdd"). Game thread only.
//
// Parameters: p0 the final drop's amount, p1 its kind, p2 level L (tween factor
// 1.5 - 0.25 L, walk speed 2.5 (L + 1), slide deceleration 0.25 (L + 1)), p3
// life, p4 contact damage, p5 the kind-12 drop's value, p6 the limb threshold.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    SKANDA_SET = 136,
    SKANDA_EFX_SET = 137,
    SKANDA_PTR_MODEL = 0,
    SKANDA_PTR_EFX = 1,
    SKANDA_PTR_LIMBS = 2,  // the follower that owns the limb boxes
    SKANDA_PTR_HEAD = 3,   // the follower that owns the head box
    SKANDA_PART_HEAD = 0,
    SKANDA_PART_FIRST_LIMB = 2,
    SKANDA_LIMBS = 7,
    SKANDA_COLLAPSE_PARTS = 13,
};

// Work and float slots.
enum : int {
    SKANDA_WORK_TIMER = 0,
    SKANDA_WORK_FACING = 1,
    SKANDA_WORK_TURN = 2,   // a wall or a ledge forced the stop
    SKANDA_WORK_LIMB = 3,   // limb damage gathered
    SKANDA_WORK_WAIT = 4,   // the stagger's count; on arrival, whether it has landed
    SKANDA_WORK_EFX_SERIAL = 5,
    SKANDA_WORK_SLOTS = 6,
    SKANDA_FLOAT_VY = 0,
    SKANDA_FLOAT_SLIDE = 1,
    SKANDA_FLOAT_PACE = 2,   // tween factor
    SKANDA_FLOAT_SPEED = 3,  // walk speed
    SKANDA_FLOAT_DECEL = 4,
    SKANDA_FLOATS = 5,
};

enum : int32_t {
    SKANDA_EMERGING = 0,
    SKANDA_INTRO = 1,
    SKANDA_WALKING = 2,
    SKANDA_STANDING = 3,
    SKANDA_LEAPING = 4,
    SKANDA_DROPPING = 5,
    SKANDA_RECOVERING = 6,
    SKANDA_FADING_OUT = 7,
    SKANDA_AWAY = 8,
    SKANDA_ARRIVING = 9,
    SKANDA_STAGGERING = 10,
    SKANDA_SPINNING = 11,
    SKANDA_KNOCKED_UP = 12,
    SKANDA_DOWN = 13,
    SKANDA_DYING = 14,
    SKANDA_COLLAPSING = 15,
};

// The companion's states.
enum : int32_t {
    SKANDA_EFX_FOLLOWING = 0,
    SKANDA_EFX_VANISH = 1,
    SKANDA_EFX_ARRIVE = 2,
    SKANDA_EFX_PLAYING = 3,
    SKANDA_EFX_LAST_KEY = 4,
    SKANDA_EFX_FADING = 5,
    SKANDA_EFX_DEATH = 6,
};

void skanda_create(Task* t);
bool skanda_update(Task* t);
bool skanda_hit(Task* t);
void skanda_post_update(Task* t);
void skanda_draw(Task* t);
// Lands from a leap or a drop: the landing pose, dust, shake and sounds (state 6).
void skanda_land(Task* t);
// A draw of 5, 6 or 9 vanishes it; whether it did.
bool skanda_try_vanish(Task* t);

// The companion: pointer argument 0 is the skanda.
void skanda_efx_create(Task* t);
bool skanda_efx_update(Task* t);
void skanda_efx_draw(Task* t);
