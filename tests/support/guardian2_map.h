// Guardian 2's arena map in memory for tests and benchmarks: 13 rooms, room 9
// the floor strip, whose column c holds tiles from the floor height of code c
// down.
#pragma once
#include <cstdint>
#include <vector>

#include "data/mapfile.h"

struct Guardian2Map {
    static constexpr int ROOMS = 13, STRIP_WIDTH = 93, ROWS = 24, SCENE_WIDTH = 32;
    std::vector<uint16_t> strip_tiles, scene_tiles;
    MapLayer layers[ROOMS]{};
    RoomMap rooms[ROOMS]{};
    FieldMap field{};

    // Each strip column gets tiles of blend kind 1 from its floor row down, and
    // one of kind 2 and one of kind 3 in its top two rows.
    Guardian2Map();
    // Tiles of kinds 1..3 in column c.
    static int tiles_of_kind(int code, int kind);
};

