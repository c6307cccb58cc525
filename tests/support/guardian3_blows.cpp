/*
 * Goes from the ride task to its body, and from the body's figure to the weak part's place on the
 * screen. A blow is registered only while that lookup succeeds, so the conditions for being hit
 * are kept in one place.
 */
#include "support/guardian3_blows.h"

#include "core/task.h"
#include "core/task_ref.h"
#include "guardians/guardian3/guardian3.h"
#include "guardians/guardian_steps.h"
#include "render/anim.h"
#include "support/scripted_weapon.h"
#include "world/bossroom_state.h"
#include "world/player_record.h"
#include "world/room.h"
#include "world/world.h"

bool guardian3_weak_point_at(float& x, float& y)
{
    const Task* ride = bossroom_guardian_ref().get();
    if (!ride || ride->update_fn != guardian3_update)
        return false;
    // The pointer and its stored serial are used together to find the body. The depth window is
    // open at both ends: a depth equal to either limit gives no point.
    const Task* body = TaskRef(ride->ptrs[GUARDIAN3_PTR_BODY], ride->work[GUARDIAN3_WORK_BODY_SERIAL]).get();
    // Work 2 is the under-water flag, work 7 and 8 the depth window.
    if (!body || !body->post_update_fn || body->work[2] ||
        !(body->depth > body->work[7] && body->depth < body->work[8]))
        return false;
    float sx, sy;
    room_get_scroll(view_index, &sx, &sy);
    const GuardianPartPose weak = guardian_part_pose(static_cast<const AnimInstance*>(body->ptrs[1]), 22);
    // The constants take off the figure's origin: body x 400, scroll 100 and part x 180 give 400 -
    // 100 - 170 + 180 = 310.
    x = body->x - sx - 170.0f + weak.x;
    y = body->y - sy - 190.0f + weak.y + 5.0f;
    return true;
}

bool guardian3_weak_point_blow(int32_t damage)
{
    float x, y;
    if (!player_task || !guardian3_weak_point_at(x, y))
        return false;
    return scripted_blow(damage, x - 5.0f, y - 5.0f, 10.0f, 10.0f);
}
