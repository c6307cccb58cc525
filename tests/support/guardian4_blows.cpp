/*
 * Picks what a scripted fight should strike from the body's state: the tentacles while it settles,
 * the eye afterwards. Both the body and the tentacles are found by scanning the task pool for
 * their create functions, and their drawn parts are turned into screen positions with the scroll
 * of the task's own view.
 */
#include "support/guardian4_blows.h"

#include "core/task.h"
#include "core/task_ref.h"
#include "guardians/guardian4/guardian4.h"
#include "guardians/guardian_steps.h"
#include "render/anim.h"
#include "support/scripted_weapon.h"
#include "world/player_record.h"
#include "world/room.h"

Task* guardian4_running_body()
{
    // Inactive records are skipped, as they can still carry the create function of an earlier
    // task; the first match is returned.
    for (int i = 0; i < task_capacity; i++)
        if (task_pool[i].active && task_pool[i].create_fn == guardian4_body_create)
            return &task_pool[i];
    return nullptr;
}

bool guardian4_eye_at(float& x, float& y)
{
    // Both functions must still be set; a body that has lost either one gives no eye.
    const Task* body = guardian4_running_body();
    if (!body || !body->after_hit_fn || !body->post_update_fn)
        return false;
    float sx, sy;
    room_get_scroll(body->view, &sx, &sy);
    const GuardianPartPose p =
        guardian_part_pose(static_cast<const AnimInstance*>(body->ptrs[GUARDIAN4_PTR_REAR]), 0);
    x = body->x - sx + p.x - 0.5f;
    // The reach is subtracted, so a larger one moves the point up the screen: a reach of 30 puts
    // it 30 pixels higher than a reach of 0.
    y = body->y - sy + p.y - body->floats[GUARDIAN4_FLOAT_REACH] + 19.5f;
    return true;
}

bool guardian4_eye_blow(int32_t damage)
{
    float x, y;
    if (!player_task || !guardian4_eye_at(x, y))
        return false;
    return scripted_blow(damage, x - 5.0f, y - 5.0f, 10.0f, 10.0f);
}

bool guardian4_fight_blow(int32_t damage)
{
    const Task* body = guardian4_running_body();
    if (!body || !player_task)
        return false;
    if (body->state != GUARDIAN4_SETTLING)
        return guardian4_eye_blow(damage);
    bool struck = false;
    float mx, my;
    int at = -1;
    // Each search resumes one past the last find: with tentacles at 3 and 7 it starts from 0, 4
    // and 8, and the last returns null.
    while (const Task* t = guardian4_next_tentacle_out(at + 1, &at, mx, my)) {
        const GuardianPartPose p = guardian_part_pose(static_cast<const AnimInstance*>(t->ptrs[1]), 4);
        const float x = mx + p.x, y = my + p.y;
        // The blow stands left of the || so that it is still made once an earlier one has struck.
        struck = scripted_blow(damage, x - 2.0f, y - 2.0f, 4.0f, 4.0f) || struck;
    }
    return struck;
}

bool guardian4_tentacle_out(const Task& t)
{
    // Waving (0) or growing out (2): the segments take blows.
    return t.active && t.create_fn == guardian4_tentacle_create && (t.state == 0 || t.state == 2);
}

const Task* guardian4_next_tentacle_out(int from, int* at, float& x, float& y)
{
    // The index and position are written only when a tentacle is found; otherwise the caller's
    // values stay as they were.
    for (int i = from; i < task_capacity; i++) {
        const Task* t = &task_pool[i];
        if (!guardian4_tentacle_out(*t))
            continue;
        float sx, sy;
        room_get_scroll(t->view, &sx, &sy);
        x = t->x - sx + t->floats[0] - 40.0f;
        y = t->y - sy + t->floats[1] - 24.0f;
        *at = i;
        return t;
    }
    return nullptr;
}
