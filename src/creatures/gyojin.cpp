#include "creatures/gyojin.h"

#include "core/task.h"
#include "creatures/pattern.h"

void gyojin_register_shot_hitbox(Task* t)
{
    creature_register_shot_box(t, {-5.0f, -5.0f, 10.0f, 10.0f}, t->ints[2]);
}
