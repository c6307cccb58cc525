// The demo world, shared by tools/make-demo-data and the tests that run the
// game on it: the base world's 26 fields ("mapdata/map00.msd" to "map25.msd"
// with "mapdata/script.rcd"), the shop map, the guardian maps 0 to 8, the four
// scene maps and the six fog cell patterns. Fields 0 and 1 hold rooms of 1 x 1
// and 2 x 2 screens with tile layers, floors, walls and slopes, objects of
// several types with flag conditions and actions, screen names and exits; the
// other fields are one screen each. Field 1, room 2, screen 1 is where a new
// game starts.
#pragma once

#include <string>

#include "support/map_writer.h"

enum : int {
    DEMO_FIELD_COUNT = 26,
    DEMO_GUARDIAN_MAP_COUNT = 9,
};

MapWorldDesc demo_world();
// Every map file and fog pattern of the demo world under data_folder; false when
// one cannot be written.
bool demo_write_world(const std::string& data_folder);
