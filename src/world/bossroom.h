// Guardian rooms: the guardian map fought on and the curtain that opens over it.
#pragma once
#include <cstdint>

struct FieldMap;

// The guardian map of the current fight, set by the guardian-room entry; null
// when none. Its room 0 is one screen, and while flag word 1 bit 0x400 is set its
// collision cells stand in for the room's.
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

struct Task;

// Creation callback of the item-conversion task that turns one item 114 into
// six of item 116.
void world_item_use_create(Task* task);
