// The balance scale (object type 179): a weighing puzzle of set 203
// ("13balance.mdd"). While the command flag reads 1 the next weight drops into
// view and hovers; a 2 or 3 in the flag sends it to the left or right pan, and
// once its landing has settled the flag goes back to 1. The beam swings toward
// the difference of the loads (the player on a pan counts); with every weight
// placed, the beam at rest and both sides equal, the placement's actions run
// once. Base and pans are solid and turn weapons away; it cannot be defeated.
// Game thread only.
//
// Placement parameters: p0 the weight count n (0..7); p1..pn the weights' masses
// in the order they come; p8 the player's mass P; p9 the command flag; p10 the
// notify flag (set to 0 when a weight hovers).
//
// Model: sequence 0 key 0; parts 1 and 2 turn with the beam, part 3 (left pan)
// and part 4 (right pan) hang on them by joints; weight k is cell k + 3.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    BALANCE_SET = 203,
    BALANCE_MAX_WEIGHTS = 7,
    BALANCE_PARAM_PLAYER_MASS = 8,
    BALANCE_PARAM_COMMAND = 9,
    BALANCE_PARAM_NOTIFY = 10,
    BALANCE_PART_LEFT_PAN = 3,
    BALANCE_PART_RIGHT_PAN = 4,
    BALANCE_FIRST_WEIGHT_CELL = 3,
    BALANCE_SOUND_LANDING = 17,
    BALANCE_SOUND_TILT = 151,
    BALANCE_SOUND_CLINK = 7,
    // Balance slots.
    BALANCE_WORK_NEXT = 2,         // the next weight to call
    BALANCE_WORK_LEFT_MASS = 3,    // of the weights standing on each pan
    BALANCE_WORK_RIGHT_MASS = 4,
    BALANCE_WORK_LEFT_TOTAL = 5,   // L and R, worked out each frame
    BALANCE_WORK_RIGHT_TOTAL = 6,
    BALANCE_WORK_TOTAL_MASS = 7,
    BALANCE_WORK_SIDE = 8,         // side in transit: 0 none, 1 left, 2 right
    BALANCE_WORK_LEFT_COUNT = 9,
    BALANCE_WORK_RIGHT_COUNT = 10,
    BALANCE_WORK_TILT = 11,        // 0 left heavier, 1 equal, 2 right heavier
    BALANCE_WORK_COUNT = 12,       // n: the weights really made
    BALANCE_FLOAT_SPEED = 0,       // v, degrees per update
    BALANCE_FLOAT_TARGET = 1,      // T
    BALANCE_FLOAT_ANGLE = 2,       // A (positive: the right pan goes down)
    BALANCE_FLOAT_IMPACT = 3,      // I of the last landing
    BALANCE_FLOAT_SCALE = 4,       // S = (total mass / n) x 0.5
    BALANCE_PTR_MODEL = 0,
    BALANCE_PTR_WEIGHTS = 1,       // weights 0..n-1 in pointer slots 1..n
    BALANCE_PTR_LEFT_FOLLOWER = 8,  // owns the left pan's boxes
    BALANCE_PTR_RIGHT_FOLLOWER = 9,
    // Weight slots.
    BALANCE_WEIGHT_WORK_SERIAL = 2,  // the balance's serial
    BALANCE_WEIGHT_WORK_PAN = 3,     // the pan part it goes to (3 or 4)
    BALANCE_WEIGHT_FLOAT_SPEED = 0,
    BALANCE_WEIGHT_FLOAT_PILE = 1,   // h: from its point down to its bottom
    BALANCE_WEIGHT_FLOAT_FALL = 2,
    BALANCE_WEIGHT_FLOAT_OX = 3,     // its offset from its pan while it rides
    BALANCE_WEIGHT_FLOAT_OY = 4,
};

enum : int32_t {
    BALANCE_WAITING = 0,
    BALANCE_APPEARING = 1,
    BALANCE_AWAITING_SIDE = 2,
    BALANCE_FLYING = 3,
    BALANCE_DROPPING = 4,
    BALANCE_SETTLING = 5,
    BALANCE_ALL_PLACED = 6,
    BALANCE_SOLVED = 7,
    BALANCE_DONE = 8,

    BALANCE_WEIGHT_HOVER = 0,
    BALANCE_WEIGHT_APPEAR = 1,
    BALANCE_WEIGHT_INTO_VIEW = 2,
    BALANCE_WEIGHT_TO_LEFT = 3,
    BALANCE_WEIGHT_TO_RIGHT = 4,
    BALANCE_WEIGHT_FALLING = 5,
    BALANCE_WEIGHT_RIDING = 6,
};

void balance13_create(Task* t);
bool balance13_update(Task* t);
void balance13_register_boxes(Task* t);
void balance13_queue_draw(Task* t);
bool balance13_hit(Task* t);

void balance13_weight_create(Task* t);
bool balance13_weight_update(Task* t);
void balance13_weight_draw(Task* t);
