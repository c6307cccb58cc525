// The room of rockhand, sakushi, salamander, halpas and satan.
// PENDING: the room's creatures, their cells and flags come with the creatures.
#include "support/demo/writers.h"

void demo_room_rockhand_satan(DemoRoom&) {}
