// The walking sheet creature (object type 1): the simplest creature. It walks its
// floor at half a pixel a frame, turns at walls, ledges and the view's sides,
// rests now and then, hurts by contact and dies from one blow. It has no
// animation file: its cells are a row of 40 x 40 cells at the top of its field's
// creature sheet (the second area picture), so each field shows its own creature:
// 0..5 walking, 6 and 7 turning, 1 resting, 8 defeated. Game thread only.
//
// Placement parameters: p0 start direction (non-zero right), p1 drop kind, p3
// contact damage.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    CREATURE1_CELL = 40,
    CREATURE1_INT_TURN_COUNT = 27,  // not reset when a turn begins
    CREATURE1_INT_SAVED_STATE = 28, // the walking state a rest returns to
    CREATURE1_INT_CELL_COUNT = 29,  // counted up at the start of every update
    CREATURE1_INT_REST = 30,        // the rest countdown
};

// States.
enum : int32_t {
    CREATURE1_WALK_LEFT = 0,
    CREATURE1_WALK_RIGHT = 1,
    CREATURE1_RESTING = 2,
    CREATURE1_TURN_RIGHT = 3,  // from walking left
    CREATURE1_TURN_LEFT = 4,
    CREATURE1_DEFEATED = 5,
};

void creature1_create(Task* t);
bool creature1_update(Task* t);
void creature1_post_update(Task* t);
void creature1_draw(Task* t);
bool creature1_hit(Task* t);
void creature1_destroy(Task* t);
