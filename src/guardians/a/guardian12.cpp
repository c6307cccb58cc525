#include "guardians/guardians.h"

// PENDING: the guardians of slots 12 to 14, told apart by the gate's parameters,
// calling bossroom_exit when their fight ends. Until then the guardian is inert:
// nothing fights and the room holds until the player leaves it.
void guardian12_create(Task*) {}
