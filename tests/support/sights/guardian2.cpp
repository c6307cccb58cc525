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

void sight_guardian2(const DrawnFrame&, FightSight& sight)
{
    sight.clear();
    const Task* arena = bossroom_guardian_ref().get();
    if (!arena || arena->update_fn != guardian2_arena_update)
        return;
    const Task* body = TaskRef(arena->ptrs[GUARDIAN2_PTR_BODY], arena->work[GUARDIAN2_WORK_BODY_SERIAL]).get();
    if (!body)
        return;
    const ScreenAt at = on_screen(body);
    const float x = at.x, y = at.y + 80.0f + arena->floats[GUARDIAN2_FLOAT_OFFSET];
    const AnimInstance* figure = static_cast<const AnimInstance*>(body->ptrs[GUARDIAN2_BODY_PTR_BODY]);
    if (body->state < GUARDIAN2_RETURN) {
        // Drawn alone while it races in and leaps; it crashes down on the
        // left of the screen, and a player who has seen it once keeps right.
        sight.bodies.push_back(seen_figure(figure, x, y));
        sight.wait_x = 500.0f;
        return;
    }
    if (body->state >= GUARDIAN2_DYING || !body->after_hit_fn)
        return;
    // Legs, body on leg part 0, head on body part 16; the mouth is head part 1.
    const AnimInstance* legs = static_cast<const AnimInstance*>(body->ptrs[GUARDIAN2_BODY_PTR_LEGS]);
    const AnimInstance* head = static_cast<const AnimInstance*>(body->ptrs[GUARDIAN2_BODY_PTR_HEAD]);
    const GuardianPartPose root = guardian_part_pose(legs, 0), neck = guardian_part_pose(figure, 16);
    const float hx = x + root.x - 170.0f + neck.x - 160.0f, hy = y + root.y - 150.0f + neck.y - 160.0f;
    sight.bodies.push_back(seen_figure(legs, x, y));
    // The mouth while it gapes: the keys of each head sequence where it is open.
    if (!head)
        return;
    const int k = head->key;
    const bool open = head->sequence == 0 || (head->sequence == 1 && (k == 0 || (k >= 5 && k <= 7) || k == 11)) ||
                      (head->sequence == 2 && (k == 0 || k == 1 || k == 4));
    const SeenBox mouth = seen_figure_part(head, 1, hx, hy);
    if (open && mouth.w > 0.0f)
        sight.targets.push_back(mouth);
}
