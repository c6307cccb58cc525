// The push block (type 169): a 40 x 40 stone block that the player pushes along
// the floor by walking against it for a while. It slides while pushed, tips over
// an edge, falls and lands, stands on other blocks, crushes what it is pushed or
// dropped onto, and locks onto a raised push-block switch (type 170), which it
// presses. Each block owns a hint glow shown at the player's hands while an item
// eases pushing, or on the block once it is locked. The large push block (type
// 185) follows the same rules at any size W x H with a picture from any of
// several textures, without the stack test or the switch, and may vanish or
// shatter when it lands after a fall. Game thread only.
//
// Task slots of the block:
//   ints[0], ints[1] the damage while pushed or tipping, and while falling
//   floats[0] push or tipping speed   floats[1] fall speed   floats[2] distance rolled
//   floats[3], [4] this frame's movement   floats[6] tilt in degrees
//   floats[15] distance pushed since the push sound
//   work[2], [3] push counters left and right   work[4] direction (0 left, 1 right)
//   work[5] stacked mark   work[6] push sound armed   work[7] settle mark
//   ptrs[0] the hint
// The large block: ints[0] picture source, ints[1], [2] texel origin,
// ints[3], [4] W and H, ints[6] the damage of all its boxes, ints[7] landing
// after a fall (0 stays, 1 vanishes with its actions, 2 and above shatters);
// floats[7..10] texel origin, W, H; floats[11], [12] W / 2, H / 2.
// The switch: floats[0] its vertical speed, floats[1] its travel counter.
// The hint: ptrs[0] its block, work[1] the block's serial.
#pragma once

struct Task;

enum : int {
    PUSH_BLOCK_RESTING = 0,
    PUSH_BLOCK_PUSHED = 1,
    PUSH_BLOCK_TIPPING = 2,
    PUSH_BLOCK_FALLING = 3,
    PUSH_BLOCK_LOCKED = 4,
};

enum : int {
    PUSH_SWITCH_RAISED = 0,
    PUSH_SWITCH_LOWERED = 1,
    PUSH_SWITCH_PRESSED = 2,
    PUSH_SWITCH_RISING = 100,
    PUSH_SWITCH_SINKING = 101,
};

enum : int {
    PUSH_HINT_HIDDEN = 0,
    PUSH_HINT_AT_HANDS = 1,
    PUSH_HINT_ON_BLOCK = 2,
};

void gim_push_block_create(Task* task);
bool gim_push_block_update(Task* task);
void gim_push_block_post_update(Task* task);
void gim_push_block_queue_draw(Task* task);
void gim_push_block_draw(Task* task);

void gim_push_block_b_create(Task* task);
bool gim_push_block_b_update(Task* task);
void gim_push_block_b_post_update(Task* task);
void gim_push_block_b_queue_draw(Task* task);
void gim_push_block_b_draw(Task* task);

void gim_push_block_switch_create(Task* task);
bool gim_push_block_switch_update(Task* task);
void gim_push_block_switch_post_update(Task* task);
void gim_push_block_switch_draw(Task* task);

void gim_push_block_hint_create(Task* task);
bool gim_push_block_hint_update(Task* task);
void gim_push_block_hint_draw(Task* task);
