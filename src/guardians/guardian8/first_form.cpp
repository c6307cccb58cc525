// The final guardian's first form and its bounce shots.
#include "core/task.h"
#include "guardians/guardian8/guardian8.h"
#include "guardians/guardian8/guardian8_internal.h"
#include "world/objects.h"

namespace {

bool stand_in_update(Task* t)
{
    Task* c = guardian8_owner(t);
    if (!c)
        return false;
    if (t->state == 0) {
        c->state = GUARDIAN8_DECISION;
        t->state = 1;
        return true;
    }
    if (c->state != GUARDIAN8_TRANSFORM && c->state != GUARDIAN8_UNBEATEN)
        return true;
    c->work[GUARDIAN8_WORK_SIGNAL] = 1;
    return false;
}

}  // namespace

// PENDING: the first form that fades in between the door halves, throws its
// bounce shots and transforms or takes its victory poses. Until then it is
// beaten at once and gives its signal when the controller waits for it.
void guardian8_first_form_create(Task* t)
{
    guardian8_keep_owner(t);
    t->life = 1;
    t->state = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->update_fn = stand_in_update;
    t->destroy_fn = obj_destroy_release_slot;
}
