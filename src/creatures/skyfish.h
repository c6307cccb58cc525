// The skyfish spawner (object type 117) and its flyers (animation set 76 on the
// area picture). The spawner is invisible: while its placement's conditions hold
// it launches a flyer every p0 + 1 frames while fewer than p2 of them live. A
// flyer enters at the left or the right side, crosses the screen on a small
// slant, bounces off the top and bottom and is gone once it leaves sideways.
// Under the time stop flyers keep flying at an eighth of their speed, show their
// other cells, hurt nobody, and one defeated then leaves a puff and runs the
// spawner's actions. Spawner ints: 3 drop kind, 4 strength s, 5 life, 6 contact
// damage, 7 extra drop value. Game thread only.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    SKYFISH_SET = 76,
    SKYFISH_CELL_FAST = 4,  // cells 4..7 outside the time stop, 0..3 in it
    SKYFISH_CELL_DEAD = 3,  // as a frame: cell 3 or 7
    SKYFISH_SPAWNER_WORK_TIMER = 0,
    SKYFISH_SPAWNER_WORK_LIVE = 1,
    SKYFISH_SPAWNER_WORK_BUDGET = 2,  // launches left; 0 or less: no limit
    SKYFISH_WORK_CELL_TIMER = 0,
    SKYFISH_WORK_HEADING = 2,  // degrees from +x toward +y
    SKYFISH_WORK_CELL_DELAY = 3,
    SKYFISH_WORK_SPAWNER_SERIAL = 4,
    SKYFISH_WORK_SLOW_CELL_DELAY = 5,
    SKYFISH_WORK_SLOTS = 6,
    SKYFISH_PTR_SPAWNER = 0,
    SKYFISH_FLOAT_DX = 0,
    SKYFISH_FLOAT_DY = 1,
    SKYFISH_FLOAT_SLOW = 2,
    SKYFISH_FLOAT_FAST = 3,
    SKYFISH_PUFF_WORK_UPDATES = 0,
};

enum : int32_t {
    SKYFISH_SPAWNER_RUNNING = 0,
    SKYFISH_SPAWNER_WAITING = 1,   // its conditions failed
    SKYFISH_SPAWNER_FINISHED = 2,  // its budget spent: it ends with its last flyer
};

enum : int32_t {
    SKYFISH_FLYING = 0,
    SKYFISH_DYING = 2,
};

void skyfish_create(Task* t);
bool skyfish_spawner_update(Task* t);

// Flyer ints: 0 side (1 enters at the left), 1 drop kind, 2 strength s, 3 life,
// 4 contact damage, 5 extra drop value; pointer 0 the spawner.
void skyfish_flyer_create(Task* t);
bool skyfish_flyer_update(Task* t);
bool skyfish_flyer_hit(Task* t);
void skyfish_flyer_post_update(Task* t);
void skyfish_flyer_draw(Task* t);

// The puff a flyer defeated in the time stop leaves; int 0 its depth.
void skyfish_puff_create(Task* t);
bool skyfish_puff_update(Task* t);
void skyfish_puff_draw(Task* t);

// A spawned child's destroy: while the spawner in pointer slot 0 still lives
// with the serial kept in work slot 4, its count of live children (work slot 1)
// loses 1, once; pointer slot 0 is cleared; then the child's slot is released
// with its life.
void skyfish_child_destroy(Task* child);
