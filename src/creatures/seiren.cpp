#include "creatures/seiren.h"

#include "core/task.h"
#include "creatures/pattern.h"

void seiren_register_hitboxes(Task* t)
{
    if (t->life > 0)
        creature_register_pair(t, {0.0f, 0.0f, 40.0f, 40.0f}, t->ints[4]);
}
