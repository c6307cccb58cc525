// The equip list: up to 20 equipped items 85 to 104 in the order they were put
// on, their weights within a capacity, and the two combination flags that other
// code tests. Game thread only.
#pragma once
#include <cstdint>

// The list and the flags are the player's record (world/player_record.h).
#include "world/player_record.h"

enum : int {
    EQUIP_CAPACITY = 1000,
    EQUIP_CAPACITY_RAISED = 2000,  // while item 76 is owned
    EQUIP_FLAG_PAIR = 840,         // 1 while both of items 102 and 103 are equipped
    EQUIP_FLAG_ITEM92 = 233,       // item 92 owned and/or equipped: 1 or 2
};

// The weight of each item 85..104, read at new game from text 5.
extern uint16_t equip_weight[EQUIP_ITEM_COUNT];
extern int32_t equip_weight_total;

// True when added; false with nothing changed when it is equipped already, is no
// equippable item, or the list is full (the flags are recounted then).
bool inv_equip(int32_t item);
// True when removed; false when it was not equipped. Item 93 always clears the
// use-item effect choice.
bool inv_unequip(int32_t item);
// Whether the item's weight fits beside the equipped ones (it may be equipped already).
bool inv_equip_fits(int32_t item);
// Recomputes game flags 840 and 233.
void inv_equip_recount();
// A new game: the list and the flags empty, the total 0, the weights read again.
void equip_new_game();

// Start-up state, for tests.
void equip_reset();
