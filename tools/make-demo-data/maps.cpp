// The demo world: the map files "mapdata/map00.msd" to "map25.msd" and the
// placement file "mapdata/script.rcd". Fields 0 and 1 hold rooms of 1 x 1 and
// 2 x 2 screens with tile layers, floors, walls and slopes, objects with flag
// conditions, screen names and exits; the other fields are empty, so the world
// has the base game's 26 fields. Field 1, room 2, screen 1 is where a new game
// starts.
#include <string>

#include "support/map_writer.h"

namespace {

enum : uint8_t {
    CELL_SOLID = 0x80,
    CELL_SLOPE_FIRST = 0x81,  // ten floor slopes, rising to the right
    CELL_CEILING_SLOPE_FIRST = 0xB5,
    TILE_FLOOR = 51,
    TILE_WALL = 52,
    TILE_SLOPE_FIRST = 53,  // one tile per two slope cells
    TILE_WATER = 60,
    TILE_TORCH = 70,
};

// Solid cells and the tiles over them, kept together.
void demo_solid(MapRoomDesc& room, int x0, int y0, int x1, int y1, uint16_t tile)
{
    map_fill_cells(room, x0, y0, x1, y1, CELL_SOLID);
    map_fill_tiles(room.layers[0], 0, x0 / 2, y0 / 2, (x1 + 1) / 2, (y1 + 1) / 2, tile);
}

// Every screen of the room gets a floor along its bottom, the room's outer
// columns are walls, and each screen has a ramp of the ten floor slopes and a
// ledge with a sloped ceiling underneath.
MapRoomDesc demo_room(uint8_t across, uint8_t down, uint8_t background_depth)
{
    MapRoomDesc room = map_room(across, down);
    for (int row = 0; row < down; row++) {
        int bottom = 48 * (row + 1);
        demo_solid(room, 0, bottom - 4, 64 * across, bottom, TILE_FLOOR);
        for (int col = 0; col < across; col++) {
            int left = 64 * col;
            for (int k = 0; k < 10; k++)
                map_fill_cells(room, left + 20 + k, bottom - 5, left + 21 + k, bottom - 4, uint8_t(CELL_SLOPE_FIRST + k));
            for (int t = 0; t < 5; t++) {
                int x = (left + 20) / 2 + t, y = (bottom - 5) / 2;
                map_fill_tiles(room.layers[0], 0, x, y, x + 1, y + 1, uint16_t(TILE_SLOPE_FIRST + t));
            }
            demo_solid(room, left + 40, bottom - 20, left + 56, bottom - 18, TILE_FLOOR);
            for (int k = 0; k < 10; k++)
                map_fill_cells(room, left + 42 + k, bottom - 18, left + 43 + k, bottom - 17,
                               uint8_t(CELL_CEILING_SLOPE_FIRST + k));
        }
    }
    demo_solid(room, 0, 0, 2, 48 * down, TILE_WALL);
    demo_solid(room, 64 * across - 2, 0, 64 * across, 48 * down, TILE_WALL);
    // A water strip that the field's animated tile runs.
    map_fill_tiles(room.layers[0], 0, 4, 24 * down - 3, 8, 24 * down - 2, TILE_WATER);
    if (background_depth) {
        // A wider, taller backdrop, scrolled slower than the main layer.
        MapLayerDesc back = map_layer(uint16_t(32 * across + 8), uint16_t(24 * down + 6), background_depth);
        for (int y = 0; y < back.height; y += 3)
            map_fill_tiles(back, 0, 0, y, back.width, y + 1, uint16_t(100 + y % 50));
        room.layers.push_back(back);
    }
    return room;
}

// An animated-tile frame: its tile and how long it shows.
uint16_t demo_frame(int tile, int duration) { return uint16_t(tile | duration << 11); }

MapPlacementDesc demo_object(uint16_t type, std::vector<int16_t> params, uint16_t x, uint16_t y)
{
    MapPlacementDesc p;
    p.type = type;
    p.params = std::move(params);
    p.x_units = x;
    p.y_units = y;
    return p;
}

// Flag conditions and actions as the file codes them: code 0 tests a flag for
// the value, code 64 for another value; action code 0 sets the flag.
MapFlagOpDesc demo_if(uint16_t flag, uint8_t value, uint8_t code = 0) { return {flag, value, code}; }

// Screen s of a room across screens wide: exits to its neighbours inside the
// room; the outer edges lead where `outside` says (up, right, down, left).
void demo_link_room(MapRoomDesc& room, uint8_t field, uint8_t room_index, uint8_t across,
                    const uint8_t outside[4][3])
{
    uint8_t down = uint8_t(room.screens.size() / across);
    for (uint8_t s = 0; s < room.screens.size(); s++) {
        int col = s % across, row = s / across;
        const int neighbour[4] = {row > 0 ? s - across : -1, col + 1 < across ? s + 1 : -1,
                                  row + 1 < down ? s + across : -1, col > 0 ? s - 1 : -1};
        for (int dir = 0; dir < 4; dir++) {
            if (neighbour[dir] >= 0)
                map_set_exit(room.screens[s], dir, field, room_index, uint8_t(neighbour[dir]));
            else
                map_set_exit(room.screens[s], dir, outside[dir][0], outside[dir][1], outside[dir][2]);
        }
    }
}

MapFieldDesc demo_field0()
{
    MapFieldDesc field;
    field.graphics = 0;
    field.name = "Meadow";
    field.anim_tiles = {
        {false, {demo_frame(TILE_WATER, 4), demo_frame(TILE_WATER + 1, 4), demo_frame(TILE_WATER + 2, 4),
                 demo_frame(TILE_WATER + 3, 4)}},
        {true, {demo_frame(TILE_TORCH, 8), demo_frame(TILE_TORCH + 1, 8)}},
    };
    field.placements = {demo_object(193, {1, 0}, 0, 0)};

    MapRoomDesc gate = demo_room(1, 1, 1);
    gate.screens[0].name = map_name_codes("Meadow Gate");
    gate.screens[0].unpositioned = {demo_object(188, {2, 40}, 0, 0)};
    MapPlacementDesc chest = demo_object(8, {3, 1}, 26, 20);
    chest.conds = {demo_if(100, 0)};
    chest.actions = {demo_if(100, 1)};
    gate.screens[0].placements = {chest, demo_object(163, {0, 5}, 8, 21)};
    const uint8_t gate_out[4][3] = {{0, 0, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}};
    demo_link_room(gate, 0, 0, 1, gate_out);

    MapRoomDesc hall = demo_room(2, 2, 2);
    hall.placements = {demo_object(146, {90, 150, 200, 100, 0, 4, 0, 0, 2, 0, 0, 0, 0, 0, 255, 255, 255, 1}, 0, 0)};
    const char* names[] = {"North Hall", "Bell Tower", "Cellar", "Deep Cellar"};
    for (int s = 0; s < 4; s++) {
        hall.screens[s].name = map_name_codes(names[s]);
        MapPlacementDesc door = demo_object(15, {int16_t(s), -1}, uint16_t(4 + 6 * s), 21);
        door.conds = {demo_if(101, 1, 64)};
        hall.screens[s].placements = {door};
    }
    const uint8_t hall_out[4][3] = {{0, 1, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
    demo_link_room(hall, 0, 1, 2, hall_out);
    field.rooms = {gate, hall};
    return field;
}

MapFieldDesc demo_field1()
{
    MapFieldDesc field;
    field.graphics = 1;
    field.name = "Ruins";
    field.anim_tiles = {{false, {demo_frame(TILE_WATER, 2), demo_frame(TILE_WATER + 2, 2)}}};

    MapRoomDesc entry = demo_room(1, 1, 0);
    entry.screens[0].name = map_name_codes("Ruins Entry");
    const uint8_t entry_out[4][3] = {{1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    demo_link_room(entry, 1, 0, 1, entry_out);

    MapRoomDesc stair = demo_room(1, 1, 1);
    stair.screens[0].name = map_name_codes("Broken Stair");
    MapPlacementDesc switch_ = demo_object(183, {102, 1}, 16, 19);
    switch_.actions = {demo_if(102, 1)};
    stair.screens[0].placements = {switch_};
    const uint8_t stair_out[4][3] = {{1, 2, 0}, {1, 0, 0}, {1, 1, 0}, {1, 2, 1}};
    demo_link_room(stair, 1, 1, 1, stair_out);

    MapRoomDesc court = demo_room(2, 2, 1);
    const char* names[] = {"Courtyard", "Old Well", "Crypt", "Crypt Gate"};
    for (int s = 0; s < 4; s++) {
        court.screens[s].name = map_name_codes(names[s]);
        MapPlacementDesc gate = demo_object(201, {int16_t(s)}, 30, 18);
        gate.conds = {demo_if(102, 1), demo_if(103, 0, 64)};
        court.screens[s].placements = {gate};
    }
    const uint8_t court_out[4][3] = {{1, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}};
    demo_link_room(court, 1, 2, 2, court_out);
    field.rooms = {entry, stair, court};
    return field;
}

}  // namespace

bool demo_write_maps(const std::string& data)
{
    MapWorldDesc world;
    world.fields = {demo_field0(), demo_field1()};
    world.fields.resize(26);
    return map_write_world(data, world);
}
