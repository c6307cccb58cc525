// The brooding flyer (object type 90): single cells of set 115. It perches,
// takes off flapping, cruises near the top of the screen on a wave, brakes and
// turns before the screen's sides, and now and then dives to a perch lower down
// where it lays three hatchlings (set 116) that walk, hop and climb the floors
// and vanish when it is gone. Its body box belongs to a hit proxy.
// Game thread only.
//
// Flyer placement parameters: p0 facing (non-zero right), p1/p2 the first drop's
// count and kind, p3 speed level L (0..5), p4 life, p5 contact damage, p6 the
// second drop's argument, p7 brood limit (dives while the hatchlings are fewer
// than p7 - 3), p8..p10 the hatchlings' speed level, life and contact damage.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    FLYER_SET = 115,
    HATCHLING_SET = 116,
    FLYER_PTR_PROXY = 0,
    FLYER_LEVEL_MAX = 5,
};

enum : int {
    FLYER_WORK_TIMER = 0,
    FLYER_WORK_FACING = 1,
    FLYER_WORK_BROOD = 2,  // living hatchlings
    FLYER_WORK_WAKE = 3,   // blows taken while perched
    FLYER_WORK_PERIOD = 4,  // the cell period less one
    FLYER_WORK_DIVE = 5,    // the dive timer
    FLYER_WORK_SLOTS = 6,
};

enum : int {
    FLYER_FLOAT_CRUISE = 0,
    FLYER_FLOAT_FLAP = 1,  // the flap impulse, also the top dive speed
    FLYER_FLOAT_SPEED = 2,
    FLYER_FLOAT_LIFT = 3,  // vertical speed, or the dive's speed
    FLYER_FLOAT_BASE_Y = 4,
    FLYER_FLOAT_PHASE = 5,
    FLYER_FLOAT_TARGET_X = 6,
    FLYER_FLOAT_TARGET_Y = 7,
    FLYER_FLOAT_HEADING = 8,
    FLYER_FLOAT_SLOTS = 9,
};

enum : int32_t {
    FLYER_PERCHED = 0,
    FLYER_TAKING_OFF = 1,
    FLYER_CRUISING = 2,
    FLYER_BRAKING = 3,
    FLYER_DIVING = 4,
    FLYER_HURT = 5,
    FLYER_DISSOLVING = 6,
};

// The hatchling's slots and states.
enum : int {
    HATCHLING_PTR_PARENT = 0,
    HATCHLING_WORK_TIMER = 0,
    HATCHLING_WORK_FACING = 1,
    HATCHLING_WORK_SERIAL = 2,
    HATCHLING_WORK_GLOW = 3,
    HATCHLING_WORK_HOP = 4,
    HATCHLING_WORK_PERIOD = 5,
    HATCHLING_WORK_CLIMB = 6,
    HATCHLING_WORK_SLOTS = 7,
    HATCHLING_FLOAT_OFFSET_X = 0,
    HATCHLING_FLOAT_OFFSET_Y = 1,
    HATCHLING_FLOAT_SCALE = 2,
    HATCHLING_FLOAT_WALK = 3,
};
enum : int32_t {
    HATCHLING_HATCHING = 0,
    HATCHLING_WALKING = 1,
    HATCHLING_HOPPING_UP = 2,
    HATCHLING_DROPPING = 3,
    HATCHLING_DYING = 4,
};

void peruyon_create(Task* t);
bool peruyon_update(Task* t);
bool peruyon_hit(Task* t);
void peruyon_draw(Task* t);

// The post-update shared with another flyer: while life is above 0, with the
// scroll copy refreshed, one rectangle twice: for cells 0 and 11 (+20, +10)
// 30 x 70 ((+30, +10) while work slot 1 is not 0), for the others (+10, +28)
// 60 x 30; a contact box (category 4, value int slot 5, owner the creature) and
// a body box (category 3, value 0) owned by the follower in pointer slot 0, which
// takes the blows. No body box while there is no follower.
void peruyon_register_hitboxes(Task* t);

// The dive target from the screen x and the facing; false where the table has
// none. `low` picks the second height.
bool peruyon_dive_target(float sx, bool right, bool low, float& x, float& y);

void shadow_create(Task* t);
bool shadow_update(Task* t);
bool shadow_hit(Task* t);
void shadow_post_update(Task* t);
void shadow_draw(Task* t);
void shadow_destroy(Task* t);
