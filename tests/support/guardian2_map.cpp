/*
 * Builds a small field whose strip room follows the guardian's own column heights, while the other
 * rooms share one uniform tile plane. The counting method works from the same heights, so a test
 * can compare what was drawn with what the map holds.
 */
#include "support/guardian2_map.h"

#include <cstddef>

#include "guardians/guardian2/guardian2.h"

Guardian2Map::Guardian2Map()
{
    strip_tiles.assign(size_t(STRIP_WIDTH) * ROWS, 0);
    for (int c = 0; c < STRIP_WIDTH; c++) {
        // Rows are 20 pixels high: a height of 400 gives row 20, and rows 20 to 23 become floor.
        const int floor_row = int(guardian2_column_height(c, 0.0f)) / 20;
        for (int r = 0; r < ROWS; r++) {
            // Bits 11 and 12 hold the blend kind: 0x0800 is kind 1, 0x1000 kind 2 and 0x1800 kind
            // 3.
            uint16_t& t = strip_tiles[size_t(r) * STRIP_WIDTH + c];
            if (r >= floor_row)
                t = uint16_t(0x0800 | (r % 50));
            else if (r < 2)
                t = uint16_t((r == 0 ? 0x1000 : 0x1800) | 60);
        }
    }
    scene_tiles.assign(size_t(SCENE_WIDTH) * ROWS, uint16_t(0x0800 | 1));
    for (int i = 0; i < ROOMS; i++) {
        const bool is_strip = i == GUARDIAN2_ROOM_STRIP;
        // The layers point into the two vectors, which therefore get their full size first and
        // must not be resized afterwards.
        layers[i] = {uint16_t(is_strip ? STRIP_WIDTH : SCENE_WIDTH), uint16_t(ROWS), 1,
                     is_strip ? strip_tiles.data() : scene_tiles.data()};
        rooms[i].layer_count = 1;
        rooms[i].main_layer = 0;
        rooms[i].layers = &layers[i];
        rooms[i].screen_count = 1;
    }
    field.room_count = ROOMS;
    field.rooms = rooms;
}

int Guardian2Map::tiles_of_kind(int code, int kind)
{
    if (kind != 1)
        return 1;
    const int floor_row = int(guardian2_column_height(code, 0.0f)) / 20;
    // Floor row 20 leaves 24 - 20 = 4 tiles; a floor below the last row leaves none.
    return floor_row >= ROWS ? 0 : ROWS - floor_row;
}

