#include "world/bossroom.h"

#include "core/task.h"

FieldMap* boss_map = nullptr;
uint8_t bossroom_curtain_active = 0;
uint8_t bossroom_curtain_first = 0;
uint8_t bossroom_curtain_last = 0;
ArenaDrift arena_drift = {};

// PENDING: set flag word 1 bit 0x200000, play sound 140, and on the tenth update
// take one item 114 and give six of item 116; the destroy callback clears the
// bit. Until then nothing is converted and the task ends in its first update.
void world_item_use_create(Task* task)
{
    task->update_fn = [](Task*) { return false; };
}
