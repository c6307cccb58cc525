// The room of urmahlullu with its fireballs and beam.
// PENDING: the room's creatures, their cells and flags come with the creatures.
#include "support/demo/writers.h"

void demo_room_urmahlullu(DemoRoom&) {}
