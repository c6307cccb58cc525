#include "events/fieldctl.h"

uint32_t play_frame_counter = 0;
int32_t play_time_ms = 0;

void fieldctl_reset()
{
    play_frame_counter = 0;
    play_time_ms = 0;
}
