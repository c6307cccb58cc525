// The room of ba, creature 77 with its rising puff, and bennu.
// PENDING: the room's creatures, their cells and flags come with the creatures.
#include "support/demo/writers.h"

void demo_room_ba_bennu(DemoRoom&) {}
