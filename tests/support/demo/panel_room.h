// Field 2's panel room, a room of one screen added to the field's rooms: a wall
// panel standing on the floor right of where a field run starts the player,
// which a blow opens, and two sliding blocks (a picture and a window of the
// field's first room's tiles) that a flag timer sends out and back every two
// seconds. Shared by tools/make-demo-data and the tests that run the game on
// the demo world.
#pragma once

#include "support/map_writer.h"

enum : int {
    DEMO_PANEL_FLAG = 90,        // the panel's trigger, set by a blow on it
    DEMO_PANEL_OPENED_FLAG = 91, // set once it has opened
    DEMO_SLIDE_FLAG = 92,        // the sliding blocks' trigger, flipped by the timer
};

// Appends the panel room to the field's rooms (field 2 of the demo world).
void demo_add_panel_room(MapFieldDesc& field, uint8_t field_index);
