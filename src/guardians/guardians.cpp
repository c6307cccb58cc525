/*
 * Holds the guardian room's shared words and sets them all to zero.
 */
#include "guardians/guardians.h"

int32_t guardian_state_words[3] = {};
uint8_t guardian_active = 0;
int32_t guardian_counter = 0;

void guardians_reset()
{
    for (int32_t& w : guardian_state_words)
        w = 0;
    guardian_active = 0;
    guardian_counter = 0;
}
