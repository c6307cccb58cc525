#include "player/inventory.h"

int16_t* inv_counts = nullptr;
uint8_t* equipment_table = nullptr;

void inventory_reset()
{
    inv_counts = nullptr;
    equipment_table = nullptr;
}

// PENDING: apply delta to the count of id with the per-item rules (menu slots,
// weapon choice, caps, upgrades), announce gains with pop-ups when notify is set,
// and return the new count. Until then nothing is counted and every count reads 0.
int32_t inv_add(int32_t, int32_t, int32_t)
{
    return 0;
}

// PENDING: write the reset column of the equipment table (menu slots and current
// selections). Until then the table stays as world_init_data zeroed it.
void inv_reset_equipment() {}
