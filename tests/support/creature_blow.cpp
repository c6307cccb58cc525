/*
 * Deals a requested blow from a task of its own. creature_blow_next_frame sets a file-wide flag,
 * which the task's post-update clears as it registers the hitbox, so one request gives one blow.
 */
#include "support/creature_blow.h"

#include <cstdint>

#include "core/task.h"
#include "world/hitbox.h"
#include "world/player_record.h"

namespace {

constexpr int32_t BLOW_DAMAGE = 2;
constexpr int32_t BLOW_HURT_FLASH = 0x2;  // the attribute that makes the flash
constexpr int16_t BLOWER_LIST = 20;
bool blow_due = false, blow_from_east = false;

void blower_post_update(Task* t)
{
    // Without a player the request stays pending.
    if (!blow_due || !player_task)
        return;
    blow_due = false;
    // With the player at x = 100, this gives 124 from the east and 96 from the west.
    const float x = player_task->x + (blow_from_east ? 24.0f : -4.0f);
    hitbox_register(HITBOX_CREATURE_ATTACK, BLOW_DAMAGE, x, player_task->y + 16.0f, 20.0f, 20.0f, t, 0, BLOW_HURT_FLASH, 0);
}

bool blower_update(Task*)
{
    return true;
}

void blower_create(Task* t)
{
    t->update_fn = blower_update;
    t->post_update_fn = blower_post_update;
}

}  // namespace

bool creature_blow_start()
{
    blow_due = false;
    return task_create(BLOWER_LIST, blower_create) != nullptr;
}

void creature_blow_next_frame(bool from_east)
{
    blow_from_east = from_east;
    blow_due = true;
}
