// The room of troll, slime, the skelton family and skeltonL.
// PENDING: the room's creatures, their cells and flags come with the creatures.
#include "support/demo/writers.h"

void demo_room_skeltons(DemoRoom&) {}
