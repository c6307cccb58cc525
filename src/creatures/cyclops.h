// The cyclops (object type 112): a one-eyed creature that walks back and forth
// on the floor. Blows on the walking body only wear its guard down; the blow that
// uses it up sends the eye out of the body, and the eye flies about the screen in
// straight legs with pauses between them. Only the eye loses life. After a while
// in the air it looks for a free spot on a floor, flies there, re-forms the body
// and walks again with a full guard. Drawn from set 93. Game thread only.
//
// Placement parameters: p0 facing (non-zero walks right, mirrored), p1 drop
// kind, p2 speed level L (frame delay D = 8 - L, walking 0.35 (L + 1) px a
// frame), p3 guard, p4 contact damage, p5 the drop's extra flag, p6 flight level
// (top speed 0.84 (p6 + 1) px a frame), p7 the eye's life.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    CYCLOPS_SET = 93,
    CYCLOPS_WORK_COUNTER = 0,
    CYCLOPS_WORK_DIRECTION = 1,
    CYCLOPS_WORK_DELAY = 2,
    CYCLOPS_WORK_GUARD = 3,
    CYCLOPS_WORK_FLIGHT_TIME = 4,
    CYCLOPS_WORK_FLIGHT_CELL = 5,
    CYCLOPS_FLOAT_WALK = 0,
    CYCLOPS_FLOAT_TOP_SPEED = 1,
    CYCLOPS_FLOAT_HEADING_X = 2,
    CYCLOPS_FLOAT_HEADING_Y = 3,
    CYCLOPS_FLOAT_SPEED = 4,
    CYCLOPS_FLOAT_SPOT_X = 5,
    CYCLOPS_FLOAT_SPOT_Y = 6,
};

enum : int32_t {
    CYCLOPS_WALKING = 0,
    CYCLOPS_TURNING = 1,
    CYCLOPS_LEAVING = 2,   // the eye leaves the body
    CYCLOPS_PAUSING = 3,   // the eye between legs
    CYCLOPS_FLYING = 4,    // a leg
    CYCLOPS_REFORMING = 5,
    CYCLOPS_STANDING_UP = 6,
    CYCLOPS_LANDING = 7,   // the flight to the landing spot
    CYCLOPS_DYING = 8,
};

void cyclops_create(Task* t);
bool cyclops_update(Task* t);
bool cyclops_hit(Task* t);
void cyclops_post_update(Task* t);
void cyclops_draw(Task* t);
// A heading into the quarter of directions toward the middle of the screen.
void cyclops_pick_heading(Task* t);
// A landing spot (floats 5 and 6) and the heading toward it; false when no row has one.
bool cyclops_find_landing(Task* t);
