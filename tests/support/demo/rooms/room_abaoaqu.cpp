// The room of abaoaqu, the walking villagers, axehead, aspic and the barrier beam.
// PENDING: the room's creatures, their cells and flags come with the creatures.
#include "support/demo/writers.h"

void demo_room_abaoaqu(DemoRoom&) {}
