// Guardian 5's arena map in memory, for its tests and bench: room 0 solid above
// y 40 and below y 440 (the area the machine flies in), rooms 1..8 the scene's
// empty layers. Installed as boss_map while it lives.
#pragma once
#include <cstdint>
#include <vector>

#include "data/mapfile.h"

struct Guardian5ArenaMap {
    std::vector<uint8_t> cells = std::vector<uint8_t>(64 * 48, 0);
    std::vector<uint16_t> tiles = std::vector<uint16_t>(32 * 24, 0);
    MapLayer layers[9]{};
    RoomMap rooms[9]{};
    FieldMap field{};

    Guardian5ArenaMap()
    {
        for (int r = 0; r < 48; r++)
            if (r < 4 || r >= 44)
                for (int c = 0; c < 64; c++)
                    cells[size_t(r) * 64 + size_t(c)] = 0x80;
        for (int i = 0; i < 9; i++) {
            layers[i] = {32, 24, 1, tiles.data()};
            rooms[i].layer_count = 1;
            rooms[i].main_layer = 0;
            rooms[i].layers = &layers[i];
            rooms[i].screen_count = 1;
        }
        rooms[0].coll_width = 64;
        rooms[0].coll_height = 48;
        rooms[0].cells = cells.data();
        field.room_count = 9;
        field.rooms = rooms;
    }
    Guardian5ArenaMap(const Guardian5ArenaMap&) = delete;
    Guardian5ArenaMap& operator=(const Guardian5ArenaMap&) = delete;
};
