#include "guardians/guardians.h"

// PENDING: the guardian of slot 1 with its arena, parts, shots and phase rules,
// calling bossroom_exit when its fight ends.
// Until then the guardian leaves at once: its first update ends it with life 1,
// so the room exits by its other way.
void guardian1_create(Task* task)
{
    guardian_pending_create(task);
}
