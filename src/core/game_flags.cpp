/*
 * Tests, sets or clears bits of the flag word that a mask's top four bits select.
 */
#include "core/game_flags.h"

#include <cstring>

uint8_t game_flags[FLAG_COUNT] = {};
uint32_t flag_words[FLAG_WORD_COUNT] = {};

void game_flags_reset()
{
    std::memset(game_flags, 0, sizeof game_flags);
    std::memset(flag_words, 0, sizeof flag_words);
}

uint32_t flag_word_op(uint32_t mask, int32_t operation)
{
    // The shift keeps the index within 0 to 15: 0x30000005 names word 3, bits 0 and 2.
    uint32_t& word = flag_words[mask >> 28];
    switch (operation) {
    case FLAG_WORD_TEST: return word & mask & FLAG_WORD_BITS;
    case FLAG_WORD_SET: word |= mask & FLAG_WORD_BITS; break;
    case FLAG_WORD_CLEAR: word = word & ~mask & FLAG_WORD_BITS; break;
    default: break;
    }
    return 0;
}
