// The options block: the player's options kept in "tovi.dat".
#pragma once
#include <cstdint>

// PENDING: keep the screen fit mode (0 to 2) in the options image, so that the
// next write of "tovi.dat" holds it.
void options_store_fit_mode(uint8_t mode);
