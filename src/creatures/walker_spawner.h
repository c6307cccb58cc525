// The walker spawner (object type 95): an unseen spawner of harmless figures
// drawn from animation set 82 ("sister.mdd"). It lives with its room, runs while
// its placement's conditions hold, and has two variants (p1):
//  - 0: whenever none of its figures is out and its own position is on screen,
//    a figure fades in and walks toward the screen edge it faces; once one
//    arrives at the edge zone or a wall the spawner ends with life 0, so its
//    placement's actions run and it does not come back.
//  - non-zero: every 1001 frames a faller walks to the end of its floor, pauses,
//    jumps off, falls far below, splashes, fades, and then, unseen on screen,
//    feeds the chi-you rows with drops while it sinks.
// No figure has boxes or an after-hit. Game thread only.
//
// Placement parameters: p0 non-zero faces the figures right; p1 the variant.
// A figure's ints: 0 facing, 1 field, 2 room, 3 screen (the walker's), all as at
// its release; pointer 0 the spawner.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    SISTER_SET = 82,
    SISTER_SPLASH_CELL = 10,  // the splash's cells follow from here
    SISTER_PTR_SPAWNER = 0,   // a figure's spawner
    SISTER_PTR_FIGURE = 0,    // the variant-0 spawner's figure
    SISTER_WORK_SERIAL = 2,   // a figure: its spawner's serial; the spawner: its figure's
    SISTER_WORK_ROTATION = 3,
    SISTER_WORK_JUMP_STEP = 4,
    SISTER_FLOAT_DX = 0,  // the draw offset
    SISTER_FLOAT_DY = 1,
    SISTER_FLOAT_FALL = 2,
};

// Spawner states.
enum : int32_t {
    SISTER_SPAWNER_IDLE = 0,
    SISTER_SPAWNER_OUT = 1,  // variant 0: a figure is out; variant 1: ending
};

// Figure states.
enum : int32_t {
    SISTER_FADING_IN = 0,  // the walker
    SISTER_WALKING_OUT = 1,
    SISTER_FADING_OUT = 2,
    SISTER_FALLER_WALKING = 0,  // the faller
    SISTER_FALLER_PAUSING = 1,
    SISTER_FALLER_JUMPING = 2,
    SISTER_FALLER_FALLING = 3,
    SISTER_FALLER_SINKING = 4,
};

void sister_walker_spawner_create(Task* t);
bool sister_walker_spawner_update(Task* t);
bool sister_walker_spawner_timed_update(Task* t);
void sister_walker_create(Task* t);
bool sister_walker_update(Task* t);
void sister_faller_create(Task* t);
bool sister_faller_update(Task* t);
void sister_faller_feed_rows(Task* t);
void sister_draw(Task* t);
void sister_splash_create(Task* t);
bool sister_splash_update(Task* t);
void sister_splash_draw(Task* t);
