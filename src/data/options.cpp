#include "data/options.h"

uint8_t* options_buffer = nullptr;

void options_reset()
{
    options_buffer = nullptr;
}

// PENDING: keep the fit mode in the options image (see options.h). Until the
// options block is built the renderer's gx_fit_mode is the only copy.
void options_store_fit_mode(uint8_t) {}
