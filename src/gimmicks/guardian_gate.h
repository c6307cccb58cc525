// The gates into a guardian's room. Two families share one state machine:
//
//   201, 46  field gates: a ring animation the first time they are seen (action 1
//            is the seen mark, written at creation), then wait for item 19, glow and
//            wait to be struck by its probe; the strike spends one item 19, runs
//            the player's scripted action 15 and an opening beam, and a white fade
//            carries the player into guardian room p0 (action 2 applied on entering)
//   202, 192 entry gates: ready at once, invisible but for rising particles, struck
//            by an attack with bit 0x80; they lead into guardian room 8 (action 1
//            applied on entering)
//
// Failing conditions while waiting or ready fade a gate out over 51 frames and
// enter the room the same way. Each family shares a music byte (written by every
// creator: 0 for 201 and 202, 1 for 46 and 192): while it is set the gates switch
// to the gate music (track 7) and give the field's music back when they go.
//
// Task slots of a gate:
//   state     GIM_GATE_*; anim_seq the animation cell
//   work[0]   frame timer; [1] pulse phase (0 dimming, 1 brightening, 2 fading
//             away; a toggle while opening); [2] particle clock, then the opening
//             glow alpha; [3] fade-away counter and core alpha, then the pulse
//             counter; [4] aura alpha; [5] beam alpha; [6] beam phase; [7] the
//             field's music; [8] the gate music is on; [9] an unlocked update ran;
//             [10] the gate's field (201, 46)
//   floats[0], [1] glow size; [2], [3] beam size
//   the sprite's corner alpha is the gate alpha
// Game thread only.
#pragma once
#include <cstdint>

#include "core/task.h"

enum : int32_t {
    GIM_GUARD_GATE_APPEARING = 0,
    GIM_GUARD_GATE_WAITING = 1,
    GIM_GUARD_GATE_READY = 2,
    GIM_GUARD_GATE_OPENING = 3,
    GIM_GUARD_GATE_ENTERING = 4,
    GIM_GUARD_GATE_FIRST_SIGHT = 100,
    GIM_GUARD_GATE_STRUCK = 255,
    GIM_GATE_ITEM = 19,             // the item a field gate waits for and spends
    GIM_GATE_MUSIC = 7,             // the gate music's track
    GIM_GATE_ENTRY_ROOM = 8,        // the guardian room of the entry gates
    GIM_GATE_WORK_MUSIC_ON = 8,
    GIM_GATE_WORK_FIELD_MUSIC = 7,
    GIM_GATE_PLAYER_ACTION = 15,
};

enum : uint32_t {
    GIM_GATE_PROBE_BIT = 0x10000,   // the attack of item 19's probe
    GIM_GATE_ENTRY_BIT = 0x80,      // the attack that opens an entry gate
    GIM_GATE_FW0_LOCKED = 0x1,      // word 0: the world's controls are locked
    GIM_GATE_FW2_ENTERING = 0x80000,  // word 2: set by an entry gate's strike
    GIM_GATE_FW1_ENTERING = 0x100100, // word 1: the same
};

// The families' music bytes.
extern uint8_t gate_music_variant;
extern uint8_t entry_gate_music_variant;
// A new game: both bytes clear.
void gim_gate_new_game();

void gim_field_gate_create(Task* task);
void gim_field_gate_b_create(Task* task);
bool gim_field_gate_update(Task* task);
void gim_field_gate_post_update(Task* task);
bool gim_field_gate_hit(Task* task);
void gim_field_gate_draw(Task* task);
void gim_field_gate_destroy(Task* task);

void gim_field_entry_gate_create(Task* task);
void gim_field_entry_gate_b_create(Task* task);
bool gim_field_entry_gate_update(Task* task);
void gim_field_entry_gate_post_update(Task* task);
bool gim_field_entry_gate_hit(Task* task);
void gim_field_entry_gate_destroy(Task* task);

// Particles. Ints: kind (0 rising, 1 fading spark, 2 spark), layer, look, sway
// (kind 0) or speed, lifetime, direction (kind 0 only); the entry gates' add the
// draw depth. Sparks take their heading in radians as float 0.
void gim_gate_particle_create(Task* task);
bool gim_gate_particle_update(Task* task);
bool gim_gate_spark_update(Task* task);
void gim_gate_particle_draw(Task* task);
void gim_gate_spark_draw(Task* task);
void gim_entry_gate_particle_create(Task* task);
bool gim_entry_gate_particle_update(Task* task);
void gim_entry_gate_particle_draw(Task* task);
void gim_entry_gate_spark_draw(Task* task);
