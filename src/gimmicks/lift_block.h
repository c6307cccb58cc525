// The struck wall panel (object type 45): a 120 x 60 wall of solid cells drawn
// from the field's second area picture. The player's weapons strike its body box,
// and a strike sets the flag of its placement's action 2 to 1. Once its trigger
// holds (action 0, and action 3 with four or more actions) it opens: sound 118, a
// large fading glow and two swinging panels 11 frames apart, its picture wiped
// from the left in step with the second panel's leading edge; then its cells are
// cleared, action 1 is applied and it ends. Game thread only.
//
// Task slots:
//   state 0 closed, 1 opening, 2 wiping, 3 gone
//   floats[0] the wiped width (0..120)
//   work[0] frame count   work[1] the second panel's serial   ptrs[0] the second panel
//   work[10] set until the first update has filled the cells
#pragma once

#include "core/task.h"

enum : int {
    LIFT_BLOCK_CLOSED = 0,
    LIFT_BLOCK_OPENING = 1,
    LIFT_BLOCK_WIPING = 2,
    LIFT_BLOCK_GONE = 3,
    LIFT_BLOCK_OPEN_SOUND = 118,
    LIFT_BLOCK_WIDTH = 120,
    LIFT_BLOCK_HEIGHT = 60,
};

void gim_lift_block_create(Task* task);
bool gim_lift_block_update(Task* task);
void gim_lift_block_post_update(Task* task);
bool gim_lift_block_hit(Task* task);
void gim_lift_block_draw(Task* task);
