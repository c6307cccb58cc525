#include "guardians/guardians.h"

// PENDING: the guardian of slot 4 with its parts, beams and shots, calling
// bossroom_exit when its fight ends. Until then the guardian is inert: nothing
// fights and the room holds until the player leaves it.
void guardian4_create(Task*) {}
