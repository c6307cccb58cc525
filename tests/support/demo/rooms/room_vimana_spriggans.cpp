// The room of vimana, zu and spriggans.
// PENDING: the room's creatures, their cells and flags come with the creatures.
#include "support/demo/writers.h"

void demo_room_vimana_spriggans(DemoRoom&) {}
