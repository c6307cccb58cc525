/*
 * Follows the guardian from its arena task to its body, and from there through three linked
 * animations to the mouth. The blow is built on the position lookup, which in turn is built on the
 * body lookup, so a failure at any stage ends with nothing registered.
 */
#include "support/guardian2_blows.h"

#include "core/task.h"
#include "core/task_ref.h"
#include "guardians/guardian2/guardian2.h"
#include "guardians/guardian_steps.h"
#include "render/anim.h"
#include "support/scripted_weapon.h"
#include "world/bossroom_state.h"
#include "world/player_record.h"
#include "world/room.h"
#include "world/world.h"

namespace {

const AnimInstance* model(const Task* t, int n)
{
    return static_cast<const AnimInstance*>(t->ptrs[n]);
}

}  // namespace

const Task* guardian2_running_body()
{
    const Task* arena = bossroom_guardian_ref().get();
    if (!arena || arena->update_fn != guardian2_arena_update)
        return nullptr;
    // The arena keeps the body as a pointer with a serial, and both go into the reference; the
    // update function is then compared so that another kind of task is not taken for the body.
    const Task* body = TaskRef(arena->ptrs[GUARDIAN2_PTR_BODY], arena->work[GUARDIAN2_WORK_BODY_SERIAL]).get();
    return body && body->update_fn == guardian2_update ? body : nullptr;
}

bool guardian2_mouth_at(float& x, float& y)
{
    const Task* body = guardian2_running_body();
    // States are compared by order: those before GUARDIAN2_RETURN give no mouth, nor does a body
    // whose after-hit function is cleared.
    if (!body || body->state < GUARDIAN2_RETURN || !body->after_hit_fn)
        return false;
    // Not null here, because a body is found only through this same arena.
    const Task* arena = bossroom_guardian_ref().get();
    float sx, sy;
    room_get_scroll(view_index, &sx, &sy);
    // The body hangs on leg part 0, the head on body part 16, the mouth is head part 1.
    const GuardianPartPose root = guardian_part_pose(model(body, GUARDIAN2_BODY_PTR_LEGS), 0);
    const GuardianPartPose neck = guardian_part_pose(model(body, GUARDIAN2_BODY_PTR_BODY), 16);
    const GuardianPartPose mouth = guardian_part_pose(model(body, GUARDIAN2_BODY_PTR_HEAD), 1);
    // Each part's pose is added less the origin of the figure it belongs to. With body x 300,
    // scroll 0, root 170, neck 160 and mouth 5 the sum is 300; y also takes in the arena's
    // floating offset.
    x = body->x - sx + root.x - 170.0f + neck.x - 160.0f + mouth.x - 5.0f;
    y = body->y - sy + 80.0f + arena->floats[GUARDIAN2_FLOAT_OFFSET] + root.y - 150.0f + neck.y - 160.0f + mouth.y +
        14.5f;
    return true;
}

bool guardian2_mouth_blow(int32_t damage)
{
    float x, y;
    if (!player_task || !guardian2_mouth_at(x, y))
        return false;
    return scripted_blow(damage, x - 5.0f, y - 5.0f, 10.0f, 10.0f);
}
