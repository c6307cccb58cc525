/*
 * Frees an object's sub-slot pool while the task still holds its pointer, then releases the slot.
 */
#include "guardians/guardian8/guardian8.h"

#include "core/subslot.h"
#include "core/task.h"
#include "world/slot.h"

void guardian8_destroy_free_pool_p3(Task* t)
{
    task_subslot_pool_free(static_cast<SubSlotPool*>(t->ptrs[3]));
    slot_release(t, t->life);
}
