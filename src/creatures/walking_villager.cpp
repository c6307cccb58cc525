#include "creatures/walking_villager.h"

#include "core/task.h"
#include "render/anim.h"
#include "world/slot.h"

void people1_destroy(Task* t)
{
    anim_free(static_cast<AnimInstance*>(t->ptrs[0]));
    anim_free(static_cast<AnimInstance*>(t->ptrs[1]));
    slot_release(t, t->life);
}
