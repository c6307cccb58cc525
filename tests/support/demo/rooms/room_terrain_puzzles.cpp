// The room of the terrain-bound puzzles and hazards: balance scale, magma pillar, magma stones, laser turret, item orbs.
// PENDING: the room's creatures, their cells and flags come with the creatures.
#include "support/demo/writers.h"

void demo_room_terrain_puzzles(DemoRoom&) {}
