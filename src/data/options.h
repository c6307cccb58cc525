// The options block: the player's options kept in "tovi.dat".
#pragma once
#include <cstdint>

// The 1024-byte options image, from the main heap with the other per-game
// buffers (zeroed there); null before.
extern uint8_t* options_buffer;

// Start-up state (the image forgotten, not freed), for tests.
void options_reset();

// PENDING: keep the screen fit mode (0 to 2) in the options image, so that the
// next write of "tovi.dat" holds it.
void options_store_fit_mode(uint8_t mode);
