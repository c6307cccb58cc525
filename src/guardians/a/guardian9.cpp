#include "guardians/guardians.h"

// PENDING: run the creation function of object type 144 on this task, as the
// guardian of slot 9. Until then the guardian is inert: nothing fights and the
// room holds until the player leaves it.
void guardian9_create(Task*) {}
