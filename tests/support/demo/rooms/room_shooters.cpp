// The room of the shooters: marchosias, the floating mask, the rusalii ring, killerrock.
// PENDING: the room's creatures, their cells and flags come with the creatures.
#include "support/demo/writers.h"

void demo_room_shooters(DemoRoom&) {}
