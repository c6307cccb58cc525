// Map files (".msd") and the placement file ("script.rcd") written from an
// in-memory description of a world, for tests and the demo data tree.
//
// A MapWorldDesc holds fields of rooms of screens as plain vectors. Codes are
// written as the files store them (condition and action codes before any
// translation, positions in units of 20 pixels), so a test states exactly the
// bytes the reader sees.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One flag condition or action as stored: flag number, operand, file code.
struct MapFlagOpDesc {
    uint16_t flag = 0;
    uint8_t value = 0;
    uint8_t code = 0;
};

struct MapPlacementDesc {
    uint16_t type = 0;
    std::vector<int16_t> params;
    std::vector<MapFlagOpDesc> conds;    // at most 15
    std::vector<MapFlagOpDesc> actions;  // at most 15
    uint16_t x_units = 0, y_units = 0;   // written for positioned screen placements only
};

struct MapScreenDesc {
    std::vector<uint16_t> name;                 // text codes, without the ending 0
    std::vector<MapPlacementDesc> unpositioned;  // written first, without position
    std::vector<MapPlacementDesc> placements;    // with position
    uint8_t exits[4][3] = {};                   // up, right, down, left: field, room, screen
};

struct MapLayerDesc {
    uint16_t width = 0, height = 0;  // tiles
    uint8_t depth = 1;               // planes
    std::vector<uint16_t> tiles;     // width x height x depth, plane after plane
};

struct MapRoomDesc {
    uint8_t header = 0;
    uint8_t main_layer = 0;
    uint16_t coll_width = 0, coll_height = 0;  // cells
    std::vector<uint8_t> cells;                // coll_width x coll_height
    std::vector<MapLayerDesc> layers;
    std::vector<MapPlacementDesc> placements;  // room-wide
    std::vector<MapScreenDesc> screens;        // as many as the main layer makes, row by row
};

struct MapAnimTileDesc {
    bool class_bit = false;
    std::vector<uint16_t> frames;  // tile number | duration value << 11
};

struct MapFieldDesc {
    uint8_t graphics = 0;
    uint8_t header = 0;
    std::string name;  // stored in the placement file only
    std::vector<MapAnimTileDesc> anim_tiles;
    std::vector<MapPlacementDesc> placements;  // field-wide
    std::vector<MapRoomDesc> rooms;
};

struct MapWorldDesc {
    std::vector<MapFieldDesc> fields;
};

// ---- building ----

// A layer of width x height tiles and depth planes, all tiles 0.
MapLayerDesc map_layer(uint16_t width, uint16_t height, uint8_t depth = 1);
// A room of across x down screens: its main layer 0 is 32 x across by 24 x down
// tiles, its collision cells 64 x across by 48 x down, all open, and its screens
// are empty.
MapRoomDesc map_room(uint8_t across, uint8_t down, uint8_t depth = 1);
// Sets the cells of [x0, x1) x [y0, y1), clipped to the room.
void map_fill_cells(MapRoomDesc& room, int x0, int y0, int x1, int y1, uint8_t value);
// Sets the tiles of [x0, x1) x [y0, y1) of one plane, clipped to the layer.
void map_fill_tiles(MapLayerDesc& layer, int plane, int x0, int y0, int x1, int y1, uint16_t tile);
// A screen's exit in direction dir (up, right, down, left).
void map_set_exit(MapScreenDesc& screen, int dir, uint8_t field, uint8_t room, uint8_t screen_index);
// Text codes of an ASCII string, one glyph code (256 + character) per character.
std::vector<uint16_t> map_name_codes(const char* ascii);
// A positioned placement (its position in 20-pixel units) with its actions and
// conditions.
MapPlacementDesc map_placement(uint16_t type, std::vector<int16_t> params, uint16_t x_units, uint16_t y_units,
                               std::vector<MapFlagOpDesc> actions = {}, std::vector<MapFlagOpDesc> conds = {});

// ---- writing ----

std::vector<uint8_t> map_msd_bytes(const MapFieldDesc& field);
std::vector<uint8_t> map_rcd_bytes(const MapWorldDesc& world);

// Writes every field as data/<printf(map_pattern, index)> and the placement file
// as data/<rcd_name> under data_folder; false when a file cannot be written.
bool map_write_world(const std::string& data_folder, const MapWorldDesc& world,
                     const char* map_pattern = "mapdata/map%02u.msd", const char* rcd_name = "mapdata/script.rcd");
