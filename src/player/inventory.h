// Inventory: the item counts of the running game.
#pragma once
#include <cstdint>

enum : int { INV_ITEM_COUNT = 255 };

// The 255 signed 16-bit item counts, from the main heap with the other per-game
// buffers (null before).
extern int16_t* inv_counts;

// Start-up state (the counts forgotten, not freed), for tests.
void inventory_reset();

// PENDING: the equipment table is not built yet.
void inv_reset_equipment();
