// The surface crawler (object type 80): clings to a floor, a ceiling or either
// wall, crawls along it, turns where it ends, and now and then leaps at a player
// on its open side, clinging to whatever surface it reaches.
// Game thread only.
#pragma once
#include <cstdint>
struct Task;

// Work slots (0 the frame counter, 1 the facing: +x or +y for 1).
enum : int {
    PAN_WORK_ROTATION = 2,  // the drawn cell's rotation in degrees
    PAN_WORK_DELAY = 3,     // frame delay
    PAN_WORK_TURN = 4,      // turn step
    PAN_WORK_SURFACE = 5,
    PAN_WORK_LEAP = 6,      // leap timer
};
// Float slots.
enum : int {
    PAN_FLOAT_SPEED = 0,
    PAN_FLOAT_VX = 1,
    PAN_FLOAT_VY = 2,
    PAN_FLOAT_OFFSET_X = 3,
    PAN_FLOAT_OFFSET_Y = 4,
    PAN_FLOAT_SHIFT = 5,  // and 6
};
// Surfaces.
enum : int32_t {
    PAN_AIR = -1,
    PAN_CEILING = 0,
    PAN_RIGHT_WALL = 1,
    PAN_FLOOR = 2,
    PAN_LEFT_WALL = 3,
};
// States.
enum : int32_t {
    PAN_CRAWL_FLOOR = 0,
    PAN_TURNING = 1,
    PAN_CRAWL_CEILING = 2,
    PAN_CRAWL_LEFT_WALL = 3,
    PAN_CRAWL_RIGHT_WALL = 4,
    PAN_WIND_UP = 5,
    PAN_LEAPING = 6,
    PAN_ATTACHED = 7,
    PAN_KNOCKED_BACK = 8,
    PAN_FALLING = 9,
    PAN_DEFEATED = 20,
};

void pan_create(Task* t);
bool pan_update(Task* t);
void pan_post_update(Task* t);
void pan_draw(Task* t);
bool pan_hit(Task* t);
// The leap decision, run after the crawl animation.
void pan_consider_leap(Task* t);
