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

void sight_guardian5(const DrawnFrame&, FightSight& sight)
{
    sight.clear();
    const Task* arena = bossroom_guardian_ref().get();
    if (!arena || arena->create_fn != guardian5_create)
        return;
    // The ride: carried back toward the screen's left, the figure boards its
    // glider at a press of the item button.
    const Task* ride = static_cast<const Task*>(arena->ptrs[GUARDIAN5_ARENA_PTR_ACTION]);
    sight.press_item = ride && ride->active && ride->state == 5;
    // The rider thrown off in the finale, while it flies.
    for (int i = 0; i < task_capacity; i++) {
        const Task* r = &task_pool[i];
        if (r->active && r->create_fn == guardian5_rider_create && r->post_update_fn) {
            const ScreenAt at = on_screen(r);
            sight.targets.push_back({at.x + 178.0f, at.y + 94.0f, 70.0f, 60.0f});
            return;
        }
    }
    // Its last pose on the sinking machine: the rider will leap off to the
    // upper left at 4 pixels a frame, rising, then falling; a player who has
    // seen it waits where its path crosses x 150, about 86 over where it
    // leaves (its box 94 under the machine's origin).
    const Task* machine = static_cast<const Task*>(arena->ptrs[GUARDIAN5_ARENA_PTR_BODY]);
    if (machine && machine->active && machine->create_fn == guardian5_body_create &&
        machine->state == GUARDIAN5_FINALE) {
        sight.targets.push_back({150.0f, on_screen(machine).y + 94.0f - 86.0f, 70.0f, 60.0f});
        return;
    }
    // Else the rider on its vehicles. Its head rises over the machine, whose
    // body burns a player that comes close: the head first, then its body's
    // other weak parts.
    const Task* body = static_cast<const Task*>(arena->ptrs[GUARDIAN5_ARENA_PTR_BODY]);
    if (!body || !body->active || body->create_fn != guardian5_body_create || !body->post_update_fn ||
        body->state >= GUARDIAN5_FINALE)
        return;
    const ScreenAt at = on_screen(body);
    const AnimInstance* rider = static_cast<const AnimInstance*>(body->ptrs[GUARDIAN5_PTR_RIDER]);
    for (int part : {2, 4, 3, 10, 12}) {
        const SeenBox b = seen_figure_part(rider, part, at.x, at.y);
        if (b.w > 0.0f)
            sight.targets.push_back(b);
    }
}
