#include "support/creature_blow.h"

#include "core/task.h"
#include "world/hitbox.h"
#include "world/player_record.h"

namespace {

bool blow_due = false, blow_from_east = false;

void blower_post_update(Task* t)
{
    if (!blow_due || !player_task)
        return;
    blow_due = false;
    const float x = player_task->x + (blow_from_east ? 24.0f : -4.0f);
    hitbox_register(HITBOX_CREATURE_ATTACK, 2, x, player_task->y + 16.0f, 20.0f, 20.0f, t, 0, 0x2, 0);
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
    return task_create(20, blower_create) != nullptr;
}

void creature_blow_next_frame(bool from_east)
{
    blow_from_east = from_east;
    blow_due = true;
}
