// The caption override: while set, caption lookups take a fixed text in place
// of the field's own caption. Game thread only.
#pragma once
#include <cstdint>

extern uint8_t caption_override_active;
extern uint16_t caption_override_text;

// Start-up state, for tests.
void caption_reset();
