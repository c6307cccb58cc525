#include "support/demo_world.h"

#include <cstdio>
#include <string>

#include "support/map_writer.h"
#include "support/png_writer.h"
#include "support/temp_dirs.h"

namespace {

enum : uint8_t {
    CELL_WATER = 5,  // the first kind of water
    CELL_SOLID = 0x80,
    CELL_SLOPE_FIRST = 0x81,  // ten floor slopes, rising to the right
    CELL_CEILING_SLOPE_FIRST = 0xB5,
};

// Tile words: the tile number, its blend kind and orientation.
enum : uint16_t {
    TILE_FLOOR = 51,
    TILE_WALL = 52,
    TILE_SLOPE_FIRST = 53,  // one tile per two slope cells
    TILE_WATER = 60,
    TILE_TORCH = 70,
    TILE_BACKDROP_FIRST = 100,
    TILE_STAR = 160,
    TILE_ALPHA = 1 << 11,     // drawn alpha-blended
    TILE_ADDITIVE = 2 << 11,  // drawn added to what lies behind
    TILE_MIRROR = 0x2000,
    TILE_QUARTER_TURN = 0x4000,
};

// Solid cells and the tiles over them, kept together.
void demo_solid(MapRoomDesc& room, int x0, int y0, int x1, int y1, uint16_t tile)
{
    map_fill_cells(room, x0, y0, x1, y1, CELL_SOLID);
    map_fill_tiles(room.layers[0], 0, x0 / 2, y0 / 2, (x1 + 1) / 2, (y1 + 1) / 2, tile);
}

// Every screen of the room gets a floor along its bottom, the room's outer
// columns are walls, and each screen has a ramp of the ten floor slopes, a ledge
// with a sloped ceiling underneath and a glowing torch.
MapRoomDesc demo_room(uint8_t across, uint8_t down, uint8_t background_depth)
{
    MapRoomDesc room = map_room(across, down);
    MapLayerDesc& main = room.layers[0];
    for (int row = 0; row < down; row++) {
        int bottom = 48 * (row + 1);
        demo_solid(room, 0, bottom - 4, 64 * across, bottom, TILE_FLOOR | TILE_ALPHA);
        for (int col = 0; col < across; col++) {
            int left = 64 * col;
            for (int k = 0; k < 10; k++)
                map_fill_cells(room, left + 20 + k, bottom - 5, left + 21 + k, bottom - 4, uint8_t(CELL_SLOPE_FIRST + k));
            for (int t = 0; t < 5; t++) {
                int x = (left + 20) / 2 + t, y = (bottom - 5) / 2;
                map_fill_tiles(main, 0, x, y, x + 1, y + 1, uint16_t((TILE_SLOPE_FIRST + t) | TILE_ALPHA));
            }
            demo_solid(room, left + 40, bottom - 20, left + 56, bottom - 18, TILE_FLOOR | TILE_ALPHA);
            // The ledge's end stone lies turned.
            map_fill_tiles(main, 0, (left + 54) / 2, (bottom - 20) / 2, (left + 56) / 2, (bottom - 18) / 2,
                           TILE_FLOOR | TILE_ALPHA | TILE_QUARTER_TURN);
            for (int k = 0; k < 10; k++)
                map_fill_cells(room, left + 42 + k, bottom - 18, left + 43 + k, bottom - 17,
                               uint8_t(CELL_CEILING_SLOPE_FIRST + k));
            map_fill_tiles(main, 0, left / 2 + 4, bottom / 2 - 16, left / 2 + 5, bottom / 2 - 15,
                           TILE_TORCH | TILE_ADDITIVE);
        }
    }
    demo_solid(room, 0, 0, 2, 48 * down, TILE_WALL | TILE_ALPHA);
    demo_solid(room, 64 * across - 2, 0, 64 * across, 48 * down, TILE_WALL | TILE_ALPHA | TILE_MIRROR);
    // A water strip that the field's animated tile runs; the backdrop shows through it.
    map_fill_tiles(main, 0, 4, 24 * down - 3, 8, 24 * down - 2, TILE_WATER | TILE_ALPHA);
    if (background_depth) {
        // A backdrop between one screen and the room's size: it scrolls at half
        // the main layer's speed. Plane 1, behind plane 0, holds additive stars.
        MapLayerDesc back = map_layer(uint16_t(32 + 16 * (across - 1)), uint16_t(24 + 12 * (down - 1)),
                                      background_depth);
        for (int y = 0; y < back.height; y += 3)
            map_fill_tiles(back, 0, 0, y, back.width, y + 1, uint16_t((TILE_BACKDROP_FIRST + y % 50) | TILE_ALPHA));
        for (int y = 0; background_depth > 1 && y < back.height; y++)
            for (int x = 0; x < back.width; x++)
                if ((x * 7 + y * 3) % 11 == 0)
                    map_fill_tiles(back, 1, x, y, x + 1, y + 1, TILE_STAR | TILE_ADDITIVE);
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
    // Fog drifting down 1.5 px a frame, added to the room at an alpha cycling
    // between 200 and 100.
    hall.placements = {demo_object(146, {90, 150, 200, 100, 0, 0, 4, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 0, 0)};
    const char* names[] = {"North Hall", "Bell Tower", "Cellar", "Deep Cellar"};
    for (int s = 0; s < 4; s++) {
        hall.screens[s].name = map_name_codes(names[s]);
        MapPlacementDesc door = demo_object(15, {int16_t(s), -1}, uint16_t(4 + 6 * s), 21);
        door.conds = {demo_if(101, 1, 64)};
        hall.screens[s].placements = {door};
    }
    const uint8_t hall_out[4][3] = {{0, 1, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
    demo_link_room(hall, 0, 1, 2, hall_out);
    // A stone door in the cellar, made of room 2's tiles: solid, pulsing blue,
    // and crumbling plane by plane once flag 105 is set.
    MapPlacementDesc stone_door = demo_object(14, {2, 1, 1, 0, 4, 1, 0, 255, 4, 120, 0, 0, 0, 0}, 12, 34);
    stone_door.conds = {demo_if(105, 0)};
    stone_door.actions = {demo_if(106, 1)};
    hall.screens[2].placements.push_back(stone_door);
    MapRoomDesc stones;
    stones.layers = {map_layer(4, 3, 2)};
    map_fill_tiles(stones.layers[0], 0, 0, 0, 4, 3, TILE_WALL | TILE_ALPHA);
    map_fill_tiles(stones.layers[0], 1, 1, 1, 3, 2, TILE_STAR | TILE_ADDITIVE);
    stones.coll_width = 8;
    stones.coll_height = 6;
    stones.cells.assign(48, CELL_SOLID);
    field.rooms = {gate, hall, stones};
    return field;
}

// The courtyard's pool under its water tiles (screen 2): water of the first kind
// 120 wide and 60 deep, its lower half dug into the floor, the player can dive in.
void demo_courtyard_pool(MapRoomDesc& court)
{
    constexpr int left = 6, right = 18, top = 88, bottom = 94;  // cells
    map_fill_cells(court, left, top, right, bottom, CELL_WATER);
    map_fill_tiles(court.layers[0], 0, left / 2, top / 2, right / 2, bottom / 2, TILE_WATER | TILE_ALPHA);
}

// The courtyard's first screen: a glow over the torch that spins in and out and
// then sets screen flag 40; a mode-1 dust cloud over the floor that waits for that
// flag; and sparks rising from the ledge, which room loading warms up so that
// they are already in the air when the screen is first seen.
std::vector<MapPlacementDesc> demo_courtyard_effects()
{
    MapPlacementDesc glow = demo_object(34, {2, 1, 120, 120, 40, 40, 0, 200, 0, 90, 1, 3}, 1, 5);
    glow.conds = {demo_if(40, 0)};
    glow.actions = {demo_if(40, 1)};
    MapPlacementDesc dust = demo_object(37, {1, 1, 120, 40, 15, 230, 220, 190}, 14, 20);
    dust.conds = {demo_if(40, 1)};
    MapPlacementDesc sparks = demo_object(
        35, {1, 0, 1, 120, 20, 3, 2, 60, 230, 20, 40, 50, 90, 50, 90, -20, 20, 0, 0, -90, -40, 0, 1, 1, -4, 4}, 21,
        13);
    return {glow, dust, sparks};
}

// The courtyard's first screen, its switches: a tile gate three cells high
// (the strip of pictures at texel (800, 140) of the tile sheet) that opens while
// flag 112 is 1; a strike switch armed by flag 102 whose blow sets flag 112 and
// leaves a bonus sprite of item 19 (its collection sets flag 113); a timer that
// toggles screen flag 41 every 1.5 seconds, with a dust cloud puffing each time
// it turns on and a timed trigger counting in flag 42 how often it held for half
// a second; and an area trigger in front of the switch that, after the player
// has stood there a second, lights a glow over the gate (screen flag 43).
std::vector<MapPlacementDesc> demo_courtyard_switches()
{
    MapPlacementDesc gate = demo_object(9, {0, 3, 0, 0, DEMO_GATE_TEXEL_X, DEMO_GATE_TEXEL_Y}, 8, 19);
    gate.actions = {demo_if(112, 1)};
    MapPlacementDesc strike = demo_object(44, {30, 1, 0, 0, 0, 0}, 25, 20);
    strike.actions = {demo_if(112, 1), demo_if(102, 1), demo_if(112, 1), demo_if(113, 1)};
    MapPlacementDesc timer = demo_object(13, {1, 30}, 0, 0);
    timer.actions = {demo_if(41, 1, 7)};  // code 7: exclusive or
    MapPlacementDesc puff = demo_object(37, {1, 1, 80, 20, 6, 200, 210, 230}, 20, 14);
    puff.conds = {demo_if(41, 1)};
    MapPlacementDesc counter = demo_object(11, {0, 30}, 0, 0);
    counter.conds = {demo_if(41, 1)};
    counter.actions = {demo_if(42, 1, 1)};  // code 1: add
    MapPlacementDesc front = demo_object(20, {1, 0, 0, 0, 6, 5}, 19, 17);
    front.actions = {demo_if(43, 1)};
    MapPlacementDesc light = demo_object(34, {1, 1, 60, 60, 20, 20, 0, 220, 0, 60, 0, 0}, 7, 16);
    light.conds = {demo_if(43, 1)};
    return {gate, strike, timer, puff, counter, front, light};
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
    // A flag switch holding its flag-word bit while the player is in the room.
    stair.screens[0].placements = {demo_object(183, {0}, 16, 19)};
    const uint8_t stair_out[4][3] = {{1, 2, 0}, {1, 0, 0}, {1, 1, 0}, {1, 2, 1}};
    demo_link_room(stair, 1, 1, 1, stair_out);

    // Field-wide: the field's music switch, and an area trigger over the whole
    // screen that waits for flag 102.
    MapPlacementDesc trigger = demo_object(20, {0, 0, 0, 0, 32, 24}, 0, 0);
    trigger.conds = {demo_if(102, 1)};
    trigger.actions = {demo_if(104, 1)};
    field.placements = {demo_object(193, {2, 0}, 0, 0), trigger};

    MapRoomDesc court = demo_room(2, 2, 1);
    // Still light, tinted blue, while the stair's switch is off.
    MapPlacementDesc light = demo_object(146, {0, 0, 160, 120, 0, 0, 4, 1, 2, 0, 0, 0, 1, 2, 90, 30, 0, 1}, 0, 0);
    light.conds = {demo_if(102, 0)};
    court.placements = {light};
    const char* names[] = {"Courtyard", "Old Well", "Crypt", "Crypt Gate"};
    for (int s = 0; s < 4; s++) {
        court.screens[s].name = map_name_codes(names[s]);
        MapPlacementDesc gate = demo_object(201, {int16_t(s)}, 30, 18);
        gate.conds = {demo_if(102, 1), demo_if(103, 0, 64)};
        court.screens[s].placements = {gate};
    }
    demo_courtyard_pool(court);
    for (const MapPlacementDesc& p : demo_courtyard_effects())
        court.screens[0].placements.push_back(p);
    for (const MapPlacementDesc& p : demo_courtyard_switches())
        court.screens[0].placements.push_back(p);
    // The screen a new game starts on: a panel that lives with the room, a
    // creature that marks itself defeated, a pickup and a creature that only
    // comes once the well's flag is set.
    MapPlacementDesc panel = demo_object(12, {0, 2, 60}, 6, 16);
    MapPlacementDesc slime = demo_object(60, {0, 1, 0, 3}, 20, 21);
    slime.actions = {demo_if(110, 1)};
    slime.conds = {demo_if(110, 0)};
    MapPlacementDesc ghost = demo_object(36, {1, 0, 0, 2}, 26, 10);
    ghost.conds = {demo_if(111, 1)};
    court.screens[1].placements.push_back(panel);
    court.screens[1].placements.push_back(slime);
    court.screens[1].placements.push_back(demo_object(181, {105, 1}, 12, 20));
    court.screens[1].placements.push_back(ghost);
    // The first thing the player meets: walking to the start screen's left edge
    // sets flag 102, which arms the courtyard's strike switch and lets its gates be.
    MapPlacementDesc arming = demo_object(20, {0, 0, 0, 0, 3, 24}, 32, 0);
    arming.conds = {demo_if(102, 0)};
    arming.actions = {demo_if(102, 1)};
    court.screens[1].placements.push_back(arming);
    const uint8_t court_out[4][3] = {{1, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}};
    demo_link_room(court, 1, 2, 2, court_out);
    field.rooms = {entry, stair, court};
    return field;
}

// Fields 2 to 25: one screen each, leading back to the first field's gate.
MapFieldDesc demo_small_field(int index)
{
    MapFieldDesc field;
    field.graphics = uint8_t(index % 2);
    field.name = "Field " + std::to_string(index);
    MapRoomDesc room = demo_room(1, 1, 0);
    room.screens[0].name = map_name_codes(field.name.c_str());
    room.screens[0].placements = {demo_object(163, {0, 5}, 8, 21)};
    const uint8_t out[4][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    demo_link_room(room, uint8_t(index), 0, 1, out);
    field.rooms = {room};
    return field;
}

// A field of one room of across x down screens, for the maps read alone.
MapFieldDesc demo_single_room(uint8_t graphics, uint8_t across, uint8_t down)
{
    MapFieldDesc field;
    field.graphics = graphics;
    field.rooms = {demo_room(across, down, 1)};
    return field;
}

bool demo_write_field(const std::string& data, const char* name, const MapFieldDesc& field)
{
    std::vector<uint8_t> bytes = map_msd_bytes(field);
    return temp_write_file(data + "/" + name, bytes.data(), bytes.size());
}

// The area picture colours of graphics numbers 0 and 1: the tile sheet, then
// the second picture.
struct DemoAreaPicture {
    const char* name;
    uint8_t r, g, b;
};
const DemoAreaPicture demo_area_pictures[] = {
    {"map00_1.png", 120, 200, 120},
    {"eveg00.png", 200, 160, 120},
    {"map01_1.png", 160, 160, 210},
    {"eveg01.png", 210, 140, 160},
};

// A texel of picture k (0 shut .. 3 open) of the tile gate, 20 x 60: stone posts
// on both sides under a lintel, and three iron bars that rise a third of the
// way with each picture. False where the picture is clear.
bool demo_gate_texel(int k, int x, int y, uint8_t rgba[4])
{
    const bool post = x < 3 || x > 16, lintel = y < 6;
    const bool bar = (x == 6 || x == 7 || x == 12 || x == 13) && y >= 6 && y < 60 - 18 * k;
    const bool rivet = bar && y % 12 == 8;
    if (!post && !lintel && !bar)
        return false;
    const int shade = post || lintel ? 150 + (x * 7 + y * 3) % 5 * 12 : rivet ? 230 : 120 + x % 2 * 40;
    rgba[0] = uint8_t(post || lintel ? shade * 9 / 10 : shade * 7 / 10);
    rgba[1] = uint8_t(post || lintel ? shade * 8 / 10 : shade * 8 / 10);
    rgba[2] = uint8_t(post || lintel ? shade * 6 / 10 : shade);
    rgba[3] = 255;
    return true;
}

// 1000 x 200 tiles of 20 pixels, each tile shaded by its number with light top
// and left edges, dark right and bottom edges and a fine grain that differs
// from texel to texel, so a wrong tile, a turned one, a stretched one or a seam
// shows. Tile 0 is empty; the water tiles have holes. The tile gate's pictures
// lie over the tiles at (DEMO_GATE_TEXEL_X, DEMO_GATE_TEXEL_Y).
std::vector<uint8_t> demo_sheet_pixels(uint8_t r, uint8_t g, uint8_t b)
{
    const int w = DEMO_SHEET_WIDTH, h = DEMO_SHEET_HEIGHT;
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            int tile = (y / 20) * 50 + x / 20;
            int tx = x % 20, ty = y % 20;
            int k = tx == 0 || ty == 0 ? 255 : tx == 19 || ty == 19 ? 40 : 96 + tile % 7 * 20 + (tx * 3 + ty) % 8 * 4;
            bool hole = tile == 0 || (tile >= TILE_WATER && tile < TILE_WATER + 4 && (x / 4 + y / 4) % 2 == 0);
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(r * k / 255);
            p[1] = uint8_t(g * k / 255);
            p[2] = uint8_t(b * k / 255);
            p[3] = hole ? 0 : 255;
            const int gx = x - DEMO_GATE_TEXEL_X, gy = y - DEMO_GATE_TEXEL_Y;
            if (gx >= 0 && gx < 80 && gy >= 0 && gy < 60 && !demo_gate_texel(gx / 20, gx % 20, gy, p))
                p[3] = 0;
        }
    return px;
}

}  // namespace

std::vector<uint8_t> demo_tile_sheet(int graphics)
{
    const DemoAreaPicture& p = demo_area_pictures[graphics % 2 * 2];
    return demo_sheet_pixels(p.r, p.g, p.b);
}

bool demo_write_tile_sheet(const std::string& path, uint8_t r, uint8_t g, uint8_t b)
{
    return png_write_file(path, DEMO_SHEET_WIDTH, DEMO_SHEET_HEIGHT, demo_sheet_pixels(r, g, b).data());
}

bool demo_write_area_pictures(const std::string& folder)
{
    for (const DemoAreaPicture& p : demo_area_pictures)
        if (!demo_write_tile_sheet(folder + "/" + p.name, p.r, p.g, p.b))
            return false;
    return true;
}

MapWorldDesc demo_world()
{
    MapWorldDesc world;
    world.fields = {demo_field0(), demo_field1()};
    for (int i = 2; i < DEMO_FIELD_COUNT; i++)
        world.fields.push_back(demo_small_field(i));
    return world;
}

bool demo_write_world(const std::string& data)
{
    if (!map_write_world(data, demo_world()))
        return false;
    bool ok = demo_write_field(data, "mapdata/shop.msd", demo_single_room(0, 1, 1));
    for (int i = 0; i < DEMO_GUARDIAN_MAP_COUNT; i++) {
        char name[32];
        std::snprintf(name, sizeof name, "mapdata/boss%02d.msd", i);
        ok = ok && demo_write_field(data, name, demo_single_room(uint8_t(i % 2), 1, 1));
    }
    for (const char* name : {"mapdata/opening.msd", "mapdata/title.msd", "mapdata/ending1.msd", "mapdata/ending2.msd"})
        ok = ok && demo_write_field(data, name, demo_single_room(1, 2, 1));
    // Fog cell patterns: 9 x 7 cells of the 12-column fog picture.
    for (int i = 0; i < 6; i++) {
        std::vector<uint8_t> cells(63);
        for (size_t c = 0; c < cells.size(); c++)
            cells[c] = uint8_t((c * 5 + size_t(i) * 7) % 24);
        char name[32];
        std::snprintf(name, sizeof name, "fogmap/fog%02d.dat", i);
        ok = ok && temp_write_file(data + "/" + name, cells.data(), cells.size());
    }
    return ok;
}
