#include "guardians/guardians.h"

// PENDING: the multi-phase final guardian of slot 8, which leads to the ending.
// Until then the guardian is inert: nothing fights and the room holds until the
// player leaves it.
void guardian8_create(Task*) {}
