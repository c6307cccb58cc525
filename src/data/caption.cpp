/*
 * Keeps the caption override in three plain globals that are cleared together, so no holder
 * outlives its text.
 */
#include "data/caption.h"

uint8_t caption_override_active = 0;
uint16_t caption_override_text = 0;
uint32_t caption_override_holder = 0;

void caption_override_clear()
{
    caption_override_active = 0;
    caption_override_text = 0;
    caption_override_holder = 0;
}

void caption_reset()
{
    caption_override_clear();
}
