// The evegxx emitter (object type 49): an invisible emitter on a wall that, while
// its placement's conditions hold, waits its start delay and fires volleys of one
// of four shot kinds, each shot marked by a flash at the emitter: a straight bolt,
// a spread shot, a rolling ball and a homing shot. Pictures are cells of set 27,
// moved by a texel shift from the placement. Its first volley has a single shot
// while the volley size is below 12 (its count starts at 12). Game thread only.
//
// Placement parameters: p0 facing (non-zero right), p1 shot kind (0 bolt, 1
// spread, 2 roller, other homer), p2 start delay, p3 interval (a shot every p3 + 1
// frames), p4 shots per volley less one, p5 shot speed level s, p6 shot damage,
// p7 and p8 texel shift (16-bit).
#pragma once
#include <cstdint>

struct Task;

enum : int {
    EVEGXX_SET = 27,
    EVEGXX_CELL_FLASH = 12,
    EVEGXX_CELL_BOLT_MUZZLE = 13,
    EVEGXX_CELL_BOLT = 14,
    EVEGXX_CELL_SHOT = 18,  // the others cycle 18..21
    EVEGXX_FIRST_VOLLEY_COUNT = 12,
    EVEGXX_WORK_COUNTER = 0,
    EVEGXX_WORK_FIRED = 1,
    EVEGXX_FLOAT_SHIFT = 0,  // the emitter's texel shift (u, then v)
    // Shots.
    EVEGXX_SHOT_WORK_COUNTER = 0,
    EVEGXX_SHOT_WORK_ROTATION = 1,
    EVEGXX_SHOT_WORK_CYCLE = 2,
    EVEGXX_SHOT_WORK_DIRECTION = 3,  // the roller's; the homer's turn counter
    EVEGXX_SHOT_WORK_TURN_EVERY = 4,
    EVEGXX_SHOT_FLOAT_SPEED = 0,
    EVEGXX_SHOT_FLOAT_SHIFT = 1,  // 1 and 2
    EVEGXX_SHOT_FLOAT_VX = 3,     // the spread shot's velocity; the roller's spin, the homer's heading
    EVEGXX_SHOT_FLOAT_VY = 4,     // the homer's speed
    EVEGXX_SHOT_FLOAT_FALL = 5,   // the roller's fall speed; the homer's acceleration
    EVEGXX_SHOT_FLOAT_SPIN = 6,   // the roller's spin step; the homer's unit direction x
    EVEGXX_SHOT_FLOAT_DIR_Y = 7,  // the homer's unit direction y
};

// Emitter states.
enum : int32_t {
    EVEGXX_WAITING = 0,
    EVEGXX_DELAY = 1,
    EVEGXX_FIRING = 2,
    EVEGXX_RECALLED = 3,  // any other state ends it
};

// Shot states.
enum : int32_t {
    EVEGXX_SHOT_START = 0,  // the bolt at the muzzle, the roller rolling, the homer flying
    EVEGXX_SHOT_FLYING = 1,  // the bolt in flight, the roller falling
    EVEGXX_SHOT_STOPPED = 2,
    EVEGXX_SHOT_DESTROYED = 255,
};

void evegxx_create(Task* t);
bool evegxx_update(Task* t);
void evegxx_draw(Task* t);

void evegxx_bolt_create(Task* t);
bool evegxx_bolt_update(Task* t);
void evegxx_bolt_post_update(Task* t);
void evegxx_bolt_draw(Task* t);
void evegxx_spread_create(Task* t);
bool evegxx_spread_update(Task* t);
void evegxx_spread_post_update(Task* t);
void evegxx_roller_create(Task* t);
bool evegxx_roller_update(Task* t);
void evegxx_roller_post_update(Task* t);
void evegxx_homer_create(Task* t);
bool evegxx_homer_update(Task* t);
void evegxx_homer_post_update(Task* t);
void evegxx_shot_draw(Task* t);
bool evegxx_shot_hit(Task* t);
// Steps a shot's cell through 19, 20, 21, 20, 19, 18 every fifth update.
void evegxx_shot_cycle_cell(Task* t);
