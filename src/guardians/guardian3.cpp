/*
 * Forwards a task's destroy to the shared guardian release, passing zero.
 */
#include "guardians/guardian3.h"

#include "guardians/guardian_steps.h"

void guardian_room_release(Task* t)
{
    guardian_release(t, 0);
}
