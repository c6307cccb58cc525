/*
 * Finds where a guardian's vulnerable part is drawn in this frame and lays a small attack box over
 * it. Each path starts from the boss room's guardian reference, checks which guardian it holds by
 * its update function, and reads the part's place from its animation before taking off the room's
 * scroll.
 */
#include "support/guardian0_blows.h"

#include "core/task.h"
#include "guardians/guardian0/guardian0.h"
#include "guardians/guardian1/guardian1.h"
#include "render/anim.h"
#include "support/scripted_weapon.h"
#include "world/bossroom_state.h"
#include "world/player_record.h"
#include "world/room.h"
#include "world/world.h"

bool guardian0_weak_point_at(int side_index, float& x, float& y)
{
    // The update function is compared before the pointer slots are read, since what a slot holds
    // depends on the kind of task.
    Task* g = bossroom_guardian_ref().get();
    if (!g || !g->active || g->update_fn != guardian0_update)
        return false;
    // Any non-zero index means the right side, so the slot read is the left one or the one after
    // it.
    Task* side = static_cast<Task*>(g->ptrs[GUARDIAN0_PTR_LEFT + (side_index ? 1 : 0)]);
    if (!side || !side->active)
        return false;
    const AnimInstance* figure = static_cast<AnimInstance*>(side->ptrs[GUARDIAN0_SIDE_PTR_FIGURE]);
    const AnimPartState* weak = figure ? figure->parts_by_id[GUARDIAN0_SIDE_PART_WEAK] : nullptr;
    if (!weak)
        return false;
    float sx, sy;
    room_get_scroll(view_index, &sx, &sy);
    x = side->x + side->floats[GUARDIAN0_SIDE_FLOAT_OFFSET] + weak->x - sx;
    y = side->y + weak->y - sy;
    return true;
}

bool guardian0_weak_point_blow(int side_index, int32_t damage)
{
    float x, y;
    if (!player_task || !guardian0_weak_point_at(side_index, x, y))
        return false;
    // The box is centred on the point: for (100, 80) it spans x 95 to 105 and y 75 to 85.
    return scripted_blow(damage, x - 5.0f, y - 5.0f, 10.0f, 10.0f);
}

bool guardian1_weak_point_blow(int32_t damage)
{
    Task* g = bossroom_guardian_ref().get();
    if (!player_task || !g || !g->active || g->update_fn != guardian1_update)
        return false;
    const AnimInstance* body = static_cast<AnimInstance*>(g->ptrs[GUARDIAN1_PTR_MODEL]);
    const AnimPartState* core = body ? body->parts_by_id[GUARDIAN1_PART_CORE] : nullptr;
    // The cell's size is used below, so a core with no pose or no cell yields no blow.
    if (!core || !core->pose || !core->pose->cell)
        return false;
    float sx, sy;
    room_get_scroll(view_index, &sx, &sy);
    // Half the cell is taken off to reach its top left corner, then 8 across and 30 down: a 40 x
    // 80 cell gives -12 and -10 from the part's position.
    const float x = g->x + core->x - core->pose->cell->width / 2.0f + 8.0f - sx;
    const float y = g->y + core->y - core->pose->cell->height / 2.0f + 30.0f - sy;
    return scripted_blow(damage, x - 5.0f, y - 5.0f, 10.0f, 10.0f);
}
