#include "player/inventory.h"

int16_t* inv_counts = nullptr;

void inventory_reset()
{
    inv_counts = nullptr;
}

// PENDING: write the reset column of the equipment table (menu slots and current
// selections). Until then there is no table to reset.
void inv_reset_equipment() {}
