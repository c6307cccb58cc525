// The xingtian (object type 87): walks its floor back and forth, turning at
// walls, ledges and the view's sides, and grows angrier with every blow it
// survives: three rage levels, each with its walking speed, cell delay and row
// of five cells (four walking, one turning); cell 15 is its defeated pose. Its
// boxes are the jiang-shi's. Game thread only.
//
// Placement parameters: p0 facing (non-zero right), p1 drop kind, p2 strength,
// p3 life, p4 contact damage, p5 the drop's extra flag.
#pragma once
#include <cstdint>

struct Task;

enum : uint16_t { XINGTIAN_SET = 52 };  // "xingtian.mdd"

enum : int {
    XINGTIAN_WORK_DELAYS = 2,  // 2, 3, 4: the cell delay of each rage level
    XINGTIAN_WORK_RAGE = 5,
    XINGTIAN_WORK_TURN = 6,    // the turn phase
    XINGTIAN_FLOAT_SPEEDS = 0, // 0, 1, 2: the walking speed of each rage level
    XINGTIAN_FLOAT_FALL = 3,
};

enum : int32_t {
    XINGTIAN_WALKING = 0,
    XINGTIAN_TURNING = 1,
    XINGTIAN_LANDED = 2,
    XINGTIAN_FALLING = 3,
    XINGTIAN_DEFEATED = 4,
};

void xingtian_create(Task* t);
bool xingtian_update(Task* t);
bool xingtian_hit(Task* t);
void xingtian_draw(Task* t);
