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

void sight_guardian8(const DrawnFrame&, FightSight& sight)
{
    sight.clear();
    // The weak place of whichever form can be struck: the first form's body; the
    // second form's head (its part 1); the third form's face (its part 0); the
    // tentacle stage's core, which comes at the player, and its arms; the last
    // form's heart (its first part). Each is read where the form draws that part.
    if (const Task* f = guardian8_armed_first_form()) {
        const ScreenAt at = on_screen(f);
        sight.targets.push_back({at.x + 40.0f, at.y + 160.0f, 39.0f, 79.0f});
        return;
    }
    if (const Task* f = guardian8_armed_later_form(guardian8_second_form_hit)) {
        const ScreenAt at = on_screen(f);
        const GuardianPartPose head = guardian_part_pose(static_cast<const AnimInstance*>(f->ptrs[1]), 1);
        sight.targets.push_back({at.x - 160.0f + head.x - 20.0f, at.y - 160.0f + head.y - 20.0f, 39.0f, 90.0f});
    } else if (const Task* f = guardian8_armed_later_form(guardian8_third_form_hit)) {
        const ScreenAt at = on_screen(f);
        const GuardianPartPose face =
            guardian_part_pose(static_cast<const AnimInstance*>(f->ptrs[GUARDIAN8_THIRD_PTR_BODY]), 0);
        sight.targets.push_back({at.x - GUARDIAN8_THIRD_ORIGIN_X + face.x - 30.0f,
                                 at.y - GUARDIAN8_THIRD_ORIGIN_Y + face.y - 25.0f, 59.0f, 49.0f});
    } else if (const Task* f = guardian8_armed_later_form(guardian8_tentacle_core_hit)) {
        const ScreenAt at = on_screen(f);
        sight.targets.push_back({at.x - 30.0f, at.y - 30.0f, 59.0f, 59.0f});
        sight.comes = true;
        // Its arms lash about it; a blow on one that is not hanging limp
        // counts toward laming it.
        for (int i = 0; i < task_capacity; i++) {
            const Task* arm = &task_pool[i];
            const AnimInstance* m = static_cast<const AnimInstance*>(arm->ptrs[1]);
            if (!arm->active || arm->update_fn != guardian8_tentacle_arm_update || arm->ptrs[0] != f || !m ||
                m->sequence == 1)
                continue;
            for (int seg = 0; seg < 9; seg++) {
                const SeenBox b = seen_part(arm, m, seg, -40.0f, -40.0f);
                if (b.w > 0.0f)
                    sight.targets.push_back(b);
            }
        }
    } else if (const Task* f = guardian8_armed_last_form()) {
        const ScreenAt at = on_screen(f);
        const AnimInstance* m = static_cast<const AnimInstance*>(f->ptrs[1]);
        const AnimPartState* first = m ? &m->parts[0] : nullptr;
        if (first && first->pose) {
            // Its heart hurts to touch: struck while the form holds still.
            const SeenBox heart{at.x - 160.0f + first->x - 10.0f, at.y - 160.0f + first->y - 50.0f, 19.0f,
                                64.0f};
            sight.targets.push_back(heart);
            sight.bodies.push_back(heart);
            sight.still_only = true;
        }
        // Its columns of light and the pillars its shots raise stand on the
        // floor: a waiting player keeps clear of them.
        for (int i = 0; i < task_capacity; i++) {
            const Task* h = &task_pool[i];
            const bool column = h->update_fn == guardian8_strip_wave_update;
            if (!h->active || (!column && (h->update_fn != guardian8_ground_shot_update || h->state != 1)))
                continue;
            const float half = column ? 50.0f : 20.0f;
            sight.bodies.push_back({on_screen(h).x - half, 0.0f, 2.0f * half, 480.0f});
        }
    }
}
