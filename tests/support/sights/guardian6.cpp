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

void sight_guardian6(const DrawnFrame&, FightSight& sight)
{
    sight.clear();
    const Task* g = running_guardian(guardian6_update);
    if (!g || !g->after_hit_fn || g->life < 1)
        return;
    const int32_t form = g->work[GUARDIAN6_WORK_FORM];
    if (form == GUARDIAN6_FORM_FIRST && g->state >= GUARDIAN6_IDLE) {
        const SeenBox weak =
            seen_part(g, static_cast<const AnimInstance*>(g->ptrs[GUARDIAN6_PTR_FIRST]), GUARDIAN6_PART_WEAK);
        if (weak.w > 0.0f)
            sight.targets.push_back(weak);
    } else if (form == GUARDIAN6_FORM_SECOND && g->state != GUARDIAN6_HOLD && g->sprite.corner_colours[0][3] > 200) {
        const SeenBox weak = seen_part(g, static_cast<const AnimInstance*>(g->ptrs[GUARDIAN6_PTR_BODY]),
                                       GUARDIAN6_PART_WEAK, 0.0f, g->floats[GUARDIAN6_FLOAT_FALL_Y]);
        if (weak.w > 0.0f)
            sight.targets.push_back(weak);
    }
}
