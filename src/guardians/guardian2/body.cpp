// Guardian 2's body: the beast that runs in, leaps, paces, spits and lunges.
#include "guardians/guardian2/guardian2.h"

#include "core/task.h"

// PENDING: the beast of three models with its states, boxes, phases, defeat and
// spit. Until then it is made and ends at once.
void guardian2_body_create(Task* t)
{
    t->life = 1;
    t->update_fn = [](Task*) { return false; };
}
