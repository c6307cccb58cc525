#include "guardians/guardians.h"

#include "core/task.h"
#include "guardians/bossroom.h"

void guardian_pending_create(Task* t)
{
    t->life = 1;
    t->update_fn = guardian_pending_update;
}

bool guardian_pending_update(Task* t)
{
    t->life = 1;
    bossroom_exit();
    return false;
}
