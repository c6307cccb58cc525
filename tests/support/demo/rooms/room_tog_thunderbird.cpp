// The room of the tog spawner and walkers, waterleaper, creature 161, thunderbird.
// PENDING: the room's creatures, their cells and flags come with the creatures.
#include "support/demo/writers.h"

void demo_room_tog_thunderbird(DemoRoom&) {}
