// The demo world, shared by tools/make-demo-data and the tests that run the
// game on it: the base world's 26 fields ("mapdata/map00.msd" to "map25.msd"
// with "mapdata/script.rcd"), the shop map, the guardian maps 0 to 8, the four
// scene maps (the title's holds the two logo layers, the opening's the attract
// sequence's layers and closing picture) and the six fog cell
// patterns. Fields 0 and 1 hold rooms of 1 x 1 and 2 x 2 screens with tile
// layers, floors, walls and slopes, objects of several types with flag
// conditions and actions, screen names and exits; field 3 is a room of two
// screens with a tumbling block on a ledge over a pit, a rising gate that waits
// for the block's fall, and a raft on a pool; the other fields are one screen
// each. Field 1, room 2, screen 1 is where a new game starts; field 1, room 0
// has a doorway in its right wall. Field 0's gate room holds a pickup of the
// chest key, a chest, a stack of two breakable blocks, a pit with a damage zone
// and a countdown of 0:30. Tiles are
// alpha-blended (torches and stars additive); rooms of several screens have a
// backdrop scrolling at half speed, water and torches that animate, and a fog
// overlay (drifting in field 0's hall, still and tinted in field 1's
// courtyard); the hall's cellar has a pulsing stone door, a tile block made of
// field 0's room 2; the courtyard's west wall has a doorway out of the field,
// and fields 23 and 24 form one area. The courtyard's lower-left screen has a
// pool of water 60 pixels deep under its water tiles; its first screen a
// spinning glow that sets a flag, a dust cloud waiting for that flag and a
// particle emitter, and a tile gate opened by a strike switch that leaves a
// bonus sprite, with a flag timer, a timed trigger and an area trigger. An area
// trigger at the start screen's left edge sets flag 102, which arms the strike
// switch; the start screen also holds the warp screen's two pickups
// (support/demo/warp.h). Field 2's screen holds moving terrain: a right bar and a down bar that
// go out and back by themselves, two stacked push blocks and a push block that
// presses a switch; its room 1 is the moving-terrain room of
// support/demo/terrain_room.h, and its room 2 the panel room of
// support/demo/panel_room.h (a wall panel that a blow opens and two sliding
// blocks that a flag timer moves). Field 6's screen holds the scenery
// (support/demo/scenery.h). Fields 7, 8, 9, 13, 14 and 19 hold the rosters'
// rooms and field 12 the guardian hall (support/demo/rosters.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/demo/rosters.h"
#include "support/map_writer.h"

enum : int {
    DEMO_FIELD_COUNT = 26,
    DEMO_GUARDIAN_MAP_COUNT = 9,
    // The area pictures: sheets of 50 x 10 tiles in their left 1000 texels; the
    // ambient motes' six cells run on to texel 1020 at (900 + 20 n, 60).
    DEMO_SHEET_WIDTH = 1024,
    DEMO_SHEET_TILE_WIDTH = 1000,
    DEMO_SHEET_HEIGHT = 200,
    // The particle orb's four streaks on both second area pictures: 120 x 40
    // each, side by side from (0, 140), over tiles the maps do not use.
    DEMO_ORB_PARTICLE_PICTURES = 4,
    DEMO_ORB_PARTICLE_W = 120,
    DEMO_ORB_PARTICLE_H = 40,
    DEMO_ORB_PARTICLE_Y = 140,
    // The tile gate's four pictures (shut, two half-open steps, open), 20 x 60
    // texels each side by side on the tile sheets.
    DEMO_GATE_TEXEL_X = 800,
    DEMO_GATE_TEXEL_Y = 140,
    // The start screen's moving panel: its own picture of four stone tiles on
    // field 1's second area picture, in the rows under the creature cells.
    DEMO_PANEL_TEXEL_X = 160,
    DEMO_PANEL_TEXEL_Y = 200,
    DEMO_PANEL_W = 80,
    DEMO_PANEL_H = 20,
    // The start screen's ledge, its top at screen y 280 as the panel's highest:
    // it begins at x DEMO_START_LEDGE_X, a stone's gap right of the panel's
    // right side (DEMO_START_LEDGE_GAP_X), and ends at 560.
    DEMO_START_LEDGE_GAP_X = 400,
    DEMO_START_LEDGE_X = 420,
    DEMO_START_LEDGE_Y = 280,
};

// The ramp on the floor of every screen of the demo rooms built alike (the
// courtyard, the crypt, the stair, ...): the codes of the cells of row
// DEMO_RAMP_ROW, the row over the floor, from column DEMO_RAMP_COLUMN of the
// screen on; its tiles are cut to the cells' shapes.
enum : int { DEMO_RAMP_COLUMN = 20, DEMO_RAMP_ROW = 43, DEMO_RAMP_CELLS = 12 };
extern const uint8_t demo_ramp_cells[DEMO_RAMP_CELLS];

// The pictures that show where the ways a player must find lie: marks on a
// room's tiles for the objects that draw nothing of their own.
enum DemoWayMark : int {
    DEMO_MARK_TALK,
    DEMO_MARK_STATUE,
    DEMO_MARK_SAVE,
    DEMO_MARK_ENTRANCE,
    DEMO_MARK_GOODS_DOOR,
    DEMO_MARK_TALK_DOOR,
    DEMO_MARK_PICKED_DOOR,
    DEMO_MARK_COUNT,
};
// Puts the mark's picture on the room's main tiles with its top left corner at
// (x, y) of the room (lowered to the 20-pixel tiles): 40 wide, 40 high, 60 for
// a door.
void demo_mark_way(MapRoomDesc& room, DemoWayMark mark, int x, int y);
// The mark's picture on the demo tile sheet, as a cell for an animation set
// that a placed object draws from the room's tiles (a mark that shows only
// while its object stands).
MddCellDesc demo_mark_cell(DemoWayMark mark);

// Adds a pickup as a player sees it: in place of the pickup placement (type 181,
// which draws nothing; its item, at its place, under its conditions and with
// its actions) a bonus sprite (type 47) that shows the item's picture at once
// and gives the item when touched, leaving with the touch. Its box is 36 x 36
// under the picture. The pickup's size and sound are not used.
void demo_push_pickup(std::vector<MapPlacementDesc>& out, MapPlacementDesc pickup);

// The flags that mark the courtyard's placed pickups taken, so that a pickup
// taken stays taken when the room is entered again or a save is loaded.
enum : uint16_t {
    DEMO_START_ITEMS_TAKEN_FLAG = 3200,  // the talk key, the blade, its ammunition
    DEMO_WARP_PICKUPS_TAKEN_FLAG = 3203,  // the warp item, the map software
    DEMO_MENU_PICKUPS_TAKEN_FLAG = 3205,  // the menu's five items
    DEMO_MENU_PAGE_ITEMS_TAKEN_FLAG = 3210,  // the menu pages' six items
    DEMO_RAMP_LIFE_TAKEN_FLAG = 3216,  // the life pickup over the start screen's ramp
    DEMO_MEADOW_LIFE_TAKEN_FLAG = 3217,  // the meadow's life pickup
};
// The pickup appears while `flag` is 0 and taking it sets it to 1; its own
// actions run as well.
MapPlacementDesc demo_pickup_once(MapPlacementDesc pickup, uint16_t flag);

MapWorldDesc demo_world();
// Every map file and fog pattern of the demo world under data_folder; false when
// one cannot be written. The second runs the roster and guardian writers with
// the build's pictures, guardian pictures and claims.
bool demo_write_world(const std::string& data_folder);
bool demo_write_world(const std::string& data_folder, DemoRosterBuild& build);
// A room of across x down screens of the demo tiles: a floor along each screen's
// bottom, walls at the room's outer columns, and on each screen a ramp, a ledge
// with a sloped ceiling under it and a torch.
MapRoomDesc demo_plain_room(uint8_t across, uint8_t down);
// Exits of a room's screens to their neighbours inside it; its outer edges lead
// where outside says (up, right, down, left: field, room, screen).
void demo_room_link(MapRoomDesc& room, uint8_t field, uint8_t room_index, uint8_t across,
                    const uint8_t outside[4][3]);
// A field of one room of across x down screens with a backdrop, for the maps read alone.
MapFieldDesc demo_single_room_field(uint8_t graphics, uint8_t across, uint8_t down);
// RGBA rows of area picture `index` (0 "map00_1.png", 1 "eveg00.png", 2
// "map01_1.png", 3 "eveg01.png"), DEMO_SHEET_WIDTH wide, and its height.
std::vector<uint8_t> demo_area_picture_pixels(int index, int& height, DemoClaims* claims = nullptr);
// The tile sheet (first area picture) of graphics number 0 or 1: RGBA rows.
std::vector<uint8_t> demo_tile_sheet(int graphics);
// A tile sheet of the demo's kind in one hue, as a PNG file.
bool demo_write_tile_sheet(const std::string& path, uint8_t r, uint8_t g, uint8_t b);
// Both area pictures of graphics numbers 0 and 1 ("map00_1.png", "eveg00.png",
// "map01_1.png", "eveg01.png") into folder; false when one cannot be written.
// "eveg01.png", field 1's creature sheet, carries creature cells over its top
// rows: the walking sheet creature's row of nine 40 x 40 cells, under it the
// leucrocota's ten 60 x 20 cells, then the black dog's nine 48 x 26 cells from
// (0, 60) and hanuman's 40 x 44 cells from (0, 90) with its burst at (880, 60)
// and chain segment at (880, 130) (their animation sets cut them there); the
// attract sequence's light, the particle orb's streaks, field 5's wall strip and
// the start screen's panel. "eveg00.png" is 300 rows tall, with the cells of
// field 3's gate, raft and block. Each painter over the tiles claims what it
// paints, in claims when they are given (a texel claimed twice stops the
// writing, with a line on stderr).
bool demo_write_area_pictures(const std::string& folder, DemoClaims* claims = nullptr);
// The owners of the start screen's objects' pictures on "eveg01.png".
constexpr const char* DEMO_SHEET_CREATURES_OWNER = "the walking sheet creature and the leucrocota";
constexpr const char* DEMO_START_PANEL_OWNER = "the start screen's panel";
// Where hanuman's cell n (of 22, 40 x 44) lies on "eveg01.png": in a row from
// (0, 90), but for the three cells under the attract sequence's light cells
// (480..600, 120..160), which lie under the tiles, from (0, 200).
inline void demo_hanuman_cell_at(int cell, int& x, int& y)
{
    const bool moved = cell >= 12 && cell < 15;
    x = moved ? 40 * (cell - 12) : 40 * cell;
    y = moved ? 200 : 90;
}
// The ceiling flyer's cells onto "02comenemy.png" (RGBA rows, width texels
// wide): rows of eight 40 x 40 cells at v 0 (normal) and v 380 (fast): wing
// frames 0..2 from the front, 0..2 from the side, the hanging pieces at u 240
// (10 rows of claws over 26 of body), the falling pose at 280.
void demo_paint_flyer_cells(std::vector<uint8_t>& rgba, int width);
