#include "guardians/guardians.h"

// PENDING: the guardian of slot 1 with its arena, parts, shots and phase rules,
// calling bossroom_exit when its fight ends. Until then the guardian is inert:
// nothing fights and the room holds until the player leaves it.
void guardian1_create(Task*) {}
