// The room of the companion's summoning spot and the summoned companion.
// PENDING: the room's creatures, their cells and flags come with the creatures.
#include "support/demo/writers.h"

void demo_room_companion(DemoRoom&) {}
