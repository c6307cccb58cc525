// The final guardian's player carrier.
#include "core/task.h"
#include "guardians/guardian8/guardian8.h"
#include "guardians/guardian8/guardian8_internal.h"
#include "world/objects.h"

namespace {

bool stand_in_update(Task* t)
{
    return guardian8_owner(t) && t->state == 0;
}

}  // namespace

// PENDING: the carrier that holds the player in the air and pulls it toward its
// height. Until then it holds nothing and ends once released.
void guardian8_player_carrier_create(Task* t)
{
    guardian8_keep_owner(t);
    t->life = 1;
    t->state = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->update_fn = stand_in_update;
    t->destroy_fn = obj_destroy_release_slot;
}
