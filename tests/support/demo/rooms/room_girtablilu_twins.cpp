// The room of girtablilu and the gozu and mezu pair.
// PENDING: the room's creatures, their cells and flags come with the creatures.
#include "support/demo/writers.h"

void demo_room_girtablilu_twins(DemoRoom&) {}
