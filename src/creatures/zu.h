// The zu (object type 91): a large bird that perches until struck or 31 frames
// have passed, climbs to the top of the screen by wing beats, then dives from
// corner to corner of the screen, choosing the next corner by the quarter the
// player stands in. At each corner it hovers and fans out five homing feathers.
// Struck while hovering or diving, it answers with a counter: a wind-up under a
// time-stop ring, then a freeze in which the player's sub-weapon shots stand
// still for 180 frames (a running time stop of the player's ends), and a volley.
// Its body box belongs to a hit proxy; the time stop does not hold it, but it
// watches the time stop itself. Beaten, it turns red and darkens away, paying
// out when it is fully red. Cells of set 117 ("zu.mdd").
// Game thread only.
//
// Parameters: p0 facing (non-zero: mirrored, perched box 10 px right); p1, p2
// the first drop's amount and kind; p3 strength; p4 life; p5 contact damage; p6
// the second drop's experience; p7 feather speed level; p8 feather damage.
// A feather's ints: heading (degrees), turn sense (1 clockwise), speed level,
// damage, index 0..4; pointer 0 the zu.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    ZU_SET = 117,
    ZU_PTR_FOLLOWER = 0,
    ZU_WORK_TIMER = 0,
    ZU_WORK_PERCH_SIDE = 1,
    ZU_WORK_FREEZE = 2,
    ZU_WORK_HITS = 3,
    ZU_WORK_CELL_DELAY = 4,
    ZU_WORK_PHASE = 5,
    ZU_WORK_CORNER = 6,
    ZU_WORK_WEAPON_HITS = 7,
    ZU_WORK_FREEZE_COUNT = 8,
    ZU_WORK_SLOTS = 9,
    ZU_FLOAT_SPEED = 0,
    ZU_FLOAT_TOP = 1,
    ZU_FLOAT_TARGET_X = 2,
    ZU_FLOAT_TARGET_Y = 3,
    ZU_FLOAT_HEADING = 4,
    ZU_FLOAT_SLOTS = 5,
    // A feather.
    ZU_FEATHER_PTR_ZU = 0,
    ZU_FEATHER_WORK_HEADING = 2,
    ZU_FEATHER_WORK_HOMING = 3,
    ZU_FEATHER_WORK_ZU_SERIAL = 4,
    ZU_FEATHER_WORK_CLOSING = 5,
    ZU_FEATHER_WORK_RESUME = 6,
    ZU_FEATHER_WORK_SLOTS = 7,
    ZU_FEATHER_FLOAT_SPEED = 0,
    ZU_FEATHER_FLOAT_TOP = 1,
    ZU_FEATHER_FLOAT_TARGET_X = 2,
    ZU_FEATHER_FLOAT_TARGET_Y = 3,
    ZU_FEATHER_FLOAT_HEADING = 4,
    ZU_FEATHER_FLOAT_SLOTS = 5,
};

// States of the zu.
enum : int32_t {
    ZU_PERCHED = 0,
    ZU_CLIMBING = 1,
    ZU_CHOOSING = 2,
    ZU_DIVING = 3,
    ZU_HOVERING = 4,
    ZU_COUNTER = 5,
    ZU_DEFEATED = 6,
    ZU_FADING = 7,
};

// Freeze states.
enum : int32_t {
    ZU_FREEZE_NONE = 0,
    ZU_FREEZE_RUNNING = 1,
    ZU_FREEZE_HELD = 2,       // held by the player's time stop during the counter
    ZU_FREEZE_TIME_STOP = 3,  // the wind-up began under the time stop
};

// States of a feather.
enum : int32_t {
    ZU_FEATHER_HOMING = 0,
    ZU_FEATHER_STRAIGHT = 1,
    ZU_FEATHER_HELD = 2,
};

void zu_create(Task* t);
bool zu_update(Task* t);
bool zu_hit(Task* t);
void zu_draw(Task* t);
void zu_destroy(Task* t);
void zu_spawn_feathers(Task* zu);
void zu_feather_create(Task* t);
bool zu_feather_update(Task* t);
void zu_feather_post_update(Task* t);
bool zu_feather_hit(Task* t);
void zu_feather_draw(Task* t);
