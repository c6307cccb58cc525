/*
 * Decides which of the guardian's two forms can be struck now and reads the weak part from that
 * form's figure. The blow is laid over the resulting point, and nothing is registered while
 * neither form is open.
 */
#include "support/guardian6_blows.h"

#include "core/task.h"
#include "guardians/guardian6/guardian6.h"
#include "guardians/guardian_steps.h"
#include "support/scripted_weapon.h"
#include "world/bossroom_state.h"
#include "world/player_record.h"
#include "world/room.h"
#include "world/world.h"

bool guardian6_weak_point_at(float& x, float& y)
{
    const Task* g = bossroom_guardian_ref().get();
    if (!g || g->update_fn != guardian6_update || !g->after_hit_fn || g->life < 1)
        return false;
    const int32_t form = g->work[GUARDIAN6_WORK_FORM];
    const bool first = form == GUARDIAN6_FORM_FIRST && g->state >= GUARDIAN6_IDLE;
    // The second form must also have a fourth colour component above 200 in its first corner; 200
    // itself is not enough.
    const bool second = form == GUARDIAN6_FORM_SECOND && g->state != GUARDIAN6_HOLD && g->sprite.corner_colours[0][3] > 200;
    if (!first && !second)
        return false;
    float sx, sy;
    room_get_scroll(view_index, &sx, &sy);
    const int ptr = first ? GUARDIAN6_PTR_FIRST : GUARDIAN6_PTR_BODY;
    const GuardianPartPose p = guardian_part_pose(static_cast<const AnimInstance*>(g->ptrs[ptr]), GUARDIAN6_PART_WEAK);
    // The first form's box is (-20, -30) 39 x 59 about its part, the second's
    // (-10, 0) 19 x 37 below it.
    x = g->x - sx + p.x;
    // The first form's box lies about its part, so nothing is added; the second's starts at the
    // part and is 37 high, so 18 reaches its middle, moved by the fall.
    y = g->y - sy + p.y + (first ? 0.0f : g->floats[GUARDIAN6_FLOAT_FALL_Y] + 18.0f);
    return true;
}

bool guardian6_weak_point_blow(int32_t damage)
{
    float x, y;
    if (!player_task || !guardian6_weak_point_at(x, y))
        return false;
    return scripted_blow(damage, x - 5.0f, y - 5.0f, 10.0f, 10.0f);
}
