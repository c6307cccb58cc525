/*
 * Fills eight one-layer rooms whose tile words tell them apart, and links them into one field.
 */
#include "support/guardian4_map.h"

#include <cstddef>

Guardian4Map::Guardian4Map(uint8_t header)
{
    for (int i = 0; i < ROOMS; i++) {
        // Alpha-blended tiles numbered by the room.
        tiles[i].assign(size_t(COLUMNS) * ROWS, uint16_t(0x0800 | (i + 1)));
        // The layer points into the room's own vector, which must keep its size from here on.
        layers[i] = {uint16_t(COLUMNS), uint16_t(ROWS), 1, tiles[i].data()};
        rooms[i].header = header;
        rooms[i].layer_count = 1;
        rooms[i].main_layer = 0;
        rooms[i].layers = &layers[i];
        rooms[i].screen_count = 1;
    }
    field.room_count = ROOMS;
    field.rooms = rooms;
}
