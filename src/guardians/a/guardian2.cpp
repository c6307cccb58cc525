#include "guardians/guardians.h"

// PENDING: the guardian of slot 2 with its arena, parts, shots and phase rules,
// calling bossroom_exit when its fight ends.
// Until then the guardian leaves at once: its first update ends it with life 1,
// so the room exits by its other way.
void guardian2_create(Task* task)
{
    guardian_pending_create(task);
}
