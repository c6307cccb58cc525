// The room of the chi-you row, the walker spawner, tai-sui and skanda.
// PENDING: the room's creatures, their cells and flags come with the creatures.
#include "support/demo/writers.h"

void demo_room_chi_you_row(DemoRoom&) {}
