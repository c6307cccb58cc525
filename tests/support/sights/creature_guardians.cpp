#include "support/fighter_sights.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/task.h"
#include "core/task_ref.h"
#include "creatures/ceiling_flyer.h"
#include "creatures/great_blob.h"
#include "guardians/guardian0/guardian0.h"
#include "guardians/guardian1/guardian1.h"
#include "guardians/guardian2/guardian2.h"
#include "guardians/guardian4/guardian4.h"
#include "guardians/guardian5/guardian5.h"
#include "guardians/guardian6/guardian6.h"
#include "guardians/guardian7/guardian7.h"
#include "guardians/guardian8/attacks.h"
#include "guardians/guardian8/guardian8.h"
#include "guardians/guardian8/guardian8_internal.h"
#include "guardians/guardian8/last_form.h"
#include "guardians/guardian8/third_form.h"
#include "guardians/guardian_steps.h"
#include "guardians/guardians.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "support/guardian2_blows.h"
#include "support/guardian3_blows.h"
#include "support/guardian4_blows.h"
#include "support/guardian8_blows.h"
#include "support/sights/task_sight.h"
#include "world/bossroom_state.h"
#include "world/room.h"

void sight_creature_guardian(const DrawnFrame&, FightSight& sight)
{
    sight.clear();
    const Task* g = bossroom_guardian_ref().get();
    if (!g || !g->active || !g->after_hit_fn || !g->post_update_fn)
        return;
    const auto [x, y] = on_screen(g);
    if (g->update_fn == creature144_update) {
        // Its oval, 200 x 80 at scale 1, stands on its bottom centre.
        const float w = g->floats[GREAT_BLOB_FLOAT_SCALE_X] * 200.0f, h = g->floats[GREAT_BLOB_FLOAT_SCALE_Y] * 80.0f;
        const SeenBox body{x - w / 2.0f, y - h, w, h};
        sight.targets.push_back(body);
        sight.bodies.push_back(body);
    } else if (g->update_fn == creature2_update) {
        sight.targets.push_back({x, y, 40.0f, 40.0f});
        sight.bodies.push_back({x, y, 40.0f, 40.0f});
    }
}
