// The final guardian's guardian map in memory for tests: room 0 of one screen
// with `children` planes, plane child i (the tile-layer children run from the
// last plane) holding i + 1 alpha tiles, so a draw's quad count names the child;
// rooms 1 and 2 the door halves (6 x 16 tiles) and room 3 the floor (32 x 3).
#pragma once
#include <cstdint>
#include <vector>

#include "data/mapfile.h"

struct Guardian8Map {
    static constexpr int ROOMS = 4;
    std::vector<uint16_t> tiles[ROOMS];
    MapLayer layers[ROOMS]{};
    RoomMap rooms[ROOMS]{};
    FieldMap field{};

    explicit Guardian8Map(int children = 18);
};
