// The room of the leapers: the beam rider, the surface crawler with its leap, monocoli.
// PENDING: the room's creatures, their cells and flags come with the creatures.
#include "support/demo/writers.h"

void demo_room_leapers(DemoRoom&) {}
