// The leucrocota (object type 89): a ground creature that walks its floor to and
// fro, turns at walls, ledges and the screen's sides, falls when the floor goes
// and hurts by contact. Drawn from animation set 54: cells 0..5 walking, 6..8
// turning, 9 defeated. Game thread only.
//
// Placement parameters: p0 facing (non-zero right), p1 drop kind, p2 strength
// level s (from 0: speed (s + 1) x 0.21, cell period 12 - 2s), p3 life, p4
// contact damage, p5 the drop's flag.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    LEUCROCOTA_SET = 54,
    LEUCROCOTA_WORK_PERIOD = 2,     // a cell lasts period + 1 updates
    LEUCROCOTA_WORK_DEAD_POSE = 3,  // 1: shows cell 9 while it fades
    LEUCROCOTA_FLOAT_SPEED = 0,
    LEUCROCOTA_FLOAT_FALL = 1,
};

// States.
enum : int32_t {
    LEUCROCOTA_WALKING = 0,
    LEUCROCOTA_TURNING = 1,
    LEUCROCOTA_LANDED = 2,
    LEUCROCOTA_FALLING = 3,
    LEUCROCOTA_DYING = 4,
};

void leucrocota_create(Task* t);
bool leucrocota_update(Task* t);
void leucrocota_post_update(Task* t);
bool leucrocota_hit(Task* t);
void leucrocota_draw(Task* t);
