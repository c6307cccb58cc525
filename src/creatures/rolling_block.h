// The rolling block (object type 161): one 240 x 240 cell of the area picture
// resting as a solid block the player can stand on. Struck p0 times it is set
// loose, waits p1 frames, then rolls off to the left crushing what it touches,
// bounces once and leaves the screen; once it has rolled its placement is spent
// and it does not come back. No model and no terrain: it only knows the screen.
// Game thread only.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    ROLLING_BLOCK_WORK_COUNTER = 0,
    ROLLING_BLOCK_WORK_HITS_LEFT = 1,
    ROLLING_BLOCK_WORK_TILT = 2,  // whole degrees, 0..359
    ROLLING_BLOCK_WORK_LEVEL = 3,  // the depth level its effects are placed relative to
    ROLLING_BLOCK_FLOAT_VX = 0,
    ROLLING_BLOCK_FLOAT_VY = 1,
    ROLLING_BLOCK_FLOAT_RUN = 2,  // fall distance settling, travel rolling
    ROLLING_BLOCK_FLOAT_REST_Y = 3,
};

enum : int32_t {
    ROLLING_BLOCK_SETTLING = 0,
    ROLLING_BLOCK_AT_REST = 1,
    ROLLING_BLOCK_LOOSE = 2,
    ROLLING_BLOCK_ROLLING = 3,
    ROLLING_BLOCK_BOUNCED = 4,
};

void creature161_create(Task* t);
bool creature161_update(Task* t);
bool creature161_hit(Task* t);
void creature161_post_update(Task* t);
void creature161_draw(Task* t);
void creature161_destroy(Task* t);
