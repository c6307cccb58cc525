// The tasks play runs under once a game has started where the player stands, as
// a save's restore makes them: the field-mode controller and the clearer of flag
// word 15. Without the clearer a warp's leave-view bit stays set, and the second
// warp's ends the tile planes of both views, so nothing of a room is drawn after
// it.
#pragma once

#include <cstdint>

// False when the pool had no record for one of them.
bool play_controls_create(int32_t play_time_ms = 0);
