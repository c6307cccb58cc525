// Map files (".msd", one field each) and the placement file ("script.rcd", the
// objects, screen names and exits of a whole world), read into the map records
// the world is built on. All numbers in both files are big-endian; every record
// and array lives in the main heap and belongs to the record that points to it.
// Game thread only.
#pragma once
#include <cstdint>

enum : int {
    PLACEMENT_PARAM_MAX = 32,
    MAP_FIELD_NONE = 255,  // field index of a map read alone
    MAP_EXIT_UP = 0,
    MAP_EXIT_RIGHT = 1,
    MAP_EXIT_DOWN = 2,
    MAP_EXIT_LEFT = 3,
    MAP_TILE = 20,           // pixels per map tile, and per placement position unit
    MAP_CELL = 10,           // pixels per collision cell
    MAP_SCREEN_TILES_X = 32,
    MAP_SCREEN_TILES_Y = 24,
    FLAG_OP_NONE = 25,       // the operation of a code the file should not hold: does nothing
};

// One flag condition or flag action of a placement.
struct PlacementFlagOp {
    uint16_t flag;  // index into the game flags
    int32_t op;     // flag operation code, already translated from the file's code
    uint8_t value;  // operand
};

// One object placement.
struct Placement {
    uint16_t type;         // index into the object type table
    uint8_t param_count;   // as read
    int32_t params[PLACEMENT_PARAM_MAX];  // the first param_count from the file, the rest 0
    float x, y;            // pixels in the room; -1, -1 without position
    uint8_t cond_count;    // 0..15
    uint8_t action_count;  // 0..15
    PlacementFlagOp* conds;    // null when cond_count is 0
    PlacementFlagOp* actions;  // null when action_count is 0
    uint8_t spawnable;     // 0 after reading; the room object pool and room loading own it
};

// One screen of a room: its objects, its name and where its four edges lead.
struct ScreenMap {
    uint16_t* name;           // 16-bit text codes ended by a 0 code, or null
    uint8_t placement_count;
    uint8_t exits[4][3];      // up, right, down, left: field, room, screen
    Placement* placements;
};

// One tile layer: depth planes of width x height tile words, plane after plane,
// each plane row by row.
struct MapLayer {
    uint16_t width, height;  // tiles
    uint8_t depth;           // planes, 0..127
    uint16_t* tiles;         // null when there are none
};

// One animated tile of a field.
struct AnimTileList {
    uint16_t header;   // bits 0..14 frame count (1..255), bit 15 class bit
    uint16_t* frames;  // bits 0..10 tile number, bits 11..15 duration value
    // Owned by the tile animator, reset when the field is entered; left unset here.
    uint16_t anim_tile;
    uint16_t cur_frame;
    int32_t next_time;
};

struct RoomMap {
    uint8_t header;           // as read
    uint8_t layer_count;
    uint8_t main_layer;       // the layer that gives the room its size and screens
    uint8_t placement_count;
    uint8_t screen_count;     // (main layer height / 24) x (main layer width / 32)
    MapLayer* layers;
    Placement* placements;    // room-wide objects
    ScreenMap* screens;       // row by row
    uint16_t coll_width, coll_height;  // in 10-pixel cells
    uint8_t* cells;           // coll_width x coll_height, row by row; null when none
};

struct FieldMap {
    uint8_t graphics;         // picks the field's tile pictures
    uint8_t header;           // second byte of the field header, as read
    uint8_t room_count;
    uint8_t anim_count;
    uint8_t placement_count;
    RoomMap* rooms;
    AnimTileList* anims;
    Placement* placements;    // field-wide objects
    uint16_t index;           // number in its world, or MAP_FIELD_NONE
};

struct WorldMap {
    uint8_t field_count;
    FieldMap* fields;
};

// The base world and the world of the active extra pack.
extern WorldMap msd_base_world;
extern WorldMap msd_pack_world;

// Forgets both worlds without freeing them (the heap goes with them), for tests.
void msd_reset();

// Reads "data/" + name into field (field index 255); what the record held before
// is overwritten, not freed. A missing file gives an empty field; so does a
// malformed one, with one line on stderr naming the file.
void msd_load_field(const char* name, FieldMap* field);

// Loads last_field + 1 fields (counted in 8 bits: 255 gives an empty world) into a
// world that holds nothing: the maps "mapdata/map%02d.msd" or, with pack_names
// set, the active extra pack's map list, then the placement file placements_name.
// Stops early, keeping what it has, when the system is stopping.
void msd_load_world(uint8_t last_field, WorldMap* world, const char* placements_name, bool pack_names);

// A map image of size bytes into field, whose field index the caller has set.
// False, with field left empty and one line on stderr naming `name`, when the
// image is malformed.
bool msd_parse_field(uint32_t size, FieldMap* field, const uint8_t* image, const char* name = "map image");

// A placement image into the world's fields. False, with every placement and
// screen name dropped and one line on stderr naming `name`, when the image does
// not fit the world's maps.
bool msd_parse_placements(WorldMap* world, const uint8_t* image, uint32_t size, const char* name = "placement image");

// A bounded view of a file image; `bad` is set by the first read past its end or
// by a record that breaks a limit, and every later read then gives 0.
struct MsdImage {
    const uint8_t* bytes;
    uint32_t size;
    bool bad;
};

// One placement record at pos; returns the position after it.
uint32_t msd_read_placement(uint32_t pos, MsdImage& image, Placement* out, bool without_position);
// count placements without position for a field or a room; return the position after them.
uint32_t msd_read_field_objects(uint32_t pos, FieldMap* field, MsdImage& image, uint16_t count);
uint32_t msd_read_room_objects(uint32_t pos, RoomMap* room, MsdImage& image, uint16_t count);
// count placements of a screen, the first `unpositioned` of them without position.
uint32_t msd_read_screen_objects(MsdImage& image, uint32_t pos, ScreenMap* screen, uint16_t count,
                                 uint8_t unpositioned);

// File codes to flag operation codes; a code the tables do not hold gives FLAG_OP_NONE.
int32_t msd_cond_code_to_flag_op(uint8_t code);
int32_t msd_action_code_to_flag_op(uint8_t code);

// Give records back to the main heap, innermost first. The freed records are
// left empty, so freeing twice does nothing.
void msd_free_placements(uint32_t count, Placement* placements);
void msd_free_layers(uint32_t count, MapLayer* layers);
void msd_free_screens(uint32_t count, ScreenMap* screens);
void msd_free_rooms(uint32_t count, RoomMap* rooms);
void msd_free_field(FieldMap* field);
// Frees the extra pack's world; the base world lives until exit.
void msd_free_world();
