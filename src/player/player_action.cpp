#include "player/player_action.h"

// PENDING: with flag word 0 bit 0x20000 set, request the run window (26, 51),
// push the request's ints b, c, d, a, create the shop on list 27, clear the bit
// and return true. Until then no shop opens from a trigger zone.
bool player_run_pending_shop()
{
    return false;
}
