// The strike switch (object type 44): a 40 x 40 target of the item animation set
// that arms itself while action 1 of its placement holds, glows while armed, and,
// struck by the player, plays a short animation and gives its reward: an item
// drop of kind p0 1..10 (value p1; no drop when p1 <= 0) followed by action 3, or
// a bonus sprite of item p0 - 11 (p0 >= 11) that applies action 3 itself when it
// is collected; then action 2. Action 0 marks the switch done (it completes
// without reward, applying actions 2 and 3, when action 0 comes to hold first).
// Its actions are numbered from 0; with fewer than two it never arms. p2 picks the
// second picture variant; p3 above 0 gives it a shock field that shields it
// unless the player's use-item is item 73 and that strikes back at a weapon,
// with damage p5 (p4 = 0) or p5 percent of the player's full life.
//
// Task slots, switch: state 0 idle, 1 armed, 2 struck (rewarding), 3 completing
// without reward, 4 done; anim_seq the cell; floats[0] the first variant's
// vertical draw offset; work[0] animation count, [1] glow falling, [2] glow
// alpha, [3] glow cell, [5] shielded, [6] the shock field's serial; ptrs[0] the
// shock field.
// Shock field: state 0 live, 1 fading; work[0] ring alpha, [1] flash alpha,
// [2] the switch's serial, [3] the shock damage; floats[0] ring angle; ptrs[0]
// the switch. Game thread only.
#pragma once
#include <cstdint>

#include "core/task.h"

enum : int32_t {
    GIM_STRIKE_IDLE = 0,
    GIM_STRIKE_ARMED = 1,
    GIM_STRIKE_STRUCK = 2,
    GIM_STRIKE_COMPLETING = 3,
    GIM_STRIKE_DONE = 4,
    GIM_STRIKE_SET = 25,            // the item animation set
    GIM_STRIKE_ARM_SOUND = 116,
    GIM_STRIKE_HIT_SOUND = 117,
    GIM_STRIKE_ARMED_GLOW = 160,
    GIM_STRIKE_FIRST_GLOW_CELL = 38,
    GIM_STRIKE_STRUCK_GLOW_CELL = 69,
    GIM_STRIKE_LATE_GLOW_CELL = 70,
    GIM_STRIKE_SHIELD_ITEM = 73,    // the use-item that lets the player strike a shielded switch
    GIM_SHOCK_SOUND = 7,
    GIM_SHOCK_FLASH_BOX_ABOVE = 30, // the damage box stays while the flash alpha is above this
};

void gim_strike_switch_create(Task* task);
bool gim_strike_switch_update(Task* task);
void gim_strike_switch_post_update(Task* task);
bool gim_strike_switch_hit(Task* task);
void gim_strike_switch_draw(Task* task);

// The shock field: ints p4, p5; its switch keeps it and ties it to itself.
void gim_shock_field_create(Task* task);
bool gim_shock_field_update(Task* task);
void gim_shock_field_post_update(Task* task);
bool gim_shock_field_hit(Task* task);
void gim_shock_field_draw(Task* task);
