// The gyojinhonnin (object type 54): a fish-man that floats in the water bobbing
// in place. It takes several blows; when its hit points run out it drops its item
// at once and is flung up and out of the screen, turning, with one splash where
// it leaves the water. Drawn from animation set 32: cells 0..2 floating, 3 hurt,
// 4 defeated. Only a transition holds it: it keeps moving through a time stop.
// Game thread only.
//
// Placement parameters: p0 drop kind (low byte), p1 hit points, p2 contact
// damage, p3 the drop's value. `life` stays 1 while the hit points run down.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    GYOJINHONNIN_SET = 32,
    GYOJINHONNIN_WORK_BOB = 2,      // 1 rising, 0 sinking
    GYOJINHONNIN_WORK_ANGLE = 3,    // the turn, degrees
    GYOJINHONNIN_WORK_HP = 4,
    GYOJINHONNIN_WORK_LEFT_WATER = 5,  // 1 once it was found out of the water
    GYOJINHONNIN_FLOAT_VX = 0,
    GYOJINHONNIN_FLOAT_VY = 1,
    GYOJINHONNIN_HURT_CELL = 3,
    GYOJINHONNIN_DEAD_CELL = 4,
};

enum : int32_t {
    GYOJINHONNIN_FLOATING = 0,
    GYOJINHONNIN_HURT = 1,
    GYOJINHONNIN_DEFEATED = 2,
};

void gyojinhonnin_create(Task* t);
bool gyojinhonnin_update(Task* t);
bool gyojinhonnin_hit(Task* t);
void gyojinhonnin_register_hitboxes(Task* t);
void gyojinhonnin_draw(Task* t);
