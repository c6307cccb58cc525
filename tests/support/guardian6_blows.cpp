#include "support/guardian6_blows.h"

#include "core/task.h"
#include "guardians/guardian6/guardian6.h"
#include "guardians/guardian_steps.h"
#include "world/bossroom_state.h"
#include "world/hitbox.h"
#include "world/player_record.h"
#include "world/room.h"
#include "world/world.h"

namespace {
constexpr int32_t MAIN_WEAPON = 0x1;  // the attribute of the main weapon's boxes
}  // namespace

bool guardian6_weak_point_at(float& x, float& y)
{
    const Task* g = bossroom_guardian_ref().get();
    if (!g || g->update_fn != guardian6_update || !g->after_hit_fn ||
        g->work[GUARDIAN6_WORK_FORM] != GUARDIAN6_FORM_FIRST || g->state < GUARDIAN6_IDLE)
        return false;
    float sx, sy;
    room_get_scroll(view_index, &sx, &sy);
    const GuardianPartPose p =
        guardian_part_pose(static_cast<const AnimInstance*>(g->ptrs[GUARDIAN6_PTR_FIRST]), GUARDIAN6_PART_WEAK);
    // The box is (-20, -30) 39 x 59 about the part.
    x = g->x - sx + p.x;
    y = g->y - sy + p.y;
    return true;
}

bool guardian6_weak_point_blow(int32_t damage)
{
    float x, y;
    if (!player_task || !guardian6_weak_point_at(x, y))
        return false;
    hitbox_register(HITBOX_PLAYER_ATTACK, damage, x - 5.0f, y - 5.0f, 10.0f, 10.0f, player_task, hitbox_next_id(),
                    MAIN_WEAPON, 0);
    return true;
}
