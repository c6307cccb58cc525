#include "creatures/andras.h"

#include "core/task.h"
#include "creatures/pattern.h"

void andras_register_shot_hitbox(Task* t)
{
    creature_register_shot_box(t, {-10.0f, -10.0f, 20.0f, 20.0f}, t->ints[1]);
}
