// The guardian of slot 9: one great blob (object type 144) made with the
// guardian room's parameters. The creature keeps its own callbacks; only its
// destroy is wrapped, so that the room is left when the creature ends, while it
// still lives for the exit to read its life.
#include "guardians/guardians.h"

#include "core/task.h"
#include "creatures/great_blob.h"
#include "guardians/bossroom.h"
#include "guardians/guardian_steps.h"
#include "world/objects.h"

namespace {

// The destroy the creature's creator installed (every creature of the type has
// the same one).
TaskFn creature_destroy = nullptr;

}  // namespace

void guardian9_create(Task* t)
{
    // The gate's entry holds the player in a scene; this guardian lets go of it
    // as every other does, or play stays locked through the fight.
    guardian_start_free();
    // Made from the screen's top-left, not wherever the last spawn was: the blob
    // then arrives (+100, +80) from it.
    obj_refresh_scroll(t);
    t->x = t->draw_x;
    t->y = t->draw_y;
    creature144_create(t);
    creature_destroy = t->destroy_fn;
    t->destroy_fn = guardian9_release;
}

void guardian9_release(Task* t)
{
    bossroom_exit();
    if (creature_destroy)
        creature_destroy(t);
}
