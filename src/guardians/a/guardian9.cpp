#include "guardians/guardians.h"

// PENDING: run the creation function of object type 144 on this task, as the
// guardian of slot 9. Until then the guardian leaves at
// once: its first update ends it with life 1, so the room exits by its other way.
void guardian9_create(Task* task)
{
    guardian_pending_create(task);
}
