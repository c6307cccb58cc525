// The room of the fly lord with its flies and afterimages, and buer.
// PENDING: the room's creatures, their cells and flags come with the creatures.
#include "support/demo/writers.h"

void demo_room_fly_lord_buer(DemoRoom&) {}
