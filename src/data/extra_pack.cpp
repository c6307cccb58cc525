#include "data/extra_pack.h"

uint8_t extra_pack_active = 0;

void extra_pack_reset()
{
    extra_pack_active = 0;
}

// PENDING: when an extra pack is active and "./data/%s/%s" of its folder path and
// "language/%s/font02.png" of the current language exists, write that path into
// path (at most size bytes) and return true; otherwise false. Until then no pack
// has a picture sheet of its own.
bool data_pack_font02_path(char*, size_t)
{
    return false;
}

// PENDING: when an extra pack is active, leave it: free its data, put the base
// data, random state and music back. Until then no pack is ever entered.
void data_leave_pack() {}
