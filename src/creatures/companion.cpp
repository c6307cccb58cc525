#include "creatures/companion.h"

#include "core/task.h"

// PENDING: the companion's rising, kinds and leaving come with its own work;
// until then the task the controller makes only waits.
void creature145_companion_create(Task* t)
{
    t->update_fn = [](Task*) { return true; };
}
