// The chonchon spawner (object type 111) and its flyers (animation set 92
// "chonchon" on the area picture).
//
// The spawner is invisible: while its placement's conditions hold it releases a
// chonchon every p0 + 1 frames while fewer than p2 of them live. A chonchon
// enters at the edge away from the player, at the player's height +-60, and
// crosses the screen in a sine wave of amplitude p3 until it leaves on the other
// side. Each one defeated runs the spawner's actions once. Spawner ints: 4 drop
// kind, 5 strength n (speed 0.85(n + 1), wave step by n), 6 life, 7 contact
// damage, 8 drop flag. Game thread only.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    CHONCHON_SET = 92,
    CHONCHON_CELL_DEAD = 5,
    CHONCHON_LAYER = 11,
    CHONCHON_SPAWNER_WORK_COUNT = 0,
    CHONCHON_SPAWNER_WORK_LIVE = 1,
    CHONCHON_SPAWNER_WORK_BUDGET = 2,  // releases left; 0: no limit
    CHONCHON_WORK_PHASE = 2,           // degrees
    CHONCHON_WORK_PHASE_STEP = 3,
    CHONCHON_WORK_SPAWNER_SERIAL = 4,
    CHONCHON_WORK_AMPLITUDE = 5,
    CHONCHON_PTR_SPAWNER = 0,
    CHONCHON_FLOAT_SPEED = 0,
    CHONCHON_FLOAT_WAVE = 1,
};

enum : int32_t {
    CHONCHON_SPAWNER_ACTIVE = 0,
    CHONCHON_SPAWNER_DORMANT = 1,
    CHONCHON_SPAWNER_FINISHED = 2,
};

enum : int32_t {
    CHONCHON_FLYING_LEFT = 0,
    CHONCHON_FLYING_RIGHT = 1,
    CHONCHON_DEFEATED = 2,
};

void chonchon_create(Task* t);
bool chonchon_spawner_update(Task* t);

void chonchon_flyer_create(Task* t);
bool chonchon_flyer_update(Task* t);
bool chonchon_flyer_hit(Task* t);
void chonchon_flyer_post_update(Task* t);
void chonchon_flyer_draw(Task* t);
