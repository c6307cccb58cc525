/*
 * Defines the player's shared globals, null or zero except maximum life, and reads life off the
 * task, so no task also reads as 0.
 */
#include "world/player_record.h"

#include "core/task.h"

PlayerState player_state = {};
Task* player_task = nullptr;
Task* player_ref = nullptr;
uint8_t player_ref_valid = 0;
int32_t player_max_life = 1;
int32_t player_exp = 0;
int16_t* inv_counts = nullptr;
uint8_t* equipment_table = nullptr;
uint8_t equip_list[EQUIP_ITEM_COUNT] = {};
uint8_t equip_flags[EQUIP_ITEM_COUNT] = {};

int32_t player_life()
{
    if (!player_task || player_task->life < 1)
        return 0;
    return player_task->life;
}
