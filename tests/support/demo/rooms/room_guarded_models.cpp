// The room of the follower-guarded model creatures: hekaton, kamaitachi, kuusarikku.
// PENDING: the room's creatures, their cells and flags come with the creatures.
#include "support/demo/writers.h"

void demo_room_guarded_models(DemoRoom&) {}
