// The stand-ins of the guardian slots not built yet, one creator a slot.
#include "guardians/guardians.h"

#include "core/task.h"
#include "guardians/bossroom.h"
#include "guardians/guardian_steps.h"

void guardian_pending_create(Task* t)
{
    // The gate's entry holds the player in a scene; a built guardian lets go of
    // it when it is made, and so does the stand-in, or play stays locked after
    // its room is left.
    guardian_start_free();
    t->life = 1;
    t->update_fn = guardian_pending_update;
}

bool guardian_pending_update(Task* t)
{
    t->life = 1;
    bossroom_exit();
    return false;
}

// PENDING: the guardians of slots 12 to 14, told apart by the gate's parameters,
// calling bossroom_exit when their fight ends.
// Until then the guardian leaves at once: its first update ends it with life 1,
// so the room exits by its other way.
void guardian12_create(Task* task)
{
    guardian_pending_create(task);
}
