// The room of anubis with its orb, ugallu with its flame trail.
// PENDING: the room's creatures, their cells and flags come with the creatures.
#include "support/demo/writers.h"

void demo_room_anubis_ugallu(DemoRoom&) {}
