#include "guardians/guardians.h"

// PENDING: the multi-phase final guardian of slot 8, which leads to the ending.
//
// Until then the guardian leaves at once: its first update ends it with life 1,
// so the room exits by its other way.
void guardian8_create(Task* task)
{
    guardian_pending_create(task);
}
