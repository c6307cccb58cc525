// The mudman spawner (object type 124) and its mudmen. The spawner is unseen:
// while its placement's conditions hold it raises a mudman out of the ground
// every p0 + 1 frames, keeping at most p1 alive and stopping after p2 (none
// when p2 is 0 or less); it ends once p2 are gone. Each defeated mudman runs
// the spawner's placement actions without spending it.
// A mudman fades in, walks, turns at obstacles, climbs ladders, and now and
// then sinks to emerge at a free spot of the screen. Its body takes blows only
// from the side it moves toward, and from every side for 60 frames after one.
// It is drawn from model set 103 ("mudman.mdd") on "02comenemy.png".
// Game thread only.
//
// Spawner parameters: p0 frames between mudmen; p1 most alive; p2 total; p3 drop
// kind; p4 speed level e; p5 life; p6 contact damage; p7 drop flag.
// A mudman's ints: 0 direction, 1 drop kind, 2 e, 3 life, 4 contact, 5 drop flag.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    MUDMAN_SET = 103,
    MUDMAN_FLASH_CELL = 25,
    MUDMAN_SPAWNER_WORK_COUNT = 0,
    MUDMAN_SPAWNER_WORK_ALIVE = 1,
    MUDMAN_SPAWNER_WORK_GONE = 2,
    MUDMAN_SPAWNER_WORK_STARTED = 3,
    MUDMAN_PTR_SPAWNER = 0,
    MUDMAN_PTR_MODEL = 1,
    MUDMAN_WORK_COUNT = 0,
    MUDMAN_WORK_DIRECTION = 1,
    MUDMAN_WORK_KEY_STEP = 2,
    MUDMAN_WORK_WALKED = 3,
    MUDMAN_WORK_SPAWNER_SERIAL = 4,
    MUDMAN_WORK_SINK = 5,
    MUDMAN_WORK_WINDOW = 7,
    MUDMAN_FLOAT_SPEED = 0,
    MUDMAN_FLOAT_VY = 1,
    MUDMAN_FLOAT_ANIM_SPEED = 2,
    MUDMAN_FLOAT_VY_COPY = 3,
    MUDMAN_FLOAT_DX = 4,  // this frame's motion
    MUDMAN_FLOAT_DY = 5,
};

enum : int32_t {
    MUDMAN_SPAWNING = 0,
    MUDMAN_SPAWNER_SPENT = 1,
    MUDMAN_SPAWNER_WAITING = 2,
};

enum : int32_t {
    MUDMAN_WALKING = 0,
    MUDMAN_TURNING = 1,
    MUDMAN_SINKING = 2,
    MUDMAN_FALLING = 3,
    MUDMAN_CLIMBING_UP = 4,
    MUDMAN_CLIMBING_DOWN = 5,
    MUDMAN_FADING_IN = 7,
    MUDMAN_DEFEATED = 8,
    MUDMAN_STEPPING_DOWN = 9,
    MUDMAN_LEAVING_TOP = 10,
    MUDMAN_HIDDEN = 11,
    MUDMAN_EMERGING = 12,
};

// Weighing spans compare creators with this one.
void mudman_spawner_create(Task* task);
bool mudman_spawner_update(Task* t);
void mudman_create(Task* t);
bool mudman_update(Task* t);
bool mudman_hit(Task* t);
void mudman_post_update(Task* t);
void mudman_draw(Task* t);
void mudman_destroy(Task* t);
bool mudman_find_emerge_spot(Task* t);
