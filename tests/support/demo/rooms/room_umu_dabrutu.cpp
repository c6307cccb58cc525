// The room of umu-dabrutu with its waves, and ushum.
// PENDING: the room's creatures, their cells and flags come with the creatures.
#include "support/demo/writers.h"

void demo_room_umu_dabrutu(DemoRoom&) {}
