// The bonus sprite (object type 47): a 40 x 40 item picture that the player
// collects by touching it. Placed by the map, or made by a strike switch as its
// reward; p0 0 shows at once, any other value fades in (58 frames, with no box
// meanwhile), 2 marks the strike switch's reward; p1 the item and its picture;
// p2 above 0 gives the item on touch. A reward applies its switch's action 3 when
// collected; every other sprite goes with no life left, spending its placement.
//
// Task slots: ints[0..2] p0..p2; state 0 fading in, 1 shown; anim_seq the
// picture cell; work[1] the item, [2] direction of the tint pulse, [3] the
// switch's serial; floats[0], [1] the cell's texel origin; ptrs[0] the switch.
// Game thread only.
#pragma once
#include <cstdint>

#include "core/task.h"

enum : int32_t {
    GIM_BONUS_SHOWN_AT_ONCE = 0,
    GIM_BONUS_REWARD = 2,  // made by a strike switch
    GIM_BONUS_FADING = 0,
    GIM_BONUS_SHOWN = 1,
    GIM_BONUS_SOUND = 39,
    GIM_BONUS_TINT = 105,  // added to the picture at the start of a fade-in
};

void gim_bonus_sprite_create(Task* task);
// Ties a reward to the switch that made it.
void gim_bonus_sprite_set_switch(Task* sprite, Task* strike_switch);
bool gim_bonus_sprite_update(Task* task);
void gim_bonus_sprite_post_update(Task* task);
bool gim_bonus_sprite_touch(Task* task);
void gim_bonus_sprite_draw(Task* task);
