// Guardian 5's children that the body and the arena spawn: its weapons, the
// drones, the obstacles and debris, the bursts and the smoke.
#include "guardians/guardian5/guardian5.h"

#include "core/task.h"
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

}  // namespace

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
