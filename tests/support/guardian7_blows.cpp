/*
 * Registers a scripted attack centred on the running guardian 7's core on the screen, or reports
 * false when the guardian, its crown count or the core part rules that out.
 */
#include "support/guardian7_blows.h"

#include "core/task.h"
#include "guardians/guardian7/guardian7.h"
#include "render/anim.h"
#include "render/view.h"
#include "support/scripted_weapon.h"
#include "world/bossroom_state.h"
#include "world/player_record.h"
#include "world/room.h"

bool guardian7_core_blow(int32_t damage)
{
    Task* g = bossroom_guardian_ref().get();
    if (!player_task || !g || g->update_fn != guardian7_update || g->post_update_fn == nullptr ||
        g->work[GUARDIAN7_WORK_CROWN] < 1)
        return false;
    const AnimInstance* m = static_cast<AnimInstance*>(g->ptrs[GUARDIAN7_PTR_MODEL]);
    const AnimPartState* core = m ? m->parts_by_id[GUARDIAN7_PART_CORE] : nullptr;
    if (!core)
        return false;
    float sx, sy;
    room_get_scroll(g->view, &sx, &sy);
    // The part lies relative to its task, and subtracting the scroll gives screen pixels.
    const float x = g->x + core->x - sx, y = g->y + core->y - sy;
    return scripted_blow(damage, x - 5.0f, y - 5.0f, 10.0f, 10.0f);
}
