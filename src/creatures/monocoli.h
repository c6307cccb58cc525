// The monocoli (object type 74): a one-legged hopper that waits, crouches and
// hops, jumps up through the platform above or drops through its floor, and aims
// a leap that comes down on a player a short way ahead one platform up or down.
// Game thread only.
#pragma once
#include <cstdint>
struct Task;

// Work slots (0 the frame counter, 1 the direction).
enum : int {
    MONOCOLI_WORK_DELAY = 2,
    MONOCOLI_WORK_IDLE = 3,  // the idle counter; the turn phase in a hop
    MONOCOLI_WORK_WAIT = 4,
    MONOCOLI_WORK_LEAP = 5,  // the leap chosen for after the crouch
};
// Float slots.
enum : int {
    MONOCOLI_FLOAT_VX = 0,
    MONOCOLI_FLOAT_VY = 1,
    MONOCOLI_FLOAT_LANDING = 2,  // the leap at the player lands below this height
    MONOCOLI_FLOAT_HOP = 3,      // the low hop's vertical offset
};
// States.
enum : int32_t {
    MONOCOLI_IDLE = 0,
    MONOCOLI_CROUCH = 1,
    MONOCOLI_HOP = 2,
    MONOCOLI_JUMP_UP = 3,
    MONOCOLI_DROP = 4,
    MONOCOLI_LEAP = 5,
    MONOCOLI_LANDING = 6,
    MONOCOLI_LEAP_LANDING = 7,
    MONOCOLI_DEFEATED = 8,
};

void monocoli_create(Task* t);
bool monocoli_update(Task* t);
void monocoli_post_update(Task* t);
void monocoli_draw(Task* t);
bool monocoli_hit(Task* t);
