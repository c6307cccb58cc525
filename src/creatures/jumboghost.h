// The jumboghost (object type 32): a large ghost (an 80 x 80 body, animation set
// 19 "jumboghost" on the area picture, drawn additively with the ghosts' bob)
// that gathers itself out of sixty wandering ghosts sent in from outside the
// screen, then haunts the screen: shown 30 frames, fades, reappears on the side
// away from the player and charges where the player stood, fading as it passes.
// Hittable only while nearly opaque; killed, two drops and the growing glow.
// Ints: 0, 1 first drop kind and amount; 2 strength c (top speed 1.85(c + 1));
// 3 life; 4 contact damage; 5 second drop's flag. Game thread only.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    JUMBOGHOST_SET = 19,
    JUMBOGHOST_CELL_DEAD = 5,
    JUMBOGHOST_GHOSTS = 60,
    JUMBOGHOST_WORK_TIMER = 0,   // spawn timer while gathering; showing timer
    JUMBOGHOST_WORK_OUT = 1,     // gathering ghosts still on their way
    JUMBOGHOST_WORK_DEGREES = 2, // the next ghost's direction
    JUMBOGHOST_WORK_PICTURE = 3,
    JUMBOGHOST_WORK_COPY_ALPHA = 15,
    JUMBOGHOST_FLOAT_PHASE = 0,
    JUMBOGHOST_FLOAT_BOB = 1,
    JUMBOGHOST_FLOAT_ANGLE = 2,  // the next ghost's direction in radians
    JUMBOGHOST_FLOAT_HEADING = 3,
    JUMBOGHOST_FLOAT_TARGET_X = 5,
    JUMBOGHOST_FLOAT_TARGET_Y = 6,
    JUMBOGHOST_FLOAT_TOP_SPEED = 7,
    JUMBOGHOST_FLOAT_SPEED = 8,
    JUMBOGHOST_FLOAT_TO_X = 9,
    JUMBOGHOST_FLOAT_TO_Y = 10,
    JUMBOGHOST_FLOAT_COPY_SCALE = 15,
};

enum : int32_t {
    JUMBOGHOST_GATHERING = 0,
    JUMBOGHOST_FORMING = 1,
    JUMBOGHOST_SOLIDIFYING = 2,
    JUMBOGHOST_SHOWING = 3,
    JUMBOGHOST_REAPPEARING = 4,
    JUMBOGHOST_CHARGING = 5,
    JUMBOGHOST_PASSING = 6,
    JUMBOGHOST_DYING = 7,
};

void jumboghost_create(Task* t);
bool jumboghost_update(Task* t);
bool jumboghost_hit(Task* t);
void jumboghost_draw(Task* t);
void jumboghost_post_update(Task* t);
// A new spot on the side away from the player about the screen's middle, and
// the charge toward the player's place.
void jumboghost_pick_spot(Task* t);
