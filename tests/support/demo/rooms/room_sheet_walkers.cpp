// The room of the sprite-sheet walkers and hoppers: jiang-shi and kui, xingtian, mandragora, the spitting serpent, the rolling hopper, kodamanezumi.
// PENDING: the room's creatures, their cells and flags come with the creatures.
#include "support/demo/writers.h"

void demo_room_sheet_walkers(DemoRoom&) {}
