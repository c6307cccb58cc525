// The hippocamp (object type 55): a long creature that runs at a fixed height,
// brakes and turns before walls, leaps into water with a splash, swims there
// chasing a near player, and leaps out again onto the ground; placed swimming
// (p1 non-zero) it never leaves the water. Drawn from animation set 33: cells 0..3
// running, 4..7 swimming and leaping, 8 braking, 9 braking slowly, 10 defeated;
// the cells face left. Game thread only.
//
// Placement parameters: p0 facing (non-zero right), p1 starts swimming and stays
// in the water, p2 drop kind, p3 strength level L (run R = (L + 1) x 0.64, swim
// W = (L + 1) x 1.45, run delay D = 5 - L, swim delay E = 4 - L), p4 life, p5
// contact damage, p6 drop value.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    HIPPOCAMP_SET = 33,
    HIPPOCAMP_WORK_RUN_DELAY = 2,   // D
    HIPPOCAMP_WORK_SWIM_DELAY = 3,  // E
    HIPPOCAMP_WORK_STEP = 4,        // footstep puff kind, leap phase or chase flag
    HIPPOCAMP_WORK_COOL = 5,        // updates in which walls and the chase do not stop it
    HIPPOCAMP_WORK_RUN_AHEAD = 6,   // look-ahead, whole pixels
    HIPPOCAMP_WORK_SWIM_AHEAD = 7,
    HIPPOCAMP_FLOAT_SPEED = 0,
    HIPPOCAMP_FLOAT_LEAP = 1,    // degrees
    HIPPOCAMP_FLOAT_TARGET = 2,  // degrees
    HIPPOCAMP_FLOAT_VX = 3,
    HIPPOCAMP_FLOAT_VY = 4,
    HIPPOCAMP_FLOAT_DRAW_ANGLE = 5,
    HIPPOCAMP_FLOAT_RUN = 6,    // R
    HIPPOCAMP_FLOAT_SWIM = 7,   // W
    HIPPOCAMP_FLOAT_CHASE = 8,  // the chase radius squared
    HIPPOCAMP_WATER = 5,
    HIPPOCAMP_SOUND_SPLASH = 12,
    HIPPOCAMP_TURN_COOL = 60,
    HIPPOCAMP_DEAD_CELL = 10,
};

enum : int32_t {
    HIPPOCAMP_RUNNING = 0,
    HIPPOCAMP_BRAKING = 1,
    HIPPOCAMP_LEAPING_IN = 2,
    HIPPOCAMP_SWIMMING = 3,
    HIPPOCAMP_BRAKING_IN_WATER = 4,
    HIPPOCAMP_LEAPING_OUT = 5,
    HIPPOCAMP_DYING = 6,
};

// Whether the cell under its middle is water (area codes 5..9).
bool hippocamp_in_water(Task* t);

void hippocamp_create(Task* t);
bool hippocamp_update(Task* t);
bool hippocamp_hit(Task* t);
void hippocamp_register_hitboxes(Task* t);
void hippocamp_draw(Task* t);
