// The room of the ambient walkers, devil, dakini and enkidu.
// PENDING: the room's creatures, their cells and flags come with the creatures.
#include "support/demo/writers.h"

void demo_room_devil_dakini(DemoRoom&) {}
