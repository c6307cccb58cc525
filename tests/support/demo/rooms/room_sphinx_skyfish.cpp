// The room of hushigihanamodoki, yaksi, sphinx and skyfish.
// PENDING: the room's creatures, their cells and flags come with the creatures.
#include "support/demo/writers.h"

void demo_room_sphinx_skyfish(DemoRoom&) {}
