// The room of the item-63 serpents and beasts: the serpent nest, the great quadruped with its shots, the pool serpent.
// PENDING: the room's creatures, their cells and flags come with the creatures.
#include "support/demo/writers.h"

void demo_room_serpents(DemoRoom&) {}
