// The room of andras with its mount and shot, the minianubis, the falling sprite and the shooter.
// PENDING: the room's creatures, their cells and flags come with the creatures.
#include "support/demo/writers.h"

void demo_room_andras(DemoRoom&) {}
