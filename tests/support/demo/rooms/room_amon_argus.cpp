// The room of amon, argus, the assassin spawner and the behemoth.
// PENDING: the room's creatures, their cells and flags come with the creatures.
#include "support/demo/writers.h"

void demo_room_amon_argus(DemoRoom&) {}
