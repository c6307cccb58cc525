// The room of the mage family: casters and spells.
// PENDING: the room's creatures, their cells and flags come with the creatures.
#include "support/demo/writers.h"

void demo_room_mages(DemoRoom&) {}
