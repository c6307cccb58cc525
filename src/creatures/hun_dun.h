// Hun-dun (object type 79): a glowing blob that sits still and now and then
// sinks into the floor and rises at a free spot of the screen it draws at
// random, leaving a clone where it was. Every blow it survives sends it away the
// same way. The clones fade in, hurt by contact and take blows, and fade out
// with a swelling ring when they or the body die. Drawn additively from set 64.
// Game thread only.
//
// Placement parameters: p0 facing (non-zero mirrored, the clones too), p1 drop
// kind, p2 the clones it makes on its own (while it has fewer), p3 life and the
// live-clone limit of the spot search, p4 contact damage, p5 the drop's extra
// flag, p6 a clone's life, p7 a clone's contact damage.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    HUN_DUN_SET = 64,
    HUN_DUN_CLONES = 16,  // the clone table: pointer slots 0..15
    HUN_DUN_WORK_TIMER = 0,
    HUN_DUN_WORK_IDLE = 1,
    HUN_DUN_WORK_FREE_ENTRY = 2,
    HUN_DUN_WORK_LIVE_CLONES = 3,
    HUN_DUN_WORK_RING_ALPHA = 15,
    HUN_DUN_FLOAT_TARGET_X = 0,
    HUN_DUN_FLOAT_TARGET_Y = 1,
    HUN_DUN_FLOAT_RING_SCALE = 15,
    // A clone: its creation ints are facing, table entry, life, contact damage.
    HUN_DUN_CLONE_PTR_BODY = 0,
    HUN_DUN_CLONE_WORK_BODY_SERIAL = 1,
};

// States of the body.
enum : int32_t {
    HUN_DUN_IDLE = 0,
    HUN_DUN_SINKING = 1,
    HUN_DUN_RISING = 2,
    HUN_DUN_DEFEATED = 3,
};
// States of a clone.
enum : int32_t {
    HUN_DUN_CLONE_FADING_IN = 0,
    HUN_DUN_CLONE_THERE = 1,
    HUN_DUN_CLONE_DYING = 2,
};

void hun_dun_create(Task* t);
bool hun_dun_update(Task* t);
bool hun_dun_hit(Task* t);
void hun_dun_post_update(Task* t);
void hun_dun_draw(Task* t);
// Cleans the clone table (work slot 2: the free entry, -1 none) and searches a
// spot to rise at (floats 0 and 1, a room position; the body's own position when
// none is taken). True when a spot was taken.
bool hun_dun_find_spot(Task* t);

void hun_dun_clone_create(Task* t);
bool hun_dun_clone_update(Task* t);
bool hun_dun_clone_hit(Task* t);
void hun_dun_clone_post_update(Task* t);
void hun_dun_clone_draw(Task* t);
void hun_dun_clone_destroy(Task* t);
