// The gyojin (object type 53): a fish-man that walks its floor, turning at walls,
// ledges and the screen's sides. The walking variant (set 30, "gyojin.mdd")
// pauses now and then; the shooting variant (set 31, "gyojinsama.mdd") spits a
// rising bubble at a player close in front of it. Cells: 0..3 walking, 5
// turning, 2 and 4 pausing or spitting, 6 dying; 7 and 8 the bubble (set 31).
// Game thread only.
//
// Placement parameters: p0 variant (0 walking, any other shooting); p1 non-zero
// faces right; p2 drop kind; p3 strength level n (walk (n + 1) x 1.35, a
// picture every 6 - n frames); p4 life; p5 contact damage; p6 the drop's flag;
// p7 the bubble's speed level; p8 its damage.
//
// Bubble creation arguments: ints wobble start (1 right), speed level L, damage.
// Its position is its centre.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    GYOJIN_WALKER_SET = 30,
    GYOJIN_SHOOTER_SET = 31,
    GYOJIN_WORK_DELAY = 2,   // 5 - n
    GYOJIN_WORK_COUNT = 3,   // walker: pause timer; shooter: turn and spit steps
    GYOJIN_WORK_REST = 4,    // shooter: frames before it may spit again
    GYOJIN_WORK_TURN = 5,    // walker: turn steps
    GYOJIN_FLOAT_SPEED = 0,
    GYOJIN_DEAD_CELL = 6,
    GYOJIN_BUBBLE_CELL = 7,  // and 8
    GYOJIN_SPIT_REST = 60,
    // The bubble's slots.
    GYOJIN_BUBBLE_WORK_WOBBLE = 1,  // 1 toward +1, 0 toward -1
    GYOJIN_BUBBLE_FLOAT_SIDEWAYS = 0,
    GYOJIN_BUBBLE_FLOAT_RISE = 1,
    GYOJIN_BUBBLE_FLOAT_TOP_RISE = 2,
    GYOJIN_BUBBLE_ALPHA = 175,
    GYOJIN_SOUND_BUBBLE = 51,
};

enum : int32_t {
    GYOJIN_WALKING = 0,
    GYOJIN_TURNING = 1,
    GYOJIN_PAUSING = 2,  // the shooter's spit
    GYOJIN_DYING = 3,
};

void gyojin_create(Task* t);
bool gyojin_walker_update(Task* t);
bool gyojin_shooter_update(Task* t);
bool gyojin_hit(Task* t);
void gyojin_post_update(Task* t);
void gyojin_walker_draw(Task* t);
void gyojin_shooter_draw(Task* t);

void gyojin_shot_create(Task* t);
bool gyojin_shot_update(Task* t);
void gyojin_shot_draw(Task* t);

// The bubble's post-update, also other creatures' shots': with the scroll copy
// refreshed, one 10 x 10 box the shield stops (category 5) centred on the
// position, value int slot 2 (the damage), owner the shot.
void gyojin_register_shot_hitbox(Task* t);
