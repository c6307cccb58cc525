/*
 * Aims at a box already registered in the creature body list rather than working out a position
 * from the animation. The blow therefore depends on the guardian's own registration having run
 * earlier in the frame. The body is reached through the arena task and tells which boxes are its
 * proxies.
 */
#include "support/guardian5_blows.h"

#include "core/task.h"
#include "guardians/guardian5/guardian5.h"
#include "guardians/guardians.h"
#include "support/scripted_weapon.h"
#include "world/bossroom_state.h"
#include "world/hitbox.h"
#include "world/player_record.h"

namespace {
const Task* running_body()
{
    const Task* a = bossroom_guardian_ref().get();
    if (!a || a->create_fn != guardian5_create)
        return nullptr;
    const Task* b = static_cast<const Task*>(a->ptrs[GUARDIAN5_ARENA_PTR_BODY]);
    // The slot is a plain pointer, so the record must be active and still made by the body's
    // creator.
    return b && b->active && b->create_fn == guardian5_body_create ? b : nullptr;
}
}  // namespace

bool guardian5_rider_blow(int32_t damage)
{
    const Task* b = running_body();
    if (!player_task || !b)
        return false;
    const HitBox* target = nullptr;
    // The first box in list order that belongs to a rider or to one of the body's proxies ends the
    // search.
    for (int i = 0; i < hitbox_counts[HITBOX_CREATURE_BODY] && !target; i++) {
        const HitBox& h = hitbox_arrays[HITBOX_CREATURE_BODY][i];
        if (!h.owner)
            continue;
        if (h.owner->create_fn == guardian5_rider_create) {
            target = &h;
            break;
        }
        for (int k = 0; k < GUARDIAN5_PROXIES && !target; k++)
            if (h.owner == b->ptrs[guardian5_proxy_slot[k]])
                target = &h;
    }
    if (!target)
        return false;
    // The middle of the target is used: a box at x 100, 40 wide, gives 120, and the attack covers
    // 115 to 125.
    const float x = target->x + target->width / 2.0f, y = target->y + target->height / 2.0f;
    return scripted_blow(damage, x - 5.0f, y - 5.0f, 10.0f, 10.0f);
}
