#include "support/demo/panel_room.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace {

constexpr uint8_t CELL_SOLID = 0x80;
constexpr uint16_t TILE_FLOOR = 51 | 1 << 11, TILE_WALL = 52 | 1 << 11;  // alpha-blended

void solid(MapRoomDesc& room, int x0, int y0, int x1, int y1, uint16_t tile)
{
    map_fill_cells(room, x0, y0, x1, y1, CELL_SOLID);
    map_fill_tiles(room.layers[0], 0, x0 / 2, y0 / 2, (x1 + 1) / 2, (y1 + 1) / 2, tile);
}

// A sliding block: direction, shake axis, distance, the shakes of 6 px, a slow
// start that speeds up to 3 px a frame, and sound 60 every 13 frames.
MapPlacementDesc sliding_block(int16_t dir, int16_t across, int16_t distance, int16_t kind, int16_t u, int16_t v,
                               int16_t w, int16_t h, uint16_t x, uint16_t y)
{
    MapPlacementDesc b = map_placement(10,
                                       {0, dir, across, distance, 600, 50, 10, 300, 600, 600, 50, 10, 300, 600, 1,
                                        kind, 0, u, v, w, h, 60, 12, 90, 0x40, 0, 60, 12, 90, 0x40, -200},
                                       x, y);
    b.actions = {{DEMO_SLIDE_FLAG, 1, 0}};
    return b;
}

}  // namespace

void demo_add_panel_room(MapFieldDesc& field, uint8_t field_index)
{
    MapRoomDesc room = map_room(1, 1);
    solid(room, 0, 44, 64, 48, TILE_FLOOR);
    solid(room, 0, 0, 2, 44, TILE_WALL);
    solid(room, 62, 0, 64, 44, TILE_WALL);
    MapScreenDesc& screen = room.screens[0];
    screen.name = map_name_codes("Panel Room");
    // The panel stands on the floor just right of the player's start: a blow sets
    // its trigger (action 2 is action 0's flag), and it opens at once.
    MapPlacementDesc panel = map_placement(45, {}, 19, 19);
    panel.actions = {{DEMO_PANEL_FLAG, 1, 0}, {DEMO_PANEL_OPENED_FLAG, 1, 0}, {DEMO_PANEL_FLAG, 1, 0}};
    MapPlacementDesc timer = map_placement(13, {2, 0}, 0, 0);
    timer.actions = {{DEMO_SLIDE_FLAG, 1, 7}};  // code 7: exclusive or
    screen.placements = {panel, timer,
                         sliding_block(2, 1, 60, 0, 0, 20, 60, 40, 6, 10),
                         sliding_block(3, 0, 60, 4, 0, 440, 80, 40, 24, 8)};
    for (int dir = 0; dir < 4; dir++)
        map_set_exit(screen, dir, field_index, 0, 0);
    field.rooms.push_back(room);
}
