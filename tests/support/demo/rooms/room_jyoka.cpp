// The room of jyoka, senounoshi and kakouju.
// PENDING: the room's creatures, their cells and flags come with the creatures.
#include "support/demo/writers.h"

void demo_room_jyoka(DemoRoom&) {}
