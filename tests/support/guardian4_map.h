// Guardian 4's guardian map in memory for tests and benchmarks: rooms 0..7 of one
// screen (32 x 24 tiles, one layer), each tile word naming its room, and a room
// count that a test may lower to leave rooms out.
#pragma once
#include <cstdint>
#include <vector>

#include "data/mapfile.h"

struct Guardian4Map {
    static constexpr int ROOMS = 8, COLUMNS = 32, ROWS = 24;
    std::vector<uint16_t> tiles[ROOMS];
    MapLayer layers[ROOMS]{};
    RoomMap rooms[ROOMS]{};
    FieldMap field{};

    // header: the rooms' header byte (non-zero draws them from the guardian picture).
    explicit Guardian4Map(uint8_t header = 1);
};
