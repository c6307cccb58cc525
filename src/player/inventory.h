// Inventory and item counts: the 255 item counts, changed only through inv_add,
// and the table of menu slots and current selections kept in step with them.
// Game thread only.
#pragma once
#include <cstdint>

enum : int {
    INV_ITEM_COUNT = 255,
    EQUIPMENT_TABLE_SIZE = 82,
    EQUIP_SLOT_USE_ITEM = 44,  // the selected use-item, 255 for none
};

// The 255 signed 16-bit item counts and the equipment table, from the main heap
// with the other per-game buffers (null until the world data is set up).
extern int16_t* inv_counts;
extern uint8_t* equipment_table;

// PENDING: the inventory is not built yet.
// Adds delta of item id with its per-item rules (pop-ups only when notify is
// set) and returns the new count.
int32_t inv_add(int32_t id, int32_t delta, int32_t notify);
// Writes the reset column of the equipment table.
void inv_reset_equipment();

// Start-up state (the counts and the table forgotten, not freed), for tests.
void inventory_reset();
