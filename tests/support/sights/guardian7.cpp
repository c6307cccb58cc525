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

void sight_guardian7(const DrawnFrame&, FightSight& sight)
{
    sight.clear();
    const Task* g = running_guardian(guardian7_update);
    if (!g || !g->post_update_fn || g->work[GUARDIAN7_WORK_CROWN] < 1)
        return;
    // The model is drawn about its root part, scaled.
    const AnimInstance* m = static_cast<const AnimInstance*>(g->ptrs[GUARDIAN7_PTR_MODEL]);
    const AnimPartState* core = m ? m->parts_by_id[GUARDIAN7_PART_CORE] : nullptr;
    if (!core || !core->pose || !core->pose->cell || !m->parts[0].pose)
        return;
    const ScreenAt at = on_screen(g);
    const AnimPartState& root = m->parts[0];
    const float cx = at.x + root.x + m->scale * (core->x - root.x);
    const float cy = at.y + root.y + m->scale * (core->y - root.y);
    const float w = core->pose->cell->width * m->scale, h = core->pose->cell->height * m->scale;
    sight.targets.push_back({cx - w / 2.0f, cy - h / 2.0f, w, h});
}
