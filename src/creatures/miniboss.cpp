#include "creatures/miniboss.h"

#include "core/subslot.h"
#include "core/task.h"
#include "creatures/pattern.h"

namespace {
constexpr int BURST_STATE_FRAMES = 21;  // state 0 ends on the update that counts past it
}  // namespace

void miniboss_register_shot_hitbox(Task* t)
{
    creature_register_shot_box(t, {t->floats[0], t->floats[1], t->floats[2], t->floats[3]}, 0, false);
}

bool miniboss_subslot_burst_update(Task* t)
{
    t->work[1] = 0;
    t->work[2] = 0;
    task_subslot_pool_run(static_cast<SubSlotPool*>(t->ptrs[0]));
    if (t->state == 0) {
        if (++t->work[0] > BURST_STATE_FRAMES) {
            t->work[0] = 0;
            t->state = 1;
        }
        return true;
    }
    return t->work[1] != 0 || t->work[2] != 0;
}
