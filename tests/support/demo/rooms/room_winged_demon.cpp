// The room of the winged demon with its blocks and dust, the brooding flyer with its hatchlings.
// PENDING: the room's creatures, their cells and flags come with the creatures.
#include "support/demo/writers.h"

void demo_room_winged_demon(DemoRoom&) {}
