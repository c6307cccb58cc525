// The room of chi-you, its attack objects and the bomb explosion.
// PENDING: the room's creatures, their cells and flags come with the creatures.
#include "support/demo/writers.h"

void demo_room_chi_you(DemoRoom&) {}
