// The caption override: while set, caption lookups take a fixed text in place
// of the field's own caption. Game thread only.
#pragma once
#include <cstdint>

extern uint8_t caption_override_active;
extern uint16_t caption_override_text;
// The serial of the override task that set the lookup (0: none). Rooms of one
// area often share a text, so the text alone cannot tell whose hold it is.
extern uint32_t caption_override_holder;

// Clears the lookup and its holder.
void caption_override_clear();

// Start-up state, for tests.
void caption_reset();
