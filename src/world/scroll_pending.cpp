#include "world/scroll.h"

// PENDING: enter the field anew at (x, y) of the screen, as leaving a guardian
// room does, with the field's music. Until then the player stays where it is.
void warp_to_reload(uint8_t, uint8_t, uint8_t, float, float) {}
