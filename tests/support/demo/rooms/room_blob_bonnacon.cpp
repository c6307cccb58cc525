// The room of the blob ambusher, bonnacon, the fire jets and gyojin.
// PENDING: the room's creatures, their cells and flags come with the creatures.
#include "support/demo/writers.h"

void demo_room_blob_bonnacon(DemoRoom&) {}
