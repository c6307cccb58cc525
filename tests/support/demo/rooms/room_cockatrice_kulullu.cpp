// The room of cockatrice, kulullu, the evegxx emitter and its trigger.
// PENDING: the room's creatures, their cells and flags come with the creatures.
#include "support/demo/writers.h"

void demo_room_cockatrice_kulullu(DemoRoom&) {}
