// The final guardian's arena: the scenery drawers, the door halves and the
// rising floor, drawn from the guardian map's rooms.
#include "core/task.h"
#include "core/task_ref.h"
#include "guardians/guardian8/guardian8.h"
#include "guardians/guardian8/guardian8_internal.h"
#include "world/objects.h"

namespace {

bool until_owner_gone(Task* t)
{
    return guardian8_owner(t) != nullptr;
}

// Opens at once when told to, and vanishes at once when told to spin away.
bool half_update(Task* t)
{
    if (t->state == 1)
        t->state = 2;
    else if (t->state == 3)
        t->state = 5;
    return guardian8_owner(t) != nullptr;
}

bool floor_update(Task* t)
{
    Task* c = guardian8_owner(t);
    if (!c)
        return false;
    if (t->state == 0) {
        if (Task* carrier = TaskRef(c->ptrs[GUARDIAN8_PTR_CARRIER], c->work[GUARDIAN8_WORK_CARRIER_SERIAL]).get())
            carrier->state = 1;
        c->ptrs[GUARDIAN8_PTR_CARRIER] = nullptr;
        t->state = 2;
    }
    return c->state <= GUARDIAN8_SECOND_FORM;
}

void stand_in(Task* t, TaskBoolFn update)
{
    guardian8_keep_owner(t);
    t->life = 1;
    t->state = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->update_fn = update;
    t->destroy_fn = obj_destroy_release_slot;
}

}  // namespace

// PENDING: the three drawers of the guardian map's room 0. Until then they
// draw nothing and live as long as the controller.
void guardian8_scenery_back_create(Task* t)
{
    stand_in(t, until_owner_gone);
}

void guardian8_scenery_mid_create(Task* t)
{
    stand_in(t, until_owner_gone);
}

void guardian8_scenery_front_create(Task* t)
{
    stand_in(t, until_owner_gone);
}

// PENDING: the door halves of rooms 1 and 2 that slide open and spin away.
// Until then they draw nothing, open and vanish at once, and live as long as
// the controller.
void guardian8_door_half_create(Task* t)
{
    stand_in(t, half_update);
}

// PENDING: the rising floor of room 3. Until then it lets go of the player at
// once and ends once the controller passes state 5.
void guardian8_floor_create(Task* t)
{
    stand_in(t, floor_update);
}
