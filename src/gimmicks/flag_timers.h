// The map's invisible timers and switches: objects that draw nothing and have no
// boxes, and only watch time, their placement conditions or a world mode bit to
// write game flags, flag-word bits or the music.
//
//   13  flag timer: applies its actions one after another, one every p0 * 60 + p1 + 1
//       frames, for ever (at most the first 16; without actions it does nothing)
//   11  timed trigger: applies all its actions once its conditions have held for
//       p0 * 60 + p1 frames; armed again once they fail
//   203 condition bit: flag word 4 bit 0x400 set while its conditions hold
//   183 flag switch: p0 = 0 holds flag word 1 bit 0x100000 set while its conditions
//       hold; any other p0 clears the bit once and goes
//   194 state wait: waits for world mode bit p0, then goes, spending its placement
//   --  screen-state holder (made by the item-use effect): holds world mode bit
//       int 0 set while the player stays on one screen
//   193 music switch: switches to track p0 (negative: stops) over p1 frames when its
//       conditions come to hold, raising flag word 4 bit 0x40000 until its own
//       after-hit of that frame
//
// Task slots:
//   13   work[0] frame count, [1] period p0 * 60 + p1, [2] next action, [3] actions
//        kept; ptrs[0..15] the actions
//   11   work[0] count, [1] duration; state 0 armed, 1 fired
//   203  state 0 holding (bit set), 1 released
//   183  state 0 holding, 1 released, 2 clearing once
//   holder work[0] set when this holder set the bit, [1..3] field, room and screen
//   193  state 0 waiting, 1 switched, 2 re-arming; work[0] the pulse is up
// Game thread only.
#pragma once
#include <cstdint>

#include "core/task.h"

// Flag-word bits these objects write, as bits of their word.
enum : uint32_t {
    GIM_FW1_FLAG_SWITCH = 0x100000,    // word 1: held by the flag switch (type 183)
    GIM_FW4_CONDITION_BIT = 0x400,     // word 4: held by the condition bit (type 203)
    GIM_FW4_MUSIC_SWITCHED = 0x40000,  // word 4: a music switch switched in this frame
};

enum : int {
    GIM_FLAG_TIMER_MAX_ACTIONS = 16,  // the pointer slots of a task
};

// ---- type 13 ----
void gim_flag_timer_create(Task* task);
bool gim_flag_timer_update(Task* task);

// ---- type 11 ----
void gim_timed_trigger_create(Task* task);
bool gim_timed_trigger_update(Task* task);

// ---- type 203 ----
void gim_condition_bit_create(Task* task);
bool gim_condition_bit_update(Task* task);
void gim_condition_bit_destroy(Task* task);

// ---- type 183 ----
void gim_flag_switch_create(Task* task);
bool gim_flag_switch_update(Task* task);

// ---- type 194 ----
void gim_state_wait_create(Task* task);
bool gim_state_wait_update(Task* task);

// ---- screen-state holder ----
void gim_screen_state_create(Task* task);
bool gim_screen_state_update(Task* task);
void gim_screen_state_destroy(Task* task);

// ---- type 193 ----
void gim_music_switch_create(Task* task);
bool gim_music_switch_update(Task* task);
bool gim_music_switch_hit(Task* task);
void gim_music_switch_destroy(Task* task);
