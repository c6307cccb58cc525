#include "support/demo/terrain_room.h"

#include <cmath>

namespace {

enum : uint8_t {
    CELL_SOLID = 0x80,
};

enum : uint16_t {
    TILE_FLOOR = 51,
    TILE_WALL = 52,
    TILE_ALPHA = 1 << 11,
};

// Solid cells from column x0, row y0 up to (not including) x1, y1, and the
// tiles over them.
void solid(MapRoomDesc& room, int x0, int y0, int x1, int y1, uint16_t tile)
{
    map_fill_cells(room, x0, y0, x1, y1, CELL_SOLID);
    map_fill_tiles(room.layers[0], 0, x0 / 2, y0 / 2, (x1 + 1) / 2, (y1 + 1) / 2, tile | TILE_ALPHA);
}

// A placement at (x, y) in 20-pixel units.
MapPlacementDesc object(uint16_t type, std::vector<int16_t> params, uint16_t x, uint16_t y)
{
    MapPlacementDesc p;
    p.type = type;
    p.params = std::move(params);
    p.x_units = x;
    p.y_units = y;
    return p;
}

MapFlagOpDesc set(uint16_t flag, uint8_t value)
{
    return {flag, value, 0};
}

// A type-17 bar of direction dir (1 right, 2 down), full tiles long, out while
// its flag is 1 and back when it is 0, drawn from the floor tiles.
MapPlacementDesc bar(int16_t dir, int16_t full, uint16_t flag, uint16_t x, uint16_t y)
{
    const int16_t w = dir == 2 ? 20 : int16_t(20 * full), h = dir == 2 ? int16_t(20 * full) : 20;
    MapPlacementDesc b = object(17, {0, dir, 1, full, 10, 50, 8, 300, 20, 10, 50, 8, 300, 20, 0, 0, 20, 20, w, h, 0, 1,
                                     20, -1, 0, 0, 0, -1, 0, 0, 0},
                                x, y);
    b.actions = {set(flag, 1)};
    return b;
}

// A flag timer setting the flag to 1, then 0, one step every p0 * 60 + p1 + 1 frames.
MapPlacementDesc toggle(uint16_t flag, int16_t seconds, int16_t frames)
{
    MapPlacementDesc t = object(13, {seconds, frames}, 0, 0);
    t.actions = {set(flag, 1), set(flag, 0)};
    return t;
}

}  // namespace

MapRoomDesc demo_terrain_room()
{
    MapRoomDesc room = map_room(1, 1);
    solid(room, 0, 44, 36, 48, TILE_FLOOR);
    solid(room, 40, 44, 64, 48, TILE_FLOOR);
    solid(room, 36, 46, 40, 48, TILE_FLOOR);  // the dip under the trapdoor
    solid(room, 0, 0, 2, 48, TILE_WALL);
    solid(room, 62, 0, 64, 48, TILE_WALL);
    solid(room, 22, 40, 32, 44, TILE_FLOOR);  // the ledge
    MapScreenDesc& screen = room.screens[0];
    screen.name = map_name_codes("Field 2 terrain");
    for (int dir = 0; dir < 4; dir++)
        map_set_exit(screen, dir, 2, 0, 0);
    const uint16_t right = DEMO_TERRAIN_RIGHT_BAR_FLAG, door = DEMO_TERRAIN_TRAPDOOR_FLAG;
    const uint16_t pressed = DEMO_TERRAIN_SWITCH_FLAG, down = DEMO_TERRAIN_DOWN_BAR_FLAG;
    screen.placements.push_back(toggle(right, 1, 29));
    screen.placements.push_back(toggle(door, 2, 0));
    screen.placements.push_back(bar(1, 6, right, 3, 16));
    screen.placements.push_back(bar(2, 5, down, 17, 0));
    // A stone of the second area picture, 50 x 40, that shatters when it lands.
    screen.placements.push_back(object(185, {1, 580, 240, 50, 40, 0, 5, 2}, 12, 18));
    screen.placements.push_back(object(48, {1, int16_t(door), 60, DEMO_TRAPDOOR_TEXEL_X, DEMO_TRAPDOOR_TEXEL_Y}, 18, 22));
    screen.placements.push_back(object(169, {5, 10}, 22, 20));
    screen.placements.push_back(object(169, {5, 10}, 22, 18));
    MapPlacementDesc pad = object(170, {33, 0, 0}, 27, 21);
    pad.actions = {set(pressed, 0), set(pressed, 1), set(down, 1)};
    screen.placements.push_back(pad);
    screen.placements.push_back(object(169, {5, 10}, 27, 19));
    return room;
}

void demo_paint_trapdoor_cells(std::vector<uint8_t>& rgba, int width)
{
    auto put = [&](int x, int y, int r, int g, int b, int a) {
        uint8_t* p = &rgba[(size_t(DEMO_TRAPDOOR_TEXEL_Y + y) * size_t(width) + size_t(DEMO_TRAPDOOR_TEXEL_X + x)) * 4];
        p[0] = uint8_t(r);
        p[1] = uint8_t(g);
        p[2] = uint8_t(b);
        p[3] = uint8_t(a);
    };
    // Wood: planks running across with dark seams and rim.
    auto wood = [&](int x, int y, int along, int across, int length, int thickness) {
        const bool rim = along == 0 || across == 0 || along == length - 1 || across == thickness - 1;
        const int k = rim ? 70 : along % 10 == 0 ? 95 : 150 + (along * 5 + across * 3) % 20;
        put(x, y, k, k * 2 / 3, k / 3, 255);
    };
    for (int y = 0; y < 60; y++)
        for (int x = 0; x < 160; x++)
            put(x, y, 0, 0, 0, 0);
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 40; x++)
            wood(x, y, x, y, 40, 20);
    // The drop: two flaps hinged at the outer edges, hanging further each picture.
    const struct {
        int x0, y0, h;
        float degrees;
    } drops[] = {{0, 20, 30, 25.0f}, {40, 0, 60, 50.0f}, {80, 0, 60, 70.0f}, {120, 0, 60, 88.0f}};
    for (const auto& d : drops) {
        const float c = std::cos(d.degrees * 3.14159265f / 180.0f), s = std::sin(d.degrees * 3.14159265f / 180.0f);
        for (int y = 0; y < d.h; y++)
            for (int x = 0; x < 40; x++) {
                // Along and across the left flap, turned about its hinge 10 pixels
                // down its outer edge; the right flap mirrored.
                const float fx = float(x < 20 ? x : 39 - x), fy = float(y) - 10.0f;
                const float along = fx * c + fy * s, across = fx * s - fy * c;
                if (along >= 0.0f && along < 20.0f && across >= 0.0f && across < 10.0f)
                    wood(d.x0 + x, d.y0 + y, int(along), int(across), 20, 10);
            }
    }
}
