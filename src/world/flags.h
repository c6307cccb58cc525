// Game flags and flag words.
#pragma once
#include <cstdint>

enum : int { FLAG_WORD_COUNT = 16 };

// Word N of the 16 flag words holds 28 flag bits; a flag-word mask names the word
// in its top four bits.
extern uint32_t flag_words[FLAG_WORD_COUNT];

// Start-up state, for tests.
void flags_reset();
