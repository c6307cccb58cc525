#include "guardians/guardians.h"

// PENDING: the guardian of slot 5 with all its parts, effects and shots, calling
// bossroom_exit when its fight ends. Until then the guardian is inert: nothing
// fights and the room holds until the player leaves it.
void guardian5_create(Task*) {}
