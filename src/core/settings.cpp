/*
 * Holds the display settings with their start-up values and folds arbitrary numbers into a valid
 * range.
 */
#include "core/settings.h"

int32_t cfg_full_screen = 0;
int32_t cfg_resolution = 9999;
int32_t cfg_stereo = 0;
int32_t cfg_depth = 3;
int32_t cfg_filter = 0;
int32_t cfg_mask = 1;
int32_t cfg_win_size = 0;
uint8_t cfg_extra_menu = 0;

void cfg_set_defaults()
{
    cfg_mask = 1;
    cfg_filter = 0;
    cfg_full_screen = 0;
    cfg_resolution = 9999;
    cfg_win_size = 0;
    cfg_stereo = 0;
    cfg_depth = 3;
}

void cfg_reset()
{
    cfg_set_defaults();
    cfg_extra_menu = 0;
}

int32_t cfg_modulo(int32_t value, int32_t m)
{
    // The remainder takes the sign of value: -1 % 3 is -1, so adding 3 gives 2.
    int32_t r = value % m;
    return r < 0 ? r + m : r;
}
