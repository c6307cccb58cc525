// The tumbling block (object type 172): a stone block that rests until the
// player has pushed it to the right for more than 30 frames, then slides on its
// own, speeding up, tips over ledges, falls tilting forward and lands sliding
// on. At rest it is solid and heavy; moving, it crushes what lies ahead of it.
// Game thread only.
//
// Task slots of the block:
//   ints[0]   its placement's p0: not 0 for a block that never slides
//   floats[0] tilt in degrees (clockwise)     floats[4] the tilt it turns toward
//   floats[1] slide speed                     floats[2], floats[3] velocity (x, y)
//   floats[5] the player's load on it, recomputed every frame
//   work[0]   push counter                    ptrs[0] its follower, owner of the push strip
// A weighing span reads floats[5] and floats[3] of the block's body box owner:
// (200 + floats[5]) x (1 + floats[3]).
#pragma once

struct Task;

enum : int {
    TUMBLING_RESTING = 0,
    TUMBLING_SLIDING = 1,
    TUMBLING_FALLING = 2,
};

void gim_tumbling_block_create(Task* task);
bool gim_tumbling_block_update(Task* task);
void gim_tumbling_block_post_update(Task* task);
void gim_tumbling_block_queue_draw(Task* task);
void gim_tumbling_block_draw(Task* task);
