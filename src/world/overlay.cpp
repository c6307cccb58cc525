#include "world/overlay.h"

uint8_t room_overlay_light_count = 0;

void overlay_reset()
{
    room_overlay_light_count = 0;
}
