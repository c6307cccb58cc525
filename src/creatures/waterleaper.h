// The waterleaper spawner (object type 57) and its creature. The spawner is
// unseen and keeps one creature: in mode 0 (p0) each next one comes from the
// view's top edge, in mode 1 from its bottom edge, p1 + 1 frames after the last
// is gone; any other mode keeps only the first and then ends, running its
// placement's actions. The creature drifts up and down inside water cells (area
// 32), turns to the player's height when the player comes near, and leaps out at
// a player just above it, arcing under gravity until it falls below or leaves the
// view. Its bite is a box the shield stops; once stopped the bite is gone for
// good. Each defeat runs the spawner's placement actions while the spawner lives.
// It is drawn from cells 0..3 of set 35 ("waterleaper.mdd").
// Game thread only.
//
// Spawner parameters: p0 mode; p1 delay; p2 drop kind; p3 strength level s;
// p4 life; p5 damage; p6 extra drop value.
// A creature's ints: 0 drop kind, 1 s, 2 life, 3 damage, 4 extra drop value,
// 5 first drift direction (1 down); pointer 0 the spawner.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    WATERLEAPER_SET = 35,
    WATERLEAPER_WATER = 32,
    WATERLEAPER_SPAWNER_WORK_WAIT = 0,
    WATERLEAPER_SPAWNER_WORK_ALIVE = 1,
    WATERLEAPER_PTR_SPAWNER = 0,
    WATERLEAPER_WORK_CELL_TIMER = 0,
    WATERLEAPER_WORK_STEP = 2,
    WATERLEAPER_WORK_CELL_DELAY = 3,
    WATERLEAPER_WORK_ROTATION = 4,
    WATERLEAPER_WORK_BITE = 5,
    WATERLEAPER_WORK_DEFEATED = 6,
    WATERLEAPER_WORK_DOWN = 7,
    WATERLEAPER_WORK_WANDER = 8,
    WATERLEAPER_WORK_SPAWNER_SERIAL = 9,
    WATERLEAPER_FLOAT_DRIFT = 0,
    WATERLEAPER_FLOAT_LEAP_SPEED = 1,
    WATERLEAPER_FLOAT_VY = 2,  // vx in the leap
    WATERLEAPER_FLOAT_LEAP_VY = 3,
};

enum : int32_t {
    WATERLEAPER_SPAWNER_LIVES = 0,
    WATERLEAPER_SPAWNER_WAITING = 1,
    WATERLEAPER_SPAWNER_ONE = 2,
};

enum : int32_t {
    WATERLEAPER_CHASING = 0,
    WATERLEAPER_LEAVING = 1,
    WATERLEAPER_LEAPING = 2,
    WATERLEAPER_WANDERING = 3,
    WATERLEAPER_DYING = 4,
};

void waterleaper_create(Task* t);
bool waterleaper_spawner_update(Task* t);
void waterleaper_leaper_create(Task* t);
bool waterleaper_leaper_update(Task* t);
bool waterleaper_leaper_hit(Task* t);
void waterleaper_leaper_post_update(Task* t);
void waterleaper_leaper_draw(Task* t);
void waterleaper_leaper_destroy(Task* t);
