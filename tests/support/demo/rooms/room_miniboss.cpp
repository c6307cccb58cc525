// The room of the bomb-throwing miniboss, its bomb and the type-144 blob.
// PENDING: the room's creatures, their cells and flags come with the creatures.
#include "support/demo/writers.h"

void demo_room_miniboss(DemoRoom&) {}
