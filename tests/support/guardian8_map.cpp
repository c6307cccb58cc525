/*
 * Builds a four-room guardian map whose tile numbers tell its planes and rooms apart. Layers point
 * into the tile vectors and the field into the rooms, so the object must stay where it was built.
 */
#include "support/guardian8_map.h"

#include <cstddef>

Guardian8Map::Guardian8Map(int children)
{
    enum : uint16_t { ALPHA = 0x0800 };
    struct Size {
        uint16_t w, h;
    };
    const Size sizes[ROOMS] = {{32, 24}, {6, 16}, {6, 16}, {32, 3}};
    for (int i = 0; i < ROOMS; i++) {
        const uint8_t planes = uint8_t(i == 0 ? children : 1);
        const size_t area = size_t(sizes[i].w) * sizes[i].h;
        tiles[i].assign(area * planes, 0);
        if (i == 0) {
            for (int child = 0; child < children; child++) {
                // With 18 children, child 0 puts one tile in plane 17 and child 17 puts 18 tiles
                // in plane 0.
                const size_t plane = size_t(children - 1 - child);
                for (int n = 0; n <= child; n++)
                    tiles[i][plane * area + size_t(n)] = uint16_t(ALPHA | (n + 1));
            }
        } else {
            for (size_t n = 0; n < area; n++)
                tiles[i][n] = uint16_t(ALPHA | (i * 10 + n % 10));
        }
        layers[i] = {sizes[i].w, sizes[i].h, planes, tiles[i].data()};
        rooms[i].header = 0;
        rooms[i].layer_count = 1;
        rooms[i].main_layer = 0;
        rooms[i].layers = &layers[i];
        rooms[i].screen_count = 1;
    }
    field.room_count = ROOMS;
    field.rooms = rooms;
}
