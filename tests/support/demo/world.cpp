#include "support/demo/world.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "support/demo/attract.h"
#include "support/demo/captions.h"
#include "support/demo/ending.h"
#include "support/demo/courtyard_ways.h"
#include "support/demo/shop.h"
#include "support/demo/hazards.h"
#include "support/demo/mechanisms.h"
#include "support/demo/menu.h"
#include "support/demo/menu_pages.h"
#include "support/demo/panel_room.h"
#include "support/demo/scenery.h"
#include "support/demo/start_items.h"
#include "support/demo/terrain_room.h"
#include "support/demo/title.h"
#include "support/demo/warp.h"
#include "support/demo/rosters.h"
#include "support/map_writer.h"
#include "support/png_writer.h"
#include "support/temp_dirs.h"
#include "world/coll.h"

namespace {

enum : uint8_t {
    CELL_WATER = 5,  // the first kind of water
    CELL_SOLID = 0x80,
    CELL_CEILING_SLOPE_FIRST = 0xB5,
};

// Tile words: the tile number, its blend kind and orientation.
enum : uint16_t {
    TILE_FLOOR = 51,
    TILE_WALL = 52,
    TILE_RAMP_FIRST = 53,  // one tile per two cells of the ramp, cut to their shape
    TILE_PIT_FLOOR = 59,   // open over floor: the foot of a pit 30 pixels deep
    TILE_WATER = 60,
    TILE_FOUL_WATER = 64,  // two tiles side by side: water that hurts
    TILE_TORCH = 70,
    TILE_BACKDROP_FIRST = 100,
    TILE_STAR = 160,
    TILE_ALPHA = 1 << 11,     // drawn alpha-blended
    TILE_ADDITIVE = 2 << 11,  // drawn added to what lies behind
    TILE_MIRROR = 0x2000,
    TILE_QUARTER_TURN = 0x4000,
};

// Set once the player has stood a second before the courtyard's strike switch,
// which lights the glow over its tile gate; a screen flag.
constexpr uint16_t DEMO_GATE_GLOW_FLAG = 43;

// Solid cells and the tiles over them, kept together.
void demo_solid(MapRoomDesc& room, int x0, int y0, int x1, int y1, uint16_t tile)
{
    map_fill_cells(room, x0, y0, x1, y1, CELL_SOLID);
    map_fill_tiles(room.layers[0], 0, x0 / 2, y0 / 2, (x1 + 1) / 2, (y1 + 1) / 2, tile);
}

// Every screen of the room gets a floor along its bottom, the room's outer
// columns are walls, and each screen has a ramp on its floor (demo_ramp_cells),
// a ledge with a sloped ceiling underneath and a glowing torch.
MapRoomDesc demo_room(uint8_t across, uint8_t down, uint8_t background_depth)
{
    MapRoomDesc room = map_room(across, down);
    MapLayerDesc& main = room.layers[0];
    for (int row = 0; row < down; row++) {
        int bottom = 48 * (row + 1);
        demo_solid(room, 0, bottom - 4, 64 * across, bottom, TILE_FLOOR | TILE_ALPHA);
        for (int col = 0; col < across; col++) {
            int left = 64 * col;
            const int ramp_left = left + DEMO_RAMP_COLUMN, ramp_row = bottom - 48 + DEMO_RAMP_ROW;
            for (int k = 0; k < DEMO_RAMP_CELLS; k++)
                map_fill_cells(room, ramp_left + k, ramp_row, ramp_left + k + 1, ramp_row + 1, demo_ramp_cells[k]);
            for (int t = 0; t < DEMO_RAMP_CELLS / 2; t++) {
                int x = ramp_left / 2 + t, y = ramp_row / 2;
                map_fill_tiles(main, 0, x, y, x + 1, y + 1, uint16_t((TILE_RAMP_FIRST + t) | TILE_ALPHA));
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

// Flag conditions and actions as the file codes them: code 0 tests a flag for
// the value, code 64 for another value; action code 0 sets the flag.
MapPlacementDesc demo_object(uint16_t type, std::vector<int16_t> params, uint16_t x, uint16_t y)
{
    return map_placement(type, std::move(params), x, y);
}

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

// The gate room's rewards and dangers, from the player's start rightward: the
// key that opens chests (a pickup), a chest on the floor that sinks and sets flag
// 100 (its action sets flag 109), and a stack of two breakable blocks against the
// east wall that record bits of flag 108 and leave coins. Between the chest and
// the blocks, under the ledge, a pit 20 pixels deep hurts while flag 107 is
// clear; a countdown of 0:30 at the top of the screen sets flag 107 when it runs
// out, and turns red for its last ten seconds. Each hurt knocks the player back
// and no jump starts until it lands, so the pit lies clear of both ways in: the
// player walks in from the ruins' entry at the west wall and from the
// courtyard east of the blocks, each beside a doorway down into the crossroads.
std::vector<MapPlacementDesc> demo_gate_rewards(MapRoomDesc& gate)
{
    constexpr int pit_left = 48, pit_right = 54, floor_top = 44, pit_bottom = 46;  // cells
    map_fill_cells(gate, pit_left, floor_top, pit_right, pit_bottom, 0);
    map_fill_tiles(gate.layers[0], 0, pit_left / 2, floor_top / 2, pit_right / 2, pit_bottom / 2, 0);
    MapPlacementDesc pit = demo_object(16, {1, 1, 1, 1, 3, 1, 1, 4}, pit_left / 2, floor_top / 2);
    pit.conds = {demo_if(107, 0)};

    MapPlacementDesc countdown = demo_object(177, {264, 20, 0, 30, 0, 10, -1, 30, 31}, 0, 0);
    countdown.conds = {demo_if(107, 0)};
    countdown.actions = {demo_if(107, 1)};

    // Dust grey, sinking and rising in 40 frames, the narrow chest of the enemy sheet.
    MapPlacementDesc chest = demo_object(8, {2, 40, 100, 4, 0, 240, 220, 0, 0, 40}, 22, 21);
    chest.conds = {demo_if(100, 0)};
    chest.actions = {demo_if(109, 1)};

    // Hit, break and landing sounds 7, 8 and 9; the upper block breaks lower in pitch.
    MapPlacementDesc lower = demo_object(0, {1, 10, 108, 1, 0, 7, 8, 9, 0}, 27, 20);
    MapPlacementDesc upper = demo_object(0, {1, 5, 108, 2, 1, 7, 8, 9, -40}, 27, 18);
    std::vector<MapPlacementDesc> out = {pit, countdown, chest, lower, upper};
    demo_push_pickup(out, demo_pickup_once(demo_object(181, {105, 1, 2, 15}, 18, 20), DEMO_MEADOW_LIFE_TAKEN_FLAG));
    return out;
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
    gate.screens[0].unpositioned = {demo_object(188, {2, 0, -452, 0, 0}, 0, 0)};
    gate.screens[0].placements = {demo_object(163, {0, 5, 0, 0, 0, 1, 0, 0, 0, -1}, 8, 21)};
    for (const MapPlacementDesc& p : demo_gate_rewards(gate))
        gate.screens[0].placements.push_back(p);
    demo_shop_ending_door(gate);
    const uint8_t gate_out[4][3] = {{0, 0, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}};
    demo_link_room(gate, 0, 0, 1, gate_out);

    MapRoomDesc hall = demo_room(2, 2, 2);
    // Fog drifting down 1.5 px a frame, added to the room at an alpha cycling
    // between 200 and 100.
    hall.placements = {demo_object(146, {90, 150, 200, 100, 0, 0, 4, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 0, 0)};
    const char* names[] = {"North Hall", "Bell Tower", "Cellar", "Deep Cellar"};
    for (int s = 0; s < 4; s++) {
        hall.screens[s].name = map_name_codes(names[s]);
        // A push door standing on the floor, its picture strip cut from the tile
        // sheet; the left screens' doors are pushed from the east (mirrored).
        const bool west = s % 2 == 0;
        // Room units: each screen's door lies at the same place of its screen.
        MapPlacementDesc door =
            demo_object(15, {int16_t(west), 0, 0, 560, 140}, uint16_t((west ? 8 : 17) + 32 * (s % 2)),
                        uint16_t(19 + 24 * (s / 2)));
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

// The courtyard's pool (screen 2): water of the first kind 120 wide and 60 deep,
// its lower half dug into the floor, the player can dive in. It drains life, so
// its tiles are foul water, dark red with rising bubbles.
void demo_courtyard_pool(MapRoomDesc& court)
{
    constexpr int left = 6, right = 18, top = 88, bottom = 94;  // cells
    map_fill_cells(court, left, top, right, bottom, CELL_WATER);
    for (int x = left / 2; x < right / 2; x++)
        map_fill_tiles(court.layers[0], 0, x, top / 2, x + 1, bottom / 2, uint16_t((TILE_FOUL_WATER + x % 2) | TILE_ALPHA));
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
    MapPlacementDesc strike =
        demo_object(44, {30, 1, 0, 0, 0, 0}, DEMO_STRIKE_SWITCH_X / 20, DEMO_STRIKE_SWITCH_Y / 20);
    strike.actions = {demo_if(112, 1), demo_if(102, 1), demo_if(112, 1), demo_if(113, 1)};
    MapPlacementDesc timer = demo_object(13, {1, 30}, 0, 0);
    timer.actions = {demo_if(41, 1, 7)};  // code 7: exclusive or
    MapPlacementDesc puff = demo_object(37, {1, 1, 80, 20, 6, 200, 210, 230}, 20, 14);
    puff.conds = {demo_if(41, 1)};
    MapPlacementDesc counter = demo_object(11, {0, 30}, 0, 0);
    counter.conds = {demo_if(41, 1)};
    counter.actions = {demo_if(42, 1, 1)};  // code 1: add
    // In front of the switch: the floor from the hole's east edge to 20
    // pixels past the switch's right side.
    constexpr int front_x = (DEMO_COURTYARD_HOLE_X + DEMO_COURTYARD_HOLE_W) / 20, front_end = 25;
    MapPlacementDesc front = demo_object(20, {1, 0, 0, 0, front_end - front_x, 5}, front_x, 17);
    front.actions = {demo_if(DEMO_GATE_GLOW_FLAG, 1)};
    MapPlacementDesc light = demo_object(34, {1, 1, 60, 60, 20, 20, 0, 220, 0, 60, 0, 0}, 7, 16);
    light.conds = {demo_if(DEMO_GATE_GLOW_FLAG, 1)};
    return {gate, strike, timer, puff, counter, front, light};
}

// The way round the courtyard: a hole in the first screen's floor left of the
// strike switch drops the player into the crypt below, and a doorway in the
// broken stair's west wall leads back into the start screen. A player walking
// left from the switch walks into the hole and drops; one going on west jumps
// it. A kerb a tile high stands at its west side only: the dog, let out west
// of it, turns there and never drops into the crypt.
void demo_courtyard_loop(MapRoomDesc& court, MapRoomDesc& stair)
{
    map_fill_cells(court, DEMO_COURTYARD_HOLE_X / 10, 44, (DEMO_COURTYARD_HOLE_X + DEMO_COURTYARD_HOLE_W) / 10, 48, 0);
    map_fill_tiles(court.layers[0], 0, DEMO_COURTYARD_HOLE_X / 20, 22, (DEMO_COURTYARD_HOLE_X + DEMO_COURTYARD_HOLE_W) / 20,
                   24, 0);
    demo_solid(court, DEMO_COURTYARD_HOLE_X / 10 - 2, 42, DEMO_COURTYARD_HOLE_X / 10, 44, TILE_FLOOR | TILE_ALPHA);
    map_fill_cells(stair, 0, 30, 2, 44, 0);
    map_fill_tiles(stair.layers[0], 0, 0, 15, 1, 22, 0);
}

MapFieldDesc demo_field1()
{
    MapFieldDesc field;
    field.graphics = 1;
    field.name = "Ruins";
    field.anim_tiles = {{false, {demo_frame(TILE_WATER, 2), demo_frame(TILE_WATER + 2, 2)}}};

    MapRoomDesc entry = demo_room(1, 1, 0);
    entry.screens[0].name = map_name_codes("Ruins Entry");
    // A doorway in the right wall, at the height of the floor: the way out that
    // the screen's right exit names, and a gap a throw flies through.
    map_fill_cells(entry, 62, 30, 64, 44, 0);
    map_fill_tiles(entry.layers[0], 0, 31, 15, 32, 22, 0);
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
    // A doorway in the west wall of the top row, over the first screen's higher
    // floor by it: walking out of it leaves the field for the meadow.
    map_fill_cells(court, 0, 34, 2, 42, 0);
    map_fill_tiles(court.layers[0], 0, 0, 17, 1, 21, 0);
    // Still light, tinted blue, over the whole room. It fades once the glow over
    // the first screen's gate is lit, by a screen flag that is cleared as soon as
    // another screen is shown: a player who walks on finds it lit again, in a new
    // game as in one loaded from a save.
    MapPlacementDesc light = demo_object(146, {0, 0, 160, 120, 0, 0, 4, 1, 2, 0, 0, 0, 1, 2, 90, 30, 0, 1}, 0, 0);
    light.conds = {demo_if(DEMO_GATE_GLOW_FLAG, 0)};
    court.placements = {light};
    const char* names[] = {"Courtyard", "Old Well", "Crypt", "Crypt Gate"};
    for (int s = 0; s < 4; s++) {
        court.screens[s].name = map_name_codes(names[s]);
    }
    demo_courtyard_ways(court);
    demo_shop_doors(court);
    demo_menu_pages_place(court);
    demo_courtyard_pool(court);
    for (const MapPlacementDesc& p : demo_courtyard_effects())
        court.screens[0].placements.push_back(p);
    for (const MapPlacementDesc& p : demo_courtyard_switches())
        court.screens[0].placements.push_back(p);
    // The screen a new game starts on: a panel that lives with the room, a
    // pickup, a creature that only comes once the well's flag is set, and two
    // walkers on the ledge. Nothing walks its floor: a player new to the game
    // walks either way from the start, or stands there where the crossroads'
    // way home lands, untouched. (A slime crawled it once, leaping at a player
    // standing there; the bone yard's ledge shows one.) The panel, its own picture on the field's
    // second area picture, rises from the floor under the place a new game
    // starts to beside the ledge at one pixel a frame, bounces and rests at each
    // end and turns there.
    MapPlacementDesc panel =
        demo_object(12, {2, DEMO_PANEL_TEXEL_X, DEMO_PANEL_TEXEL_Y, DEMO_PANEL_W, DEMO_PANEL_H, 10, 0, 60, 20, 960, 280,
                         70, 180, 270, 1, 0, 0, 100},
                    48, 22);
    // (Positions are room units: this screen begins 32 units in.)
    MapPlacementDesc ghost = demo_object(36, {1, 0, 0, 2}, 32 + 26, 10);
    ghost.conds = {demo_if(111, 1)};
    court.screens[1].placements.push_back(panel);
    demo_push_pickup(court.screens[1].placements,  // on the ramp
                     demo_pickup_once(demo_object(181, {105, 1, 2, 15}, 32 + 12, 20), DEMO_RAMP_LIFE_TAKEN_FLAG));
    court.screens[1].placements.push_back(ghost);
    for (const MapPlacementDesc& p : demo_menu_pickups())
        court.screens[1].placements.push_back(p);
    // On the well's ledge: a leucrocota walking right, whose defeat sets flag 120
    // for good, and a walking sheet creature walking left; both turn at its ends.
    // The panel tops out flush with the ledge, its right side at the ledge's
    // left end, and a walker treats a box as ground: one reaching that end
    // while the panel rested there stepped onto it and rode it down to the
    // floor. The ledge's first stone is left out, so a gap of one stone lies
    // between them, which the walkers turn at and a player jumps.
    map_fill_cells(court, 64 + DEMO_START_LEDGE_GAP_X / 10, 28, 64 + DEMO_START_LEDGE_X / 10, 30, 0);
    map_fill_tiles(court.layers[0], 0, (640 + DEMO_START_LEDGE_GAP_X) / 20, 14, (640 + DEMO_START_LEDGE_X) / 20, 15, 0);
    MapPlacementDesc leucrocota = demo_object(89, {1, 1, 2, 3, 2, 3}, 55, 13);
    leucrocota.conds = {demo_if(120, 0)};
    leucrocota.actions = {demo_if(120, 1)};
    court.screens[1].placements.push_back(leucrocota);
    court.screens[1].placements.push_back(demo_object(1, {0, 2, 0, 2}, 58, 12));
    // The courtyard's first screen: west of a pit in the floor, 60 wide and 30
    // deep, the floor lies a tile higher up to the west doorway. The black dog,
    // shut in there by the tile gate east of the pit until the strike switch
    // opens it, leaps the pit eastward and down; coming back it finds that
    // higher floor in its way and turns at the pit, so once out it never returns
    // to the doorway, and a player fallen into the pit jumps out westward clear of
    // it. A ceiling flyer hangs under the ledge; a hanuman walks the ledge, clear
    // of the floor in front of the switch, so that a player coming in from the
    // right strikes the switch before it meets them. Each defeat sets a flag for
    // good (121, 122, 123).
    demo_solid(court, 2, 42, 8, 44, TILE_FLOOR | TILE_ALPHA);
    map_fill_cells(court, 8, 44, 14, 47, 0);
    // No ramp: the dog, which turns at its hills, has the floor up to the hole.
    map_fill_cells(court, DEMO_RAMP_COLUMN, DEMO_RAMP_ROW, DEMO_RAMP_COLUMN + DEMO_RAMP_CELLS, DEMO_RAMP_ROW + 1, 0);
    map_fill_tiles(court.layers[0], 0, DEMO_RAMP_COLUMN / 2, DEMO_RAMP_ROW / 2,
                   (DEMO_RAMP_COLUMN + DEMO_RAMP_CELLS) / 2, DEMO_RAMP_ROW / 2 + 1, 0);
    map_fill_tiles(court.layers[0], 0, 4, 22, 7, 23, 0);
    map_fill_tiles(court.layers[0], 0, 4, 23, 7, 24, TILE_PIT_FLOOR | TILE_ALPHA);
    const struct {
        uint16_t type;
        std::vector<int16_t> params;
        uint16_t x, y, flag;
    } fighters[] = {
        {2, {0, 1, 0, 0, 2}, 22, 15, 121},
        {115, {1, 1, 2, 3, 2, 3}, 1, 19, 122},
        {81, {0, 1, 3, 3, 2, 3, 2}, 23, 12, 123},
    };
    for (const auto& f : fighters) {
        MapPlacementDesc p = demo_object(f.type, f.params, f.x, f.y);
        p.conds = {demo_if(f.flag, 0)};
        p.actions = {demo_if(f.flag, 1)};
        court.screens[0].placements.push_back(p);
    }
    // The first thing the player meets: walking to the start screen's left edge
    // sets flag 102, which arms the courtyard's strike switch and lets its gates be.
    MapPlacementDesc arming = demo_object(20, {0, 0, 0, 0, 3, 24}, 32, 0);
    arming.conds = {demo_if(102, 0)};
    arming.actions = {demo_if(102, 1)};
    court.screens[1].placements.push_back(arming);
    for (const MapPlacementDesc& p : demo_warp_pickups())
        court.screens[1].placements.push_back(p);
    for (const MapPlacementDesc& p : demo_start_items())
        court.screens[1].placements.push_back(p);
    const uint8_t court_out[4][3] = {{1, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}};
    demo_link_room(court, 1, 2, 2, court_out);
    demo_courtyard_loop(court, stair);
    field.rooms = {entry, stair, court, demo_gate_chamber()};
    return field;
}

// Fields 2 to 25: one screen each, leading back to the first field's gate;
// fields 23 and 24 lie side by side as one area, so that leaving one for the
// other scrolls.
MapFieldDesc demo_small_field(int index)
{
    MapFieldDesc field;
    field.graphics = uint8_t(index % 2);
    field.name = "Field " + std::to_string(index);
    MapRoomDesc room = demo_room(1, 1, 0);
    room.screens[0].name = map_name_codes(field.name.c_str());
    room.screens[0].placements = {demo_object(163, {0, 5, 0, 0, 0, 1, 0, 0, 0, -1}, 8, 21)};
    uint8_t out[4][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    if (index == 23)
        out[1][0] = 24;
    if (index == 24)
        out[3][0] = 23;
    demo_link_room(room, uint8_t(index), 0, 1, out);
    field.rooms = {room};
    return field;
}

// Field 3, the riders' field: one room of two screens.
// Screen 0: a ledge at y 400 with a tumbling block on it, a pit past the ledge
// that the block falls through (setting flag 140), and beyond it a rising gate
// that waits for the flag. Screen 1: a floor, then a pool of water with a
// tilting raft on it.
MapFieldDesc demo_field3()
{
    MapFieldDesc field;
    field.graphics = 0;  // the second area picture of graphics 0 holds the riders' cells
    field.name = "Field 3";
    field.anim_tiles = {{false, {demo_frame(TILE_WATER, 4), demo_frame(TILE_WATER + 2, 4)}}};
    MapRoomDesc room = map_room(2, 1);
    demo_solid(room, 0, 0, 2, 48, TILE_WALL | TILE_ALPHA);
    demo_solid(room, 2, 40, 44, 48, TILE_FLOOR | TILE_ALPHA);    // the ledge
    demo_solid(room, 52, 40, 94, 48, TILE_FLOOR | TILE_ALPHA);   // past the pit, into screen 1
    demo_solid(room, 94, 46, 126, 48, TILE_FLOOR | TILE_ALPHA);  // the pool's bottom
    demo_solid(room, 126, 0, 128, 48, TILE_WALL | TILE_ALPHA | TILE_MIRROR);
    map_fill_cells(room, 94, 40, 126, 46, 5);  // water of the first medium, its surface level with the floor
    map_fill_tiles(room.layers[0], 0, 47, 20, 63, 23, TILE_WATER | TILE_ALPHA);
    room.screens[0].name = map_name_codes("Tumbling Ledge");
    room.screens[1].name = map_name_codes("Raft Pool");
    MapPlacementDesc block = demo_object(172, {0}, 18, 18);
    block.actions = {demo_if(140, 1)};
    MapPlacementDesc gate = demo_object(165, {120}, 28, 17);
    gate.actions = {demo_if(140, 1), demo_if(141, 1)};
    room.screens[0].placements = {block, gate};
    room.screens[1].placements = {demo_object(168, {0, 3}, 47, 20)};
    const uint8_t out[4][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    demo_link_room(room, 3, 0, 2, out);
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
    bool creatures;      // the creature cells drawn over its top rows
    bool orb_particles;  // the particle orb's pictures
    bool riders;         // taller, with the riders' cells
};
const DemoAreaPicture demo_area_pictures[] = {
    {"map00_1.png", 120, 200, 120, false, false, false},
    {"eveg00.png", 200, 160, 120, false, true, true},
    {"map01_1.png", 160, 160, 210, false, false, false},
    {"eveg01.png", 210, 140, 160, true, true, false},
};

// The second area pictures run on for 100 rows under their tiles: graphics 0's
// with the riders' cells, graphics 1's with three of hanuman's.
constexpr int DEMO_RIDERS_SHEET_HEIGHT = 300;

struct DemoPixels {
    std::vector<uint8_t>& px;
    int x0, y0, w, h;  // the cell being drawn
    int stride = DEMO_SHEET_WIDTH;  // texels of a picture row

    void put(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
    {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        uint8_t* p = &px[(size_t(y0 + y) * size_t(stride) + size_t(x0 + x)) * 4];
        p[0] = r;
        p[1] = g;
        p[2] = b;
        p[3] = a;
    }
    void rect(int x, int y, int rw, int rh, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
    {
        for (int j = y; j < y + rh; j++)
            for (int i = x; i < x + rw; i++)
                put(i, j, r, g, b, a);
    }
    // A filled ellipse, darker toward its rim.
    void blob(int cx, int cy, int rx, int ry, uint8_t r, uint8_t g, uint8_t b)
    {
        for (int j = -ry; j <= ry; j++)
            for (int i = -rx; i <= rx; i++) {
                const int d = i * i * ry * ry + j * j * rx * rx, edge = rx * rx * ry * ry;
                if (d > edge)
                    continue;
                const int k = 255 - 90 * d / (edge ? edge : 1);
                put(cx + i, cy + j, uint8_t(r * k / 255), uint8_t(g * k / 255), uint8_t(b * k / 255));
            }
    }
    void eye(int x, int y, int r)
    {
        blob(x, y, r, r, 250, 250, 250);
        rect(x - r / 2, y - r / 2, r, r, 20, 20, 30);
    }
    void cross(int x, int y)
    {
        for (int k = -2; k <= 2; k++) {
            put(x + k, y + k, 20, 20, 30);
            put(x + k, y - k, 20, 20, 30);
        }
    }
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

// The field's own creature cells (their cells face left): the walking sheet
// creature's row of nine 40 x 40 cells at the top (0..5 walking, 6 and 7
// turning, 8 defeated), and the leucrocota's ten 60 x 20 cells under it (0..5
// walking, 6..8 turning, 9 defeated).
void demo_creature_cells(std::vector<uint8_t>& px)
{
    static const int step[6] = {0, 2, 4, 2, 0, -2};
    for (int cell = 0; cell < 9; cell++) {
        DemoPixels c{px, cell * 40, 0, 40, 40};
        c.rect(0, 0, 40, 40, 0, 0, 0, 0);
        if (cell == 8) {
            c.blob(20, 33, 17, 6, 120, 90, 150);
            c.cross(14, 31);
            c.cross(26, 31);
            continue;
        }
        const int k = cell < 6 ? step[cell] : 0;
        c.rect(11 + k, 31, 5, 9, 90, 50, 130);
        c.rect(24 - k, 31, 5, 9, 90, 50, 130);
        c.blob(20, 21, 15, 13, 170, 100, 220);
        if (cell < 6) {
            c.eye(10, 17, 4);
        } else {
            c.eye(cell == 6 ? 13 : 17, 17, 4);
            c.eye(cell == 6 ? 23 : 27, 17, 4);
        }
    }
    for (int cell = 0; cell < 10; cell++) {
        DemoPixels c{px, cell * 60, 40, 60, 20};
        c.rect(0, 0, 60, 20, 0, 0, 0, 0);
        if (cell == 9) {
            c.blob(31, 15, 22, 4, 170, 130, 70);
            c.blob(12, 14, 6, 5, 190, 150, 80);
            c.cross(11, 13);
            for (int leg = 0; leg < 4; leg++)
                c.rect(20 + leg * 8, 6, 2, 6, 120, 80, 40);
            continue;
        }
        const int k = cell < 6 ? step[cell] / 2 : 0;
        for (int leg = 0; leg < 4; leg++)
            c.rect(20 + leg * 8 + (leg % 2 ? k : -k), 14, 3, 6, 120, 80, 40);
        c.blob(33, 10, 20, 6, 200, 150, 80);
        c.rect(50, 5, 8, 2, 150, 100, 50);  // the tail
        const int head = cell < 6 ? 10 : 18 + (cell - 6) * 12;
        c.blob(head, 7, 7, 6, 220, 170, 90);
        c.eye(head - 3, 5, 2);
        c.rect(head - 7, 10, 5, 1, 90, 30, 30);  // the mouth
    }
}

// The black dog's nine 48 x 26 cells in a row from (0, 60), facing left: 0..3
// running, 4 skidding, 5 crouching, 6 rising, 7 falling, 8 dead.
void demo_blackdog_cells(std::vector<uint8_t>& px)
{
    static const int stride[4] = {-4, -1, 3, 0};
    for (int cell = 0; cell < 9; cell++) {
        DemoPixels c{px, cell * 48, 60, 48, 26};
        c.rect(0, 0, 48, 26, 0, 0, 0, 0);
        const uint8_t fur = 60;
        if (cell == 8) {
            c.blob(26, 21, 18, 4, fur, fur, fur + 20);
            c.blob(8, 20, 6, 4, fur, fur, fur + 20);
            c.cross(7, 19);
            continue;
        }
        const int lift = cell == 5 ? 4 : cell == 6 ? -3 : cell == 7 ? -1 : 0;  // crouch, rise, fall
        const int k = cell < 4 ? stride[cell] : cell == 4 ? -5 : 0;
        for (int leg = 0; leg < 4; leg++) {
            const int x = 12 + leg * 8 + (leg % 2 ? k : -k);
            const int len = cell == 6 || cell == 7 ? 4 : cell == 5 ? 3 : 7;
            c.rect(x, 18 + lift, 3, len, fur - 20, fur - 20, fur);
        }
        c.blob(26, 13 + lift, 16, 6, fur, fur, fur + 20);
        c.rect(40, 9 + lift, 7, 2, fur, fur, fur + 20);  // the tail
        c.blob(9, 9 + lift, 7, 6, fur + 10, fur + 10, fur + 30);
        c.rect(1, 10 + lift, 5, 3, fur + 10, fur + 10, fur + 30);  // the muzzle
        c.blob(7, 7 + lift, 2, 2, 230, 40, 40);                   // a red eye
        c.rect(11, 2 + lift, 3, 4, fur - 10, fur - 10, fur + 10); // an ear
    }
}

// Hanuman's cells of set 63: 22 cells of 40 x 44 (demo_hanuman_cell_at) (0..5
// walking left, 6..11 right, 12..15 turning, 16..19 throwing, 20..21
// defeated), the burst's 60 x 60 glow at (880, 60) and a chain segment's
// 80 x 30 streak at (880, 130).
void demo_hanuman_cells(std::vector<uint8_t>& px)
{
    static const int step[6] = {0, 2, 4, 2, 0, -2};
    for (int cell = 0; cell < 22; cell++) {
        int x0, y0;
        demo_hanuman_cell_at(cell, x0, y0);
        DemoPixels c{px, x0, y0, 40, 44};
        c.rect(0, 0, 40, 44, 0, 0, 0, 0);
        const uint8_t r = 170, g = 120, b = 70;
        if (cell >= 20) {
            c.blob(20, 38, 17, 5, r, g, b);
            c.blob(cell == 20 ? 6 : 34, 36, 6, 5, 220, 180, 140);
            c.cross(cell == 20 ? 5 : 35, 35);
            continue;
        }
        // Which way it looks: -1 left, 1 right, 0 to the front.
        const int look = cell < 6 || cell == 16 || cell == 17 ? -1
                         : (cell >= 6 && cell < 12) || cell == 18 || cell == 19 ? 1
                                                                                 : 0;
        const int k = cell < 12 ? step[cell % 6] : 0;
        c.rect(13 + k, 34, 5, 10, r - 40, g - 40, b - 30);
        c.rect(23 - k, 34, 5, 10, r - 40, g - 40, b - 30);
        c.blob(20, 25, 10, 11, r, g, b);
        c.rect(20 - 14 * look - 1, 30, 2 + 10 * (look != 0), 2, r - 30, g - 30, b - 30);  // the tail
        c.blob(20 + 4 * look, 10, 8, 8, r, g, b);
        c.blob(20 + 6 * look, 12, 5, 4, 230, 190, 150);  // the face
        c.eye(17 + 6 * look, 10, 2);
        c.eye(23 + 6 * look, 10, 2);
        if (cell >= 16) {
            // The throwing arm: raised to wind up, thrown forward to release.
            const bool release = cell == 17 || cell == 19;
            const int side = cell < 18 ? -1 : 1;
            if (release)
                c.rect(side < 0 ? 0 : 28, 20, 12, 4, r, g, b);
            else
                c.rect(side < 0 ? 8 : 28, 0, 4, 16, r, g, b);
            c.blob(release ? (side < 0 ? 2 : 38) : (side < 0 ? 10 : 30), release ? 22 : 2, 3, 3, 255, 220, 120);
        }
    }
    DemoPixels burst{px, 880, 60, 60, 60};
    DemoPixels streak{px, 880, 130, 80, 30};
    burst.rect(0, 0, 60, 60, 0, 0, 0, 0);
    streak.rect(0, 0, 80, 30, 0, 0, 0, 0);
    for (int j = 0; j < 60; j++)
        for (int i = 0; i < 60; i++) {
            const float u = (float(i) - 29.5f) / 30.0f, v = (float(j) - 29.5f) / 30.0f;
            const float d = std::max(0.0f, 1.0f - std::sqrt(u * u + v * v));
            burst.put(i, j, 255, uint8_t(160 + 90 * d), uint8_t(60 + 150 * d), uint8_t(255.0f * d * d));
        }
    for (int j = 0; j < 30; j++)
        for (int i = 0; i < 80; i++) {
            const float u = (float(i) - 39.5f) / 40.0f, v = (float(j) - 14.5f) / 15.0f;
            const float d = std::max(0.0f, 1.0f - std::sqrt(u * u * 0.6f + v * v));
            streak.put(i, j, 255, uint8_t(200 + 50 * d), uint8_t(120 + 120 * d), uint8_t(255.0f * std::min(1.0f, d * 1.6f)));
        }
}

// The ambient motes' six pictures over tiles 195..199 and the sheet's right
// margin: round glows of 20 x 20 at (900 + 20 n, 60), each in another hue.
void demo_mote_cells(std::vector<uint8_t>& px, int h)
{
    static const uint8_t hues[6][3] = {{255, 255, 200}, {200, 255, 255}, {255, 220, 255},
                                       {220, 255, 200}, {255, 230, 180}, {200, 220, 255}};
    for (int n = 0; n < 6 && h >= 80; n++)
        for (int y = 0; y < 20; y++)
            for (int x = 0; x < 20; x++) {
                const float dx = float(x) - 9.5f, dy = float(y) - 9.5f;
                const float fall = 1.0f - std::sqrt(dx * dx + dy * dy) / 10.0f;
                uint8_t* p = &px[(size_t(60 + y) * DEMO_SHEET_WIDTH + size_t(900 + 20 * n + x)) * 4];
                const float a = fall > 0.0f ? fall * fall : 0.0f;
                p[0] = uint8_t(float(hues[n][0]) * a);
                p[1] = uint8_t(float(hues[n][1]) * a);
                p[2] = uint8_t(float(hues[n][2]) * a);
                p[3] = uint8_t(255.0f * a);
            }
}

// Whether texel (tx, ty) of a ramp tile lies above the floor of its
// cells: a ramp tile's lower half holds two cells of the ramp, its upper half
// nothing; the pit's foot is open over its upper cells.
bool demo_ramp_tile_clear(int tile, int tx, int ty)
{
    if (tile == TILE_PIT_FLOOR)
        return ty < 10;
    if (tile < TILE_RAMP_FIRST || tile >= TILE_RAMP_FIRST + DEMO_RAMP_CELLS / 2)
        return false;
    const uint8_t code = demo_ramp_cells[2 * (tile - TILE_RAMP_FIRST) + tx / 10];
    return ty < 10 || float(ty - 10) + 0.5f < coll_cell_floor_depth(code, float(tx % 10) + 0.5f);
}

// The pictures of the ways a player must find, over tiles 200.. of the sheet:
// picture k lies at texel (40 k, 80), 40 wide, 40 high (60 for the doors).
constexpr int DEMO_MARK_TEXEL_Y = 80;

int demo_mark_height(DemoWayMark mark)
{
    return mark >= DEMO_MARK_GOODS_DOOR ? 60 : 40;
}

void demo_paint_way_marks(std::vector<uint8_t>& px)
{
    for (int k = 0; k < DEMO_MARK_COUNT; k++) {
        const DemoWayMark mark = DemoWayMark(k);
        DemoPixels c{px, 40 * k, DEMO_MARK_TEXEL_Y, 40, demo_mark_height(mark)};
        c.rect(0, 0, 40, c.h, 0, 0, 0, 0);
        switch (mark) {
        case DEMO_MARK_TALK:
            // A post with a speech bubble.
            c.rect(18, 22, 4, 18, 120, 80, 40);
            c.blob(20, 11, 17, 10, 245, 245, 235);
            c.rect(14, 19, 6, 5, 245, 245, 235);
            for (int dot = 0; dot < 3; dot++)
                c.rect(11 + 8 * dot, 10, 3, 3, 40, 40, 60);
            break;
        case DEMO_MARK_STATUE:
            // A grey figure on a plinth.
            c.rect(6, 32, 28, 8, 110, 110, 120);
            c.rect(13, 14, 14, 18, 170, 170, 180);
            c.blob(20, 9, 6, 6, 190, 190, 200);
            c.rect(9, 16, 4, 12, 150, 150, 160);
            c.rect(27, 16, 4, 12, 150, 150, 160);
            break;
        case DEMO_MARK_SAVE:
            // A slab with a glowing ring and a light rising from it.
            for (int y = 0; y < 32; y++)
                c.rect(12, y, 16, 1, 120, 220, 255, uint8_t(8 * y));
            c.rect(4, 32, 32, 8, 60, 90, 140);
            c.blob(20, 34, 12, 3, 170, 240, 255);
            c.blob(20, 34, 7, 2, 60, 90, 140);
            break;
        case DEMO_MARK_ENTRANCE:
            // A dark opening with steps going down and an arrow.
            c.rect(2, 0, 36, 40, 90, 70, 50);
            c.rect(6, 4, 28, 36, 15, 12, 10);
            for (int step = 0; step < 4; step++)
                c.rect(6 + 7 * step, 22 + 5 * step, 28 - 7 * step, 3, 70, 60, 50);
            c.rect(18, 6, 4, 8, 250, 210, 60);
            for (int i = 0; i < 6; i++)
                c.rect(14 + i, 14 + i, 12 - 2 * i, 1, 250, 210, 60);
            break;
        default: {
            // A wooden door under a sign: a coin for the goods, a bubble for the
            // talk, a question mark for the picked messages.
            c.rect(4, 16, 32, 44, 80, 50, 30);
            c.rect(7, 19, 26, 41, 140, 90, 50);
            c.rect(19, 19, 2, 41, 100, 60, 30);
            c.rect(26, 40, 3, 3, 230, 200, 90);
            c.rect(6, 0, 28, 14, 60, 40, 25);
            if (mark == DEMO_MARK_GOODS_DOOR) {
                c.blob(20, 7, 5, 5, 250, 210, 60);
            } else if (mark == DEMO_MARK_TALK_DOOR) {
                c.blob(20, 6, 9, 4, 245, 245, 235);
                c.rect(15, 9, 3, 3, 245, 245, 235);
            } else {
                c.rect(17, 2, 6, 2, 245, 245, 235);
                c.rect(22, 3, 2, 4, 245, 245, 235);
                c.rect(19, 6, 3, 3, 245, 245, 235);
                c.rect(19, 11, 3, 2, 245, 245, 235);
            }
            break;
        }
        }
    }
}

// The foul water's two tiles: dark red, see-through, with rising bubbles and a
// sickly rim along its top texel rows.
void demo_paint_foul_water(std::vector<uint8_t>& px)
{
    for (int t = 0; t < 2; t++) {
        const int tile = TILE_FOUL_WATER + t;
        DemoPixels c{px, tile % 50 * 20, tile / 50 * 20, 20, 20};
        for (int y = 0; y < 20; y++)
            for (int x = 0; x < 20; x++)
                c.put(x, y, uint8_t(120 + (x * 5 + y * 3) % 7 * 6), 20, 50, 190);
        c.rect(0, 0, 20, 2, 150, 200, 60);
        c.blob(5 + 8 * t, 12, 2, 2, 240, 150, 170);
        c.blob(13 - 6 * t, 5, 1, 1, 240, 150, 170);
    }
}

// 1000 x h texels of tiles of 20 pixels (the sheet runs on to 1024 for the motes), each tile shaded by its number with light top
// and left edges, dark right and bottom edges and a fine grain that differs
// from texel to texel, so a wrong tile, a turned one, a stretched one or a seam
// shows. Tile 0 is empty; the water tiles have holes. The tile gate's pictures
// lie over the tiles at (DEMO_GATE_TEXEL_X, DEMO_GATE_TEXEL_Y).
std::vector<uint8_t> demo_sheet_pixels(uint8_t r, uint8_t g, uint8_t b, int h = DEMO_SHEET_HEIGHT)
{
    const int w = DEMO_SHEET_WIDTH;
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            int tile = (y / 20) * 50 + x / 20;
            int tx = x % 20, ty = y % 20;
            int k = tx == 0 || ty == 0 ? 255 : tx == 19 || ty == 19 ? 40 : 96 + tile % 7 * 20 + (tx * 3 + ty) % 8 * 4;
            if (tile >= TILE_BACKDROP_FIRST && tile < TILE_BACKDROP_FIRST + 50)
                k = k * 2 / 5;  // the backdrop stays dim, so that nobody takes it for a floor
            bool hole = tile == 0 || (tile >= TILE_WATER && tile < TILE_WATER + 4 && (x / 4 + y / 4) % 2 == 0);
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            if (x >= DEMO_SHEET_TILE_WIDTH) {
                p[0] = p[1] = p[2] = p[3] = 0;
                continue;
            }
            p[0] = uint8_t(r * k / 255);
            p[1] = uint8_t(g * k / 255);
            p[2] = uint8_t(b * k / 255);
            p[3] = hole || demo_ramp_tile_clear(tile, tx, ty) ? 0 : 255;
            const int gx = x - DEMO_GATE_TEXEL_X, gy = y - DEMO_GATE_TEXEL_Y;
            if (gx >= 0 && gx < 80 && gy >= 0 && gy < 60 && !demo_gate_texel(gx / 20, gx % 20, gy, p))
                p[3] = 0;
        }
    return px;
}

// The painters of a tile picture over its tiles: the ambient motes (which cut
// their pictures from the tile picture), the way marks, the gate numbers'
// plaques and the foul water. A creature picture leaves those texels to its
// creatures' cells.
void demo_sheet_painters(std::vector<DemoSheetPainter>& painters, int h, bool tiles)
{
    if (!tiles)
        return;
    painters.push_back({"the motes", [h](std::vector<uint8_t>& px, int) { demo_mote_cells(px, h); }});
    painters.push_back({"the way marks", [](std::vector<uint8_t>& px, int) { demo_paint_way_marks(px); }});
    painters.push_back({"the room captions", [](std::vector<uint8_t>& px, int) { demo_captions_paint_plaques(px); }});
    painters.push_back({"the foul water", [](std::vector<uint8_t>& px, int) { demo_paint_foul_water(px); }});
}

// The particle orb's pictures, drawn added to the screen: a glowing streak on
// black, its head to the right and its tail thinning to the left, each picture
// a little longer and brighter in another hue.
void demo_orb_particle_cells(std::vector<uint8_t>& px)
{
    static const uint8_t hues[DEMO_ORB_PARTICLE_PICTURES][3] = {
        {255, 120, 60}, {255, 170, 70}, {255, 220, 120}, {255, 150, 200}};
    for (int n = 0; n < DEMO_ORB_PARTICLE_PICTURES; n++) {
        DemoPixels c{px, n * DEMO_ORB_PARTICLE_W, DEMO_ORB_PARTICLE_Y, DEMO_ORB_PARTICLE_W, DEMO_ORB_PARTICLE_H};
        c.rect(0, 0, DEMO_ORB_PARTICLE_W, DEMO_ORB_PARTICLE_H, 0, 0, 0);
        const int head = 90 + 5 * n, tail = 20 - 5 * n;
        for (int x = tail; x < head; x++) {
            const int half = 2 + 10 * (x - tail) / (head - tail);
            const int k = 80 + 175 * (x - tail) / (head - tail);
            c.rect(x, 20 - half, 1, 2 * half, uint8_t(hues[n][0] * k / 255), uint8_t(hues[n][1] * k / 255),
                   uint8_t(hues[n][2] * k / 255));
        }
        c.blob(head, 20, 12, 12, hues[n][0], hues[n][1], hues[n][2]);
        c.blob(head, 20, 5, 5, 255, 255, 240);
    }
}

// The cells the field's riders cut from the second area picture of graphics
// 0: the rising gate (0, 200, 80 x 60) hanging from a ring, one link of its
// chain (80, 200, 20 x 40), the raft's plank (480, 40, 100 x 20) and the
// tumbling block's stone (580, 240, 50 x 40).
void demo_rider_cells(std::vector<uint8_t>& px)
{
    DemoPixels sheet{px, 0, 0, DEMO_SHEET_WIDTH, DEMO_RIDERS_SHEET_HEIGHT};
    // The gate: an iron door of six bars under a bracket whose ring takes the chain.
    for (int y = 0; y < 60; y++)
        for (int x = 0; x < 80; x++) {
            const bool ring = y < 20 && x >= 30 && x < 50 && (x - 40) * (x - 40) + (y - 12) * (y - 12) <= 64 &&
                              (x - 40) * (x - 40) + (y - 12) * (y - 12) >= 25;
            const bool frame = y >= 20 && (y < 24 || y >= 56 || x < 4 || x >= 76);
            const bool bar = y >= 20 && (x - 4) % 12 < 4;
            const bool rivet = frame && (x % 12 == 6) && (y == 22 || y == 58);
            if (rivet)
                sheet.put(x, 200 + y, 230, 220, 150);
            else if (ring || frame)
                sheet.put(x, 200 + y, 90, 90, 100);
            else if (bar)
                sheet.put(x, 200 + y, 60 + x % 12 * 6, 60 + x % 12 * 6, 75);
            else
                sheet.put(x, 200 + y, 25, 25, 35, y >= 20 ? 200 : 0);
        }
    // A link: an upright oval ring.
    for (int y = 0; y < 40; y++)
        for (int x = 0; x < 20; x++) {
            const int d = (x - 10) * (x - 10) * 16 + (y - 20) * (y - 20) * 4;
            const bool on = d <= 1600 && d >= 700;
            sheet.put(80 + x, 200 + y, on ? 150 : 0, on ? 150 : 0, on ? 160 : 0, on ? 255 : 0);
        }
    // The plank: boards of wood with dark seams and a darker keel on one long side.
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 100; x++) {
            const bool seam = x % 25 == 0 || y == 0 || x == 99;
            const int k = seam ? 60 : y >= 15 ? 110 : 170 + (x * 7 + y * 3) % 20;
            sheet.put(480 + x, 40 + y, uint8_t(k), uint8_t(k * 2 / 3), uint8_t(k / 3));
        }
    // The stone: grey, lit from the top left, with a crack.
    for (int y = 0; y < 40; y++)
        for (int x = 0; x < 50; x++) {
            const int edge = x < 3 || y < 3 ? 220 : x >= 47 || y >= 37 ? 70 : 150 + (x * 5 + y * 11) % 24;
            const bool crack = (x == 30 - y / 3 && y < 24) || (y == 24 && x >= 22 && x < 30);
            const uint8_t k = uint8_t(crack ? 60 : edge);
            sheet.put(580 + x, 240 + y, k, k, uint8_t(k + 10 > 255 ? 255 : k + 10));
        }
}

// The start screen's panel: four stone tiles in a row, lit along the top, with
// dark joints between them and a rivet in each.
void demo_panel_cells(std::vector<uint8_t>& px)
{
    DemoPixels c{px, DEMO_PANEL_TEXEL_X, DEMO_PANEL_TEXEL_Y, DEMO_PANEL_W, DEMO_PANEL_H};
    for (int y = 0; y < DEMO_PANEL_H; y++)
        for (int x = 0; x < DEMO_PANEL_W; x++) {
            const bool joint = x % 20 == 0 || x % 20 == 19;
            const int k = y < 2 ? 235 : y >= DEMO_PANEL_H - 3 ? 90 : joint ? 110 : 170 + (x * 5 + y * 3) % 16;
            c.put(x, y, uint8_t(k), uint8_t(k), uint8_t(k * 21 / 20));
        }
    for (int n = 0; n < 4; n++)
        c.blob(20 * n + 10, 9, 2, 2, 240, 225, 160);
}

// An area picture, each of its painters claiming on it, in claims (a scratch
// set when none is given), what it paints over the tiles.
std::vector<uint8_t> demo_area_pixels(const DemoAreaPicture& p, int h, DemoClaims* claims = nullptr)
{
    using Px = std::vector<uint8_t>;
    Px px = demo_sheet_pixels(p.r, p.g, p.b, h);
    std::vector<DemoSheetPainter> painters;
    demo_sheet_painters(painters, h, std::string(p.name).rfind("map", 0) == 0);
    if (p.creatures) {
        painters.push_back({DEMO_SHEET_CREATURES_OWNER, [](Px& x, int) { demo_creature_cells(x); }});
        painters.push_back({"the black dog", [](Px& x, int) { demo_blackdog_cells(x); }});
        painters.push_back({"hanuman", [](Px& x, int) { demo_hanuman_cells(x); }});
        painters.push_back({"the attract sequence", demo_attract_paint_light});
    }
    if (p.orb_particles)
        painters.push_back({"the particle orb", [](Px& x, int) { demo_orb_particle_cells(x); }});
    if (p.riders) {
        painters.push_back({"the riders", [](Px& x, int) { demo_rider_cells(x); }});
        painters.push_back({"the timed trapdoor", demo_paint_trapdoor_cells});
    }
    if (std::string(p.name) == "eveg01.png") {
        painters.push_back({"the segmented wall", demo_paint_wall_strip});
        painters.push_back({DEMO_START_PANEL_OWNER, [](Px& x, int) { demo_panel_cells(x); }});
    }
    DemoClaims scratch;
    demo_paint_sheet(claims ? *claims : scratch, p.name, px, DEMO_SHEET_WIDTH, painters);
    return px;
}

// A tile sheet and the painters over its tiles, claimed in scratch claims.
std::vector<uint8_t> demo_painted_sheet(const char* name, uint8_t r, uint8_t g, uint8_t b)
{
    std::vector<uint8_t> px = demo_sheet_pixels(r, g, b);
    std::vector<DemoSheetPainter> painters;
    demo_sheet_painters(painters, DEMO_SHEET_HEIGHT, true);
    DemoClaims scratch;
    demo_paint_sheet(scratch, name, px, DEMO_SHEET_WIDTH, painters);
    return px;
}

}  // namespace

// Two hills the player walks over both ways: a gentle rise of 10 pixels over
// two cells, a flat top and a gentle fall; a cell of floor; then a steep rise, a
// flat top and a steep fall. Only slopes the player stands on: the steep
// half-cell shapes are no ground for it and stop it. The flat tops are two cells
// wide, since a solid cell under the player's middle alone is no ground, and the
// floor cell keeps a falling slope from leading straight into a rising one,
// whose flat top the player would meet as a wall.
const uint8_t demo_ramp_cells[DEMO_RAMP_CELLS] = {0x83, 0x84, CELL_SOLID, CELL_SOLID, 0x85, 0x86,
                                                  0x00, 0x81, CELL_SOLID, CELL_SOLID, 0x82, 0x00};

void demo_push_pickup(std::vector<MapPlacementDesc>& out, MapPlacementDesc pickup)
{
    constexpr uint16_t TYPE_BONUS_SPRITE = 47;
    // One object shows the item and gives it: the touch that opens the item's
    // window takes its picture in the same frame. A pickup drawn by a picture
    // of its own would leave that picture on the floor while the window holds
    // play, and a box 40 wide reaches past the picture's 36.
    const int16_t item = pickup.params.empty() ? 0 : pickup.params[0];
    MapPlacementDesc sprite = map_placement(TYPE_BONUS_SPRITE, {0, item, 1}, pickup.x_units, pickup.y_units);
    sprite.conds = std::move(pickup.conds);
    sprite.actions = std::move(pickup.actions);
    out.push_back(std::move(sprite));
}

MapPlacementDesc demo_pickup_once(MapPlacementDesc pickup, uint16_t flag)
{
    pickup.conds.push_back({flag, 0, 0});
    pickup.actions.push_back({flag, 1, 0});
    return pickup;
}

void demo_mark_way(MapRoomDesc& room, DemoWayMark mark, int x, int y)
{
    const int rows = demo_mark_height(mark) / 20;
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < 2; c++) {
            const int tile = (DEMO_MARK_TEXEL_Y / 20 + r) * 50 + 2 * int(mark) + c;
            map_fill_tiles(room.layers[0], 0, x / 20 + c, y / 20 + r, x / 20 + c + 1, y / 20 + r + 1,
                           uint16_t(tile | TILE_ALPHA));
        }
}

MddCellDesc demo_mark_cell(DemoWayMark mark)
{
    return {int16_t(40 * int(mark)), int16_t(DEMO_MARK_TEXEL_Y), 40, int16_t(demo_mark_height(mark)), {}};
}

void demo_paint_flyer_cells(std::vector<uint8_t>& rgba, int width)
{
    // Two rows of eight 40 x 40 cells: the normal flyer at v 0, the fast one at 380.
    static const int wing[3] = {-8, 0, 8};  // wing tips up, level, down
    for (int row : {0, 380}) {
        const bool fast = row != 0;
        const uint8_t r = fast ? 170 : 110, g = fast ? 60 : 80, b = fast ? 70 : 150;
        for (int cell = 0; cell < 8; cell++) {
            DemoPixels c{rgba, cell * 40, row, 40, 40, width};
            c.rect(0, 0, 40, 40, 0, 0, 0, 0);
            if (cell < 3) {
                // Front view: both wings.
                for (int i = 0; i < 14; i++) {
                    const int y = 18 + wing[cell] * (14 - i) / 14;
                    c.rect(5 + i - 5, y, 1, 6, r - 40, g - 30, b - 40);
                    c.rect(34 - i + 5, y, 1, 6, r - 40, g - 30, b - 40);
                }
                c.blob(20, 20, 8, 10, r, g, b);
                c.eye(17, 16, 2);
                c.eye(23, 16, 2);
            } else if (cell < 6) {
                // Side view, facing left: one wing beating over the back.
                const int w = wing[cell - 3];
                c.blob(22, 22, 12, 7, r, g, b);
                for (int i = 0; i < 14; i++)
                    c.rect(22 + i / 2, 14 + w * (14 - i) / 14 - 4, 1, 6, r - 40, g - 30, b - 40);
                c.blob(10, 19, 6, 6, r, g, b);
                c.eye(8, 18, 2);
            } else if (cell == 6) {
                // The hanging pieces: claws on the ceiling over 10 rows, then the
                // folded body hanging head down over 26.
                c.rect(15, 2, 3, 8, 60, 50, 40);
                c.rect(22, 2, 3, 8, 60, 50, 40);
                c.blob(20, 22, 9, 11, r, g, b);
                c.rect(12, 12, 2, 18, r - 40, g - 30, b - 40);
                c.rect(26, 12, 2, 18, r - 40, g - 30, b - 40);
                c.eye(17, 30, 2);
                c.eye(23, 30, 2);
            } else {
                // The falling pose: wings limp, eyes crossed.
                c.blob(20, 22, 14, 6, r, g, b);
                c.blob(20, 20, 8, 8, r, g, b);
                c.cross(17, 18);
                c.cross(24, 18);
            }
        }
    }
}

std::vector<uint8_t> demo_tile_sheet(int graphics)
{
    const DemoAreaPicture& p = demo_area_pictures[graphics % 2 * 2];
    return demo_painted_sheet(p.name, p.r, p.g, p.b);
}

bool demo_write_tile_sheet(const std::string& path, uint8_t r, uint8_t g, uint8_t b)
{
    return png_write_file(path, DEMO_SHEET_WIDTH, DEMO_SHEET_HEIGHT, demo_painted_sheet("map00_1.png", r, g, b).data());
}

bool demo_write_area_pictures(const std::string& folder, DemoClaims* claims)
{
    for (const DemoAreaPicture& p : demo_area_pictures) {
        const int h = p.riders || p.creatures ? DEMO_RIDERS_SHEET_HEIGHT : DEMO_SHEET_HEIGHT;
        const std::vector<uint8_t> px = demo_area_pixels(p, h, claims);
        if (claims && !claims->ok()) {
            std::fprintf(stderr, "make-demo-data: %s\n", claims->complaint.c_str());
            return false;
        }
        if (!png_write_file(folder + "/" + p.name, DEMO_SHEET_WIDTH, h, px.data()))
            return false;
    }
    return true;
}

// Field 2's moving terrain: a right bar at the floor's height that the player
// can ride and a down bar hanging from the ceiling, two push blocks stacked on
// the floor and one dropped onto a raised switch. Pressed, the switch sets the
// bars' flags; each bar then goes out and back by itself (out while its flag is
// 1, which it clears once out and sets again once back).
void demo_movers(MapScreenDesc& screen)
{
    auto bar = [](int16_t dir, int16_t full, uint16_t flag, int16_t u, int16_t v, uint16_t x, uint16_t y) {
        MapPlacementDesc b = demo_object(
            17, {0, dir, 1, full, 40, 50, 4, 200, 30, 40, 50, 4, 200, 30, 0, 0, u, v, int16_t(20 * full), 20, 0, 1, 20,
                 -1, 0, 0, 0, -1, 0, 0, 0},
            x, y);
        if (dir == 2)  // the picture stands upright
            b.params[18] = 20, b.params[19] = int16_t(20 * full);
        b.actions = {demo_if(flag, 1), demo_if(flag, 0), demo_if(flag, 1)};
        return b;
    };
    screen.placements.push_back(bar(1, 8, 62, 0, 0, 3, 20));
    screen.placements.push_back(bar(2, 5, 61, 0, 0, 12, 2));
    screen.placements.push_back(demo_object(169, {5, 10}, 18, 20));
    screen.placements.push_back(demo_object(169, {5, 10}, 18, 18));
    MapPlacementDesc pad = demo_object(170, {33, 0, 0}, 24, 21);
    pad.actions = {demo_if(62, 0), demo_if(62, 1), demo_if(61, 1)};
    screen.placements.push_back(pad);
    screen.placements.push_back(demo_object(169, {5, 10}, 24, 19));
}

namespace {

// The built fields, before the rosters' fields and the hall are added.
MapWorldDesc demo_base_world()
{
    MapWorldDesc world;
    world.fields = {demo_field0(), demo_field1(), demo_small_field(2), demo_field3()};
    for (int i = 4; i < DEMO_FIELD_COUNT; i++)
        world.fields.push_back(demo_small_field(i));
    demo_movers(world.fields[2].rooms[0].screens[0]);
    world.fields[2].rooms.push_back(demo_terrain_room());
    demo_add_panel_room(world.fields[2], 2);
    demo_mechanisms(world.fields[4].rooms[0]);
    demo_hazards(world.fields[5].rooms[0].screens[0]);
    demo_scenery(world);
    return world;
}

}  // namespace

MapRoomDesc demo_plain_room(uint8_t across, uint8_t down)
{
    return demo_room(across, down, 0);
}

void demo_room_link(MapRoomDesc& room, uint8_t field, uint8_t room_index, uint8_t across, const uint8_t outside[4][3])
{
    demo_link_room(room, field, room_index, across, outside);
}

MapFieldDesc demo_single_room_field(uint8_t graphics, uint8_t across, uint8_t down)
{
    return demo_single_room(graphics, across, down);
}

std::vector<uint8_t> demo_area_picture_pixels(int index, int& height, DemoClaims* claims)
{
    const DemoAreaPicture& p = demo_area_pictures[index];
    height = p.riders || p.creatures ? DEMO_RIDERS_SHEET_HEIGHT : DEMO_SHEET_HEIGHT;
    return demo_area_pixels(p, height, claims);
}

MapWorldDesc demo_world()
{
    MapWorldDesc world = demo_base_world();
    DemoRosterBuild build;
    build.world = &world;
    demo_rosters_build(build);
    return world;
}

bool demo_write_world(const std::string& data)
{
    DemoRosterBuild build;
    return demo_write_world(data, build);
}

bool demo_write_world(const std::string& data, DemoRosterBuild& build)
{
    MapWorldDesc world = demo_base_world();
    std::vector<MapFieldDesc> maps = demo_guardian_maps();
    build.world = &world;
    build.guardian_maps = &maps;
    demo_rosters_build(build);
    build.world = nullptr;
    build.guardian_maps = nullptr;
    if (!map_write_world(data, world))
        return false;
    bool ok = demo_write_field(data, "mapdata/shop.msd", demo_shop_map());
    for (int i = 0; i < DEMO_GUARDIAN_MAP_COUNT; i++) {
        char name[32];
        std::snprintf(name, sizeof name, "mapdata/boss%02d.msd", i);
        ok = ok && demo_write_field(data, name, maps[size_t(i)]);
    }
    ok = ok && demo_write_field(data, "mapdata/opening.msd", demo_attract_scene());
    ok = ok && demo_write_field(data, "mapdata/ending1.msd", demo_ending_scene(1));
    ok = ok && demo_write_field(data, "mapdata/ending2.msd", demo_ending_scene(2));
    ok = ok && demo_write_field(data, "mapdata/title.msd", demo_title_scene());
    // Fog cell patterns: 9 x 7 cells of the 12-column fog picture, leaving out
    // the four cells of its top left corner (cells 0, 1, 12 and 13), which the
    // first picture gives to the lights' spot.
    for (int i = 0; i < 6; i++) {
        std::vector<uint8_t> cells(63);
        for (size_t c = 0; c < cells.size(); c++) {
            const size_t k = (c * 7 + size_t(i) * 3) % 20;
            cells[c] = uint8_t(k < 10 ? k + 2 : k + 4);
        }
        char name[32];
        std::snprintf(name, sizeof name, "fogmap/fog%02d.dat", i);
        ok = ok && temp_write_file(data + "/" + name, cells.data(), cells.size());
    }
    return ok;
}
