// The room of cailleach and its spell, the keselanpatharan wisp, hun-dun, the cyclops.
// PENDING: the room's creatures, their cells and flags come with the creatures.
#include "support/demo/writers.h"

void demo_room_cailleach_cyclops(DemoRoom&) {}
