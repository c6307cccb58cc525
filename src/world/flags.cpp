#include "world/flags.h"

uint32_t flag_words[FLAG_WORD_COUNT] = {};

void flags_reset()
{
    for (uint32_t& w : flag_words)
        w = 0;
}
