// The room of cait-sith and its ball, garuda, and the falling scenery piece.
// PENDING: the room's creatures, their cells and flags come with the creatures.
#include "support/demo/writers.h"

void demo_room_cait_sith_garuda(DemoRoom&) {}
