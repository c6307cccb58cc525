#include "creatures/marchosias.h"

#include "core/task.h"
#include "creatures/pattern.h"

void marchosias_register_shot_hitbox(Task* t)
{
    creature_register_shot_box(t, {-5.0f, -5.0f, 10.0f, 10.0f}, t->ints[1]);
}
