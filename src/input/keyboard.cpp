#include "input/keyboard.h"

KeyStateTable key_state_table = {};
std::atomic<uint8_t> key_bank_enabled[KEY_BANK_COUNT] = {};
std::atomic<uint8_t> key_input_enabled{0};

void key_reset()
{
    key_state_table = {};
    for (auto& b : key_bank_enabled)
        b.store(0);
    key_input_enabled.store(0);
}

// PENDING: read the key snapshot and update held, press history, repeat pulse and
// counter of every key in the KeyStateTable.
void key_poll() {}

// PENDING: once only (later calls do nothing): switch all four banks off and set
// key_input_enabled. Until then the keyboard stays off.
void key_init() {}
