// The final guardian's later stages, which are not built yet. Each stand-in
// moves the controller on the way its stage will, so that the fight runs
// through to its end: none of them draws, strikes or can be struck.
#include "core/task.h"
#include "core/task_ref.h"
#include "guardians/guardian8/guardian8.h"
#include "guardians/guardian8/guardian8_internal.h"

namespace {

void stand_in(Task* t, TaskBoolFn update)
{
    guardian8_child_start(t);
    t->update_fn = update;
}

bool third_form_update(Task* t)
{
    Task* c = guardian8_owner(t);
    if (!c)
        return false;
    if (Task* carrier = TaskRef(c->ptrs[GUARDIAN8_PTR_CARRIER], c->work[GUARDIAN8_WORK_CARRIER_SERIAL]).get())
        carrier->state = 1;
    c->ptrs[GUARDIAN8_PTR_CARRIER] = nullptr;
    c->work[GUARDIAN8_WORK_SIGNAL] = 1;
    return false;
}

}  // namespace

// PENDING: the third form with its thunder attacks. Until then it releases the
// player carrier, signals and ends.
void guardian8_third_form_create(Task* t)
{
    stand_in(t, third_form_update);
}
