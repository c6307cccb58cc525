// The state of a guardian room's fight: the guardian map whose cells stand in for
// the room's, the curtain's undrawn columns, the arena drift, the fight's slot,
// guardian, exits and banner, and the words the guardians share. The world's
// collision cells and tile layers read it and its reset clears it; the guardian
// rooms' controller (guardians/bossroom.h) and the guardians write it.
// Game thread only.
#pragma once
#include <cstdint>

#include "core/task_ref.h"

struct FieldMap;
struct PlacementFlagOp;
struct Task;

// The guardian map of the current fight, set by the guardian-room entry; null
// when none, and when the slot has no map with a room to show (slots 9 to 14).
// Its room 0 is one screen, and while flag word 1 bit 0x400 is set its collision
// cells stand in for the room's. Without it the room keeps its own cells and its
// tile layers: the curtain hides nothing and does not end them.
extern FieldMap* boss_map;

// While the curtain is active, the room's tile layers leave screen columns
// first..last undrawn and the guardian map's layers draw only them.
extern uint8_t bossroom_curtain_active;
extern uint8_t bossroom_curtain_first;
extern uint8_t bossroom_curtain_last;

// The displacement per frame that a guardian arena gives the objects standing in
// it; 0 outside such arenas.
struct ArenaDrift {
    float x, y;
};
extern ArenaDrift arena_drift;

extern Task* bossroom_curtain_parent;

// The point about which guardian 3's corridor rows are scaled (screen pixels).
struct CorridorPoint {
    float x, y;
};
extern CorridorPoint corridor_vanishing_point;

// Controller slot of the current fight, -1 when none. Its picture ("b00.png"
// onward) is the field texture while the fight lasts.
extern int32_t bossroom_slot;
// The task the controller created for the current fight and its serial; null
// before the controller has made one, when it made none, and after the exit.
// Read it checked, through bossroom_guardian_ref(): bossroom_exit decides the
// outcome by its life.
extern Task* bossroom_guardian;
extern uint32_t bossroom_guardian_serial;
TaskRef bossroom_guardian_ref();
extern int32_t bossroom_exit_table[8];
// The entering gate's flag actions, the first two already applied by the gate.
extern PlacementFlagOp* bossroom_gate_actions;
extern int32_t bossroom_gate_action_count;
// The gate's position on screen (y 8 higher), for the guardians.
extern float bossroom_entry_x, bossroom_entry_y;
extern Task* bossroom_banner;
extern uint32_t bossroom_banner_serial;

// Cleared when a guardian room is entered.
extern int32_t guardian_state_words[3];
// 1 while a guardian created by the controller fights.
extern uint8_t guardian_active;
extern int32_t guardian_counter;

// Start-up state, for tests.
void bossroom_reset();
// Loads the current fight's guardian picture into the field texture; nothing
// outside a fight. Entry, and the reload after a device change.
void bossroom_load_picture();
// Start-up state of the guardians' words, for tests.
void guardians_reset();
