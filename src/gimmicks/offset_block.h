// The sliding block (object type 10): a picture block without collision that
// slides a fixed distance in one of four directions once its trigger (the first
// action) holds and slides back once it fails. Each slide starts and ends with a
// short shake and runs at an accelerating speed with a repeating sound; the end
// of a slide out applies actions 1 and 3, the end of a slide back action 2. It is
// hidden while its placement conditions fail (shown again, it finishes the slide
// it was hidden in), is moved by a guardian arena's drift
// and ends once the drift has carried it off the screen. Game thread only.
//
// Task slots (D the distance):
//   ints      the placement's parameters (p1 direction, p2 shake axis, p3 D, ...)
//   floats[0], [1] the x and y speed   floats[2] the distance slid or the shake's amplitude
//   floats[3] D   floats[4..13] p4..p13 / 100   floats[17..20] the source rectangle
//   floats[21], [22] the draw offset   floats[23] the shake's top amplitude,
//   [24] its growth (top / 3), [25] its decay (top / 8)
//   work[0] the shake's sign, the top-speed mark while sliding   work[1] the shake's
//   phase (0 growing, 1 decaying)   work[2] the state after the shake
//   work[3] the sound counter   work[4] the state it was hidden from
//   ptrs[0] the room of the tiled kinds
#pragma once

#include "core/task.h"

enum : int {
    OFFSET_BLOCK_HOME = 0,
    OFFSET_BLOCK_OUT = 1,
    OFFSET_BLOCK_SHAKING = 2,
    OFFSET_BLOCK_SLIDING_OUT = 3,
    OFFSET_BLOCK_SLIDING_BACK = 4,
    OFFSET_BLOCK_ARRIVED_OUT = 6,
    OFFSET_BLOCK_ARRIVED_BACK = 7,
    OFFSET_BLOCK_HIDDEN = 8,
};

enum : int {
    OFFSET_BLOCK_UP = 0,
    OFFSET_BLOCK_RIGHT = 1,
    OFFSET_BLOCK_DOWN = 2,
    OFFSET_BLOCK_LEFT = 3,
};

void gim_offset_block_create(Task* task);
bool gim_offset_block_update(Task* task);
void gim_offset_block_draw(Task* task);
void gim_offset_block_draw_tiles(Task* task);
void gim_offset_block_destroy(Task* task);
