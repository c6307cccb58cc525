// Script data queries and the message log.
#pragma once
#include <cstdint>

// Set once the blinking message-log notice has been shown; cleared on a room
// change, a restart and on entering an extra pack.
extern uint8_t scriptdata_notice_byte;

// Start-up state, for tests.
void scriptdata_reset();
