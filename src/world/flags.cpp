#include "world/flags.h"

uint8_t game_flags[FLAG_COUNT] = {};
uint32_t flag_words[FLAG_WORD_COUNT] = {};

void flags_reset()
{
    for (uint8_t& f : game_flags)
        f = 0;
    for (uint32_t& w : flag_words)
        w = 0;
}

// PENDING: apply operation code 0-25 to one flag (codes 0, 1, 3-10 change it,
// 2 and 11-24 test it, 20 and 23 always pass, 25 and above give 0), logging the
// flag's message when it holds 1. Until then nothing changes and every test fails.
uint8_t flag_op(uint8_t, int32_t, uint16_t)
{
    return 0;
}

// PENDING: test (0), set (1) or clear (2) the bits of flag word mask >> 28 named
// by the mask's low 28 bits. Until then nothing changes.
uint32_t flag_word_op(uint32_t, int32_t)
{
    return 0;
}
