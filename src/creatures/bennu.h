// The bennu (object type 40, animation set 21, "anime/bennu.mdd"): a bird that
// walks the floor turning at walls and ledges, may take off after a long walk,
// then flies to and fro with a bobbing wing beat, gliding round at the screen's
// sides, and now and then drops a shot that drifts back and falls ever faster.
// It never lands again. Its falling shot lives in this file too. Game thread only.
//
// Placement parameters: p0 non-zero starts it in flight, p1 facing right,
// p2 strength level L, p3 drop kind, p4 life, p5 contact damage, p6 its shots'
// damage, p7 drop flag.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    BENNU_SET = 21,
    BENNU_LAYER = 2,
    BENNU_SHOT_LAYER = 5,
    BENNU_CELL_CROUCH = 6,
    BENNU_CELL_BEAT = 7,  // 7..9 the wing beat
    BENNU_CELL_BEAT_LAST = 9,
    BENNU_CELL_GROUND_TURN = 11,  // 11 then 10
    BENNU_CELL_AIR_TURN = 12,     // 12, 13
    BENNU_CELL_GROUND_DEAD = 14,
    BENNU_CELL_AIR_DEAD = 15,
    BENNU_CELL_SHOT = 16,  // 16..18
    BENNU_CELL_SHOT_LAST = 18,
};

// Work slots (work[0] the pattern's timer, work[1] the facing).
enum : int {
    BENNU_WORK_GROUND_PERIOD = 2,
    BENNU_WORK_WALK_TIMER = 3,
    BENNU_WORK_FLIGHT_PERIOD = 4,
    BENNU_WORK_RISING = 5,
    BENNU_WORK_SLOTS = 6,
};

// Float slots.
enum : int {
    BENNU_FLOAT_OFFSET_X = 0,  // of the drawn body and its boxes: 0 walking, -10 airborne
    BENNU_FLOAT_WALK_SPEED = 1,
    BENNU_FLOAT_FLY_SPEED = 2,
    BENNU_FLOAT_GLIDE = 3,  // rising speed, or the glide of an air turn
    BENNU_FLOAT_BOB = 4,
    BENNU_FLOAT_SLOTS = 5,
};

// States.
enum : int32_t {
    BENNU_WALKING = 0,
    BENNU_TURNING = 1,
    BENNU_CROUCHING = 2,
    BENNU_RISING = 3,
    BENNU_FLYING = 4,
    BENNU_AIR_TURNING = 5,
    BENNU_DYING_GROUND = 10,
    BENNU_DYING_AIR = 11,
};

// The shot's slots: ints damage, the bird's facing, its level.
enum : int {
    BENNU_SHOT_FLOAT_DRIFT = 0,
    BENNU_SHOT_FLOAT_FALL = 1,
};

void bennu_create(Task* t);
bool bennu_update(Task* t);
bool bennu_hit(Task* t);
void bennu_post_update(Task* t);
void bennu_draw(Task* t);

void bennu_shot_create(Task* t);
bool bennu_shot_update(Task* t);
void bennu_shot_post_update(Task* t);
void bennu_shot_draw(Task* t);
