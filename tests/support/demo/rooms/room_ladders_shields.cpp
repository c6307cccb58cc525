// The room of directional hits, ladders and shields: the mudman spawner and mudmen, maskman, the lizard warrior.
// PENDING: the room's creatures, their cells and flags come with the creatures.
#include "support/demo/writers.h"

void demo_room_ladders_shields(DemoRoom&) {}
