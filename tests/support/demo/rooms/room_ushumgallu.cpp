// The room of ushumgallu and its attacks.
// PENDING: the room's creatures, their cells and flags come with the creatures.
#include "support/demo/writers.h"

void demo_room_ushumgallu(DemoRoom&) {}
