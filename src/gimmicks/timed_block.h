// The timed trapdoor block (object type 48): a 40 x 20 platform of solid cells
// that gives way. When the player stands on it (p0 = 0) or once game flag p1
// is set (p0 non-zero) it waits, drops open over four pictures with a sound and,
// the first time only, a dust cloud, stays open (its cells forced empty over
// whatever the room holds there) for p2 frames, and closes again. In the
// first mode it re-arms as soon as it has closed; in the flag mode once the flag
// is clear again. The trigger is tested after the frame's hits, when the
// player has moved; the timing runs in the update.
//
// Task slots: ints[0] mode, [1] the delay after the player stepped on it (mode
// 0) or the flag, [2] the frames it stays open, [3], [4] texel origin of its
// pictures on the field's second area texture; state below; anim_seq the
// picture 0..4; work[0] animation and open-time counter, [1] the delay counter,
// [2] 1 once it has made its dust cloud, [10] 1 until its first update; floats[0],
// [1] the texel origin. Game thread only.
#pragma once
#include <cstdint>

#include "core/task.h"

enum : int32_t {
    TIMED_BLOCK_ARMED = 0,
    TIMED_BLOCK_TRIGGERED = 1,
    TIMED_BLOCK_OPENING = 2,
    TIMED_BLOCK_OPEN = 3,
    TIMED_BLOCK_CLOSING = 4,
    TIMED_BLOCK_CLOSED = 5,  // waiting to be re-armed
    TIMED_BLOCK_OPEN_PICTURE = 4,
    TIMED_BLOCK_SOUND = 17,
    TIMED_BLOCK_EMPTY_CELL = 127,  // empty, and winning over the room's own cells
};

void gim_timed_block_create(Task* task);
bool gim_timed_block_update(Task* task);
bool gim_timed_block_step_trigger(Task* task);
bool gim_timed_block_flag_trigger(Task* task);
void gim_timed_block_draw(Task* task);
