// The fire jet (object type 63): fixed in a wall, floor or ceiling, it idles,
// smoulders with a short flame at its nozzle and blazes with a long one, hurting
// the player on contact; it cannot be damaged. Cells 0..7 of set 41 ("fire.mdd").
// Game thread only.
//
// Placement parameters: p0 direction (0 up, 1 right, 2 down, any other left);
// p1 contact damage; p2 smouldering frames - 1; p3 frames per picture - 1; p4
// idle frames - 1.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    FIRE_JET_SET = 41,
    FIRE_JET_WORK_SMOULDER = 1,
    FIRE_JET_WORK_ROTATION = 2,
    FIRE_JET_FLOAT_DRAW = 0,  // draw offset (0, 1)
    FIRE_JET_FLOAT_SIZE = 2,  // flame size (2, 3)
    FIRE_JET_LAST_CELL = 7,
    FIRE_JET_SOUND_BLAZE = 61,
    FIRE_JET_BOX_ATTRIBUTE = 2,
};

enum : int32_t {
    FIRE_JET_IDLE = 0,
    FIRE_JET_SMOULDERING = 1,
    FIRE_JET_BLAZING = 2,
};

void fire_create(Task* t);
bool fire_update(Task* t);
void fire_post_update(Task* t);
void fire_draw(Task* t);
