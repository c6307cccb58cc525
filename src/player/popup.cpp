#include "player/popup.h"

// PENDING: create the count pop-up of item id with the amount delta, placed by
// index above the player. Until then nothing is shown.
void inv_gain_popup_spawn(int32_t, int32_t, int32_t) {}
