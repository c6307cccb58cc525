#include "events/fieldctl.h"

uint32_t play_frame_counter = 0;

void fieldctl_reset()
{
    play_frame_counter = 0;
}
