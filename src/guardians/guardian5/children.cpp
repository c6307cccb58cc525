// Guardian 5's children that the body and the arena spawn: its weapons, the
// drones, the obstacles and debris, the bursts and the smoke.
#include "guardians/guardian5/guardian5.h"

#include "core/task.h"
#include "core/task_ref.h"
#include "world/objects.h"

namespace {

bool ends_at_once(Task*)
{
    return false;
}

// A child not built yet: it ends in its first update, releasing its slot.
void make_nothing(Task* t)
{
    t->update_fn = ends_at_once;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
    t->queue_draw_fn = nullptr;
    t->draw_fn = nullptr;
    t->destroy_fn = obj_destroy_release_slot;
    t->life = 1;
}

enum : int {
    BEAM_PTR_BODY = 0,
    BEAM_WORK_BODY_SERIAL = 1,
};

}  // namespace

// PENDING: the missile (one random heading in the fan from the launcher, held at
// the flight area's edges, a blockable 3 x 3 box). Until then it makes nothing.
void guardian5_missile_create(Task* task)
{
    make_nothing(task);
}

// PENDING: the bomb of three classes by speed, bursting on the area's edges or on
// an obstacle, with its blast box. Until then it makes nothing.
void guardian5_bomb_create(Task* task)
{
    make_nothing(task);
}

// PENDING: the charge glow (sparks drawn into the muzzle with their boxes) and its
// muzzle flash. Until then it makes nothing.
void guardian5_charge_create(Task* task)
{
    make_nothing(task);
}

// PENDING: the beam emitter's segments, boxes and drawing. Until then it only holds
// the body's serial and ends when the body sets its state or is gone.
void guardian5_beam_create(Task* task)
{
    make_nothing(task);
    Task* body = static_cast<Task*>(task->ptrs[BEAM_PTR_BODY]);
    task->work[BEAM_WORK_BODY_SERIAL] = body ? int32_t(body->serial) : 0;
    task->state = 0;
    task->update_fn = guardian5_beam_update;
}

bool guardian5_beam_update(Task* task)
{
    return task->state == 0 && TaskRef(task->ptrs[BEAM_PTR_BODY], task->work[BEAM_WORK_BODY_SERIAL]).alive();
}

// PENDING: the drone (glides and dashes by its pattern table, fires its laser at a
// player within 30 degrees, one blow kills it). Until then it makes nothing.
void guardian5_drone_create(Task* task)
{
    make_nothing(task);
}

// PENDING: the obstacle of the walls (its variant, knocks, breaking on the floor
// line). Until then it makes nothing.
void guardian5_obstacle_create(Task* task)
{
    make_nothing(task);
}

// PENDING: the debris thrown off at the unfolding (bounces, rolls, hurts). Until
// then it makes nothing.
void guardian5_debris_create(Task* task)
{
    make_nothing(task);
}

// PENDING: the burst sprite (24 frames). Until then it makes nothing.
void guardian5_burst_create(Task* task)
{
    make_nothing(task);
}

// PENDING: the damage smoke (a puff every 4th frame for 50 frames). Until then it
// makes nothing.
void guardian5_smoke_create(Task* task)
{
    make_nothing(task);
}
