// The final guardian's later stages, which are not built yet. Each stand-in
// moves the controller on the way its stage will, so that the fight runs
// through to its end: none of them draws, strikes or can be struck.
#include "core/task.h"
#include "core/task_ref.h"
#include "guardians/guardian8/guardian8.h"
#include "guardians/guardian8/guardian8_internal.h"
#include "guardians/guardian8/last_form.h"
#include "guardians/guardian_steps.h"
#include "render/anim.h"
#include "world/objects.h"
#include "world/slot.h"

namespace {

enum : int32_t {
    FIGURE_INT_SECOND = 1,
};

void stand_in(Task* t, TaskBoolFn update)
{
    guardian8_child_start(t);
    t->update_fn = update;
}

// Lives until it is told to stop (any state but 0) or the controller has gone.
bool until_stopped(Task* t)
{
    return guardian8_owner(t) && t->state == 0;
}

// Signals the controller once it is in `state`, then ends.
template <int32_t State>
bool signal_in_state(Task* t)
{
    Task* c = guardian8_owner(t);
    if (!c)
        return false;
    if (c->state != State)
        return true;
    c->work[GUARDIAN8_WORK_SIGNAL] = 1;
    return false;
}

bool spirit_update(Task* t)
{
    if (Task* c = guardian8_owner(t))
        if (t->ints[FIGURE_INT_SECOND] == 0)
            c->anim_seq = GUARDIAN8_SUB_FIGURE_SHOWN;
    return false;
}

void spirit_destroy(Task* t)
{
    if (Task* c = guardian8_owner(t))
        if (t->ints[FIGURE_INT_SECOND] != 0)
            c->anim_seq = GUARDIAN8_SUB_FIGURES_DONE;
    slot_release(t, t->life);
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

bool owner_lives(Task* t)
{
    return guardian8_owner(t) != nullptr;
}

bool end_at_once(Task*)
{
    return false;
}

bool life_orb_update(Task* t)
{
    if (Task* form = guardian8_owner(t))
        form->work[GUARDIAN8_LAST_WORK_PENDING]--;
    return false;
}

}  // namespace

// PENDING: the light swarm of 256 motes that converge on its point or burst out
// of it until told to stop. Until then it ends when stopped.
void guardian8_light_swarm_create(Task* t)
{
    stand_in(t, until_stopped);
}

// PENDING: the spirit figure of the key items, rising with its glow and
// sparks. Until then the first figure sets the controller's sub-state 3 and
// ends; the second sets 4 as it ends.
void guardian8_spirit_create(Task* t)
{
    stand_in(t, spirit_update);
    t->destroy_fn = spirit_destroy;
}

// PENDING: the third form with its thunder attacks. Until then it releases the
// player carrier, signals and ends.
void guardian8_third_form_create(Task* t)
{
    stand_in(t, third_form_update);
}

// PENDING: the thunder tunnel behind the third form. Until then it ends when
// stopped.
void guardian8_thunder_create(Task* t)
{
    stand_in(t, until_stopped);
}

// PENDING: the tentacle stage's backdrop. Until then it ends when stopped.
void guardian8_tentacle_backdrop_create(Task* t)
{
    stand_in(t, until_stopped);
}

// PENDING: the tentacle core with its three arms. Until then it signals once
// the controller is in state 7.
void guardian8_tentacle_core_create(Task* t)
{
    stand_in(t, signal_in_state<GUARDIAN8_TENTACLES>);
}

// PENDING: the ring tunnel that raises the door halves and its plumes. Until
// then it makes nothing and lives as long as the controller.
void guardian8_ring_tunnel_create(Task* t)
{
    stand_in(t, until_stopped);
}

// PENDING: the afterimage trail of the last form. Until then it lives as long
// as the form and shows nothing.
void guardian8_last_form_trail_create(Task* t)
{
    stand_in(t, owner_lives);
}

// PENDING: the life orb that brings the last form its next life. Until then it
// lowers the form's pending count on its first update and ends.
void guardian8_life_orb_create(Task* t)
{
    stand_in(t, life_orb_update);
}

// PENDING: the offspring of the last form. Until then it makes nothing.
void guardian8_baby_create(Task* t)
{
    stand_in(t, end_at_once);
}
