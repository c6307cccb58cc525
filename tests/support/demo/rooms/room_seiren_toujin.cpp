// The room of seiren, yowie, di-hong, tobihana and toujin.
// PENDING: the room's creatures, their cells and flags come with the creatures.
#include "support/demo/writers.h"

void demo_room_seiren_toujin(DemoRoom&) {}
