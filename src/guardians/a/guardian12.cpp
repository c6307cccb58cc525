#include "guardians/guardians.h"

// PENDING: the guardians of slots 12 to 14, told apart by the gate's parameters,
// calling bossroom_exit when their fight ends.
// Until then the guardian leaves at once: its first update ends it with life 1,
// so the room exits by its other way.
void guardian12_create(Task* task)
{
    guardian_pending_create(task);
}
