#include "creatures/jiang_shi.h"

#include "core/task.h"
#include "creatures/pattern.h"

void jiang_shi_register_hitboxes(Task* t)
{
    if (t->life > 0)
        creature_register_pair(t, {5.0f, 0.0f, 30.0f, 40.0f}, t->ints[4]);
}
