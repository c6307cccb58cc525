/*
 * Recognises the current guardian by its update function and passes scripted_blow a box placed to
 * suit that body.
 */
#include "support/creature_guardian_blows.h"

#include "core/task.h"
#include "creatures/ceiling_flyer.h"
#include "creatures/great_blob.h"
#include "support/scripted_weapon.h"
#include "world/bossroom_state.h"
#include "world/player_record.h"
#include "world/room.h"

bool creature_guardian_blow(int32_t damage)
{
    Task* g = bossroom_guardian_ref().get();
    // A guardian lacking either handler counts as taking no blows.
    if (!player_task || !g || !g->after_hit_fn || !g->post_update_fn)
        return false;
    float sx, sy;
    room_get_scroll(g->view, &sx, &sy);
    // World position less the view's scroll.
    const float x = g->x - sx, y = g->y - sy;
    if (g->update_fn == creature144_update) {
        // Over the middle of its body, from its bottom centre.
        return scripted_blow(damage, x - 20.0f, y - 30.0f, 40.0f, 20.0f);
    }
    if (g->update_fn == creature2_update) {
        // With x = 300, the box starts at 310.
        return scripted_blow(damage, x + 10.0f, y + 10.0f, 20.0f, 20.0f);
    }
    return false;
}
