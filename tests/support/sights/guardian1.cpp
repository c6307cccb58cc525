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

void sight_guardian1(const DrawnFrame&, FightSight& sight)
{
    sight.clear();
    const Task* g = running_guardian(guardian1_update);
    if (!g || g->state == GUARDIAN1_INTRO || g->state == GUARDIAN1_EMERGE || g->state >= GUARDIAN1_DEFEAT)
        return;
    const AnimInstance* body = static_cast<const AnimInstance*>(g->ptrs[GUARDIAN1_PTR_MODEL]);
    SeenBox core = seen_part(g, body, GUARDIAN1_PART_CORE);
    if (core.w <= 0.0f)
        return;
    sight.bodies.push_back(core);
    switch (g->work[GUARDIAN1_WORK_PHASE]) {
    case 0: {
        // What the plate in front leaves of the core.
        const SeenBox plate = seen_part(g, body, GUARDIAN1_PART_PLATE);
        sight.bodies.push_back(plate);
        if (plate.w > 0.0f && plate.x > core.x)
            core.w = std::min(core.w, plate.x - core.x);
        sight.targets.push_back(core);
        break;
    }
    case 1:
        break;  // the plate falling: nothing to strike
    default:
        sight.targets.push_back(core);
        break;
    }
}
