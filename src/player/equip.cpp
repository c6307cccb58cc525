#include "player/equip.h"

uint8_t equip_flags[EQUIP_ITEM_COUNT] = {};

void equip_reset()
{
    for (uint8_t& f : equip_flags)
        f = 0;
}
