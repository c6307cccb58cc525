// The room of the ghosts and their spawner, jumboghost, the chonchon spawner and flyers.
// PENDING: the room's creatures, their cells and flags come with the creatures.
#include "support/demo/writers.h"

void demo_room_ghosts(DemoRoom&) {}
