// Game flags and flag words.
#pragma once
#include <cstdint>

enum : int {
    FLAG_COUNT = 4096,
    FLAG_WORD_COUNT = 16,
};

// The 4096 one-byte game flags.
extern uint8_t game_flags[FLAG_COUNT];

// Word N of the 16 flag words holds 28 flag bits; a flag-word mask names the word
// in its top four bits.
extern uint32_t flag_words[FLAG_WORD_COUNT];

// PENDING: the flag operations are not built yet.
uint8_t flag_op(uint8_t value, int32_t code, uint16_t flag);
uint32_t flag_word_op(uint32_t mask, int32_t operation);

// Start-up state, for tests.
void flags_reset();
