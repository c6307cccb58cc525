// The room of the attack emitters (type 198) that fire the guardians' shots.
// PENDING: the room's creatures, their cells and flags come with the creatures.
#include "support/demo/writers.h"

void demo_room_attack_emitters(DemoRoom&) {}
