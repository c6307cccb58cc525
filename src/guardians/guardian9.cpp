// The guardian of slot 9: one creature of object type 144 made with the guardian
// room's parameters. The creature keeps its own callbacks; only its destroy is
// wrapped, so that the room is left when the creature ends, while it still lives
// for the exit to read its life.
#include "guardians/guardians.h"

#include "core/task.h"
#include "guardians/bossroom.h"
#include "guardians/guardian_steps.h"

namespace {

// The destroy the creature's creator installed (every creature of the type has
// the same one).
TaskFn creature_destroy = nullptr;

bool standin_creature_update(Task*)
{
    return false;
}

// PENDING: object type 144's creator (creature144_create), not built yet. Until
// then a stand-in that lets go of the player and ends in its first update with
// life 1, so the room is left by its other way.
void standin_creature_create(Task* t)
{
    guardian_start_free();
    t->life = 1;
    t->update_fn = standin_creature_update;
    t->destroy_fn = nullptr;
}

}  // namespace

void guardian9_create(Task* t)
{
    standin_creature_create(t);
    creature_destroy = t->destroy_fn;
    t->destroy_fn = guardian9_release;
}

void guardian9_release(Task* t)
{
    bossroom_exit();
    if (creature_destroy)
        creature_destroy(t);
}
