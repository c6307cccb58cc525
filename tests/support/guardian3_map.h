// Guardian 3's channel map in memory for tests and benchmarks: the demo tree's
// rooms 0..7 (support/demo/guardian3.h), each room's layers over tiles the map
// owns, so a test may reshape a room before its objects are made.
#pragma once
#include <cstdint>
#include <vector>

#include "data/mapfile.h"
#include "support/map_writer.h"

struct Guardian3Map {
    std::vector<MapRoomDesc> descs;
    std::vector<std::vector<MapLayer>> layers;
    std::vector<RoomMap> rooms;
    FieldMap field{};

    Guardian3Map();
    // Points the rooms at descs again, after a test changed them.
    void rebuild();
    // Tiles of blend kind 1..3 in all planes of room n.
    int tiles_of_kind(int room, int kind) const;
};
