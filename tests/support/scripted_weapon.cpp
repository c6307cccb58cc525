#include "support/scripted_weapon.h"

#include "core/task.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/player_record.h"

namespace {

enum : int { W_HELD = 0 };
// As the swing's attack object: held while scrolls, menus and windows hold play.
constexpr uint32_t WEAPON_PAUSE_MASK = TASK_PAUSE_TRANSITION;

// A frame that brought no box ends it; what it struck it does not need to know.
bool weapon_after_hit(Task* t)
{
    if (!t->work[W_HELD])
        return false;
    t->work[W_HELD] = 0;
    return true;
}

void weapon_create(Task* t)
{
    t->work[W_HELD] = 0;
    t->update_fn = obj_callback_true;
    t->after_hit_fn = weapon_after_hit;
    t->destroy_fn = obj_nop_callback;
    t->pause_mask = WEAPON_PAUSE_MASK;
}

}  // namespace

Task* scripted_weapon()
{
    if (!player_task)
        return nullptr;
    // Found afresh each time: a pool made anew (another test's) holds none.
    for (int i = 0; i < task_capacity; i++)
        if (task_pool[i].active && task_pool[i].create_fn == weapon_create)
            return &task_pool[i];
    Task* t = task_create(player_task->list, weapon_create);
    // A full pool: no weapon to hold the blow; the next blow asks again.
    return t && !task_is_inert(t) ? t : nullptr;
}

bool scripted_blow_with_id(int32_t attack_id, int32_t damage, float x, float y, float width, float height)
{
    Task* w = scripted_weapon();
    if (!w)
        return false;
    w->work[W_HELD] = 1;
    hitbox_register(HITBOX_PLAYER_ATTACK, damage, x, y, width, height, w, attack_id, SCRIPTED_MAIN_WEAPON, 0);
    return true;
}

bool scripted_blow(int32_t damage, float x, float y, float width, float height)
{
    return scripted_weapon() && scripted_blow_with_id(hitbox_next_id(), damage, x, y, width, height);
}
