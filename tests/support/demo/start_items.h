// The items lying on the demo tree's start screen (field 1, room 2, screen 1,
// the courtyard's upper right) for a new player to walk onto: the talk key
// (item 20), the blade sub-weapon (item 8, which brings its first ammunition)
// and one more blade (item 107), in a row on the floor right of the start.
#pragma once

#include <vector>

#include "support/map_writer.h"

// Room coordinates of the pickups' left edges (each 40 wide and 40 high under a
// picture of its item, its top at DEMO_START_ITEMS_Y, standing on the floor),
// for the tests and field-shot.
enum : int {
    DEMO_TALK_KEY_X = 1080,  // screen x 440
    DEMO_BLADE_X = 1140,
    DEMO_BLADE_AMMO_X = 1200,
    DEMO_START_ITEMS_Y = 400,
};

std::vector<MapPlacementDesc> demo_start_items();
