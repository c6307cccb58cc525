// Room overlays: the fog and light pattern drawn over a room.
#pragma once
#include <cstdint>

// Lights queued for the overlay this frame (at most 32); the frame loop empties
// the list at the start of every frame.
extern uint8_t room_overlay_light_count;

// Start-up state, for tests.
void overlay_reset();
