// Script data queries and the message log.
#pragma once
#include <cstdint>

// Set once the blinking message-log notice has been shown; cleared on a room
// change, a restart and on entering an extra pack.
extern uint8_t scriptdata_notice_byte;

// PENDING: the script data queries and the message log are not built yet.
// The message of a game flag (0: none), and logging a message once.
int32_t scriptdata_message_for_flag(int32_t flag);
int32_t scriptdata_log_message(int32_t message_id);

// Start-up state, for tests.
void scriptdata_reset();
