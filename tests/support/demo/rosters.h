// The demo world's rosters and guardians: the fields their rooms lie in (7, 8, 9
// and 13, the second look's field 14 and the other look's field 19), the
// guardian hall (field 12, a gate into every guardian room), the guardian maps'
// rooms, and the place each writer owns on the pictures. Every roster room and
// every guardian has a writer of its own (tests/support/demo/rooms/,
// tests/support/demo/guardian*.cpp), called from one list in a fixed order by
// make-demo-data and by the tests that load the demo world.
//
// Each of these fields has a graphics number of its own, and so area pictures
// of its own (2048 x 2880, "map03_1.png" and "eveg03.png" for graphics 5, ...):
// the creatures of one field read texels by position that those of another read
// too. Each picture holds the demo tiles (the tile sheet) or the second area
// picture of graphics 1 (tiles, creature cells, orb streaks, motes) above y 320,
// and below it blocks of 512 x 256: block k at (512 (k mod 4), 320 + 256 (k div
// 4)), each writer's own on its field's pictures, drawn with a faint frame and
// its number. The hall's pictures (graphics 4) hold every block, and the looks'
// pictures the blocks of the writers whose looks' cells lie in them. The system
// pictures "02comenemy.png" and "00item.png" grow by rows of blocks of 128 x
// 128 under their first 1024 rows: block j at (128 (j mod 8), 1024 + 128 (j div
// 8)). Every block, and every rectangle a creature reads by position, is
// claimed in its writer's name (support/demo/claims.h), and only its owner
// paints it.
//
// Flags: each roster and guardian owns a block of 20 game flags from its first
// flag; the hall's gates keep their seen marks from 2020, the entered mark 2033.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "support/demo/claims.h"
#include "support/map_writer.h"

// The code of a placement action that adds its value to its flag (as the map
// file writes it; 0 sets the flag).
constexpr uint8_t DEMO_ACTION_ADD = 1;

enum : int {
    DEMO_HALL_GRAPHICS = 4,  // the hall's, whose tile picture the guardian rooms without a picture of their own show
    DEMO_ROSTER_PICTURE_W = 2048,
    DEMO_ROSTER_PICTURE_H = 2880,
    DEMO_BLOCK_TOP = 320,
    DEMO_BLOCK_W = 512,
    DEMO_BLOCK_H = 256,
    DEMO_BLOCK_COUNT = 40,
    DEMO_BLOCK_EMITTERS = 37,         // the attack emitters' room
    DEMO_BLOCK_GUARDIAN7_LIGHT = 38,  // guardian 7's light part, drawn from the hall's pictures
    DEMO_SYSTEM_SHEET_W = 1024,
    DEMO_SYSTEM_BLOCK = 128,
    DEMO_SYSTEM_BLOCK_TOP = 1024,
    DEMO_SYSTEM_BLOCK_COUNT = 40,
    DEMO_SYSTEM_SHEET_H = DEMO_SYSTEM_BLOCK_TOP + DEMO_SYSTEM_BLOCK * (DEMO_SYSTEM_BLOCK_COUNT / 8),

    DEMO_HALL_FIELD = 12,
    DEMO_SECOND_LOOK_FIELD = 14,
    DEMO_SECOND_LOOK_SCREENS = 3,  // side by side: the first kept clear, the looks that strike on the last
    DEMO_OTHER_LOOK_FIELD = 19,
    DEMO_OTHER_LOOK_SCREENS = 2,   // the first kept clear
    DEMO_HALL_ROOMS = 15,  // room N leads into guardian room N; rooms 10 and 11 have no gate
    // A gate has its room to itself (a guardian's room shows over the gate's,
    // whose objects live on through the fight): the probes wait in room 10,
    // where the crossroads leads in, three again each time the room is entered.
    DEMO_HALL_STORE_ROOM = 10,
    DEMO_HALL_PROBES = 3,
    DEMO_HALL_PROBE_FIRST_X = 120,
    DEMO_HALL_PROBE_STEP = 40,
    DEMO_HALL_GATE_X = 440,  // room pixels of the gate's top left, on the floor (but guardian 4's)
    DEMO_HALL_GATE_Y = 400,
    DEMO_HALL_PICKUP_X = 520,
    DEMO_HALL_SAVE_X = 400,  // room 10's save point, on the floor (top at DEMO_HALL_GATE_Y)
    DEMO_HALL_RETURN_TILE = 1920,  // column 19, row 20: x 380, y 392, beside the gate
    DEMO_HALL_SEEN_FLAG = 2020,     // + the gate's place among slots 0..9, 12..14
    DEMO_HALL_ENTERED_FLAG = 2033,
    DEMO_GUARDIAN_MAP_SLOTS = 10,   // maps 0..9; map 9 stays empty
};

// A block of a picture that one writer paints; drawing outside it is dropped.
// Without pixels (the world built alone, for the tests) nothing is painted. With
// claims, only the texels its owner claims on the picture are painted; another
// is refused in the claims' complaint.
struct DemoPainter {
    std::vector<uint8_t>* px = nullptr;
    int stride = 0;          // texels of a picture row
    int x = 0, y = 0, w = 0, h = 0;
    DemoClaims* claims = nullptr;
    std::string picture = {};  // its file name
    const char* owner = "";
    mutable size_t hint = 0;  // the claim the last texel lay in

    bool painting() const { return px != nullptr; }
    // Block coordinates.
    void put(int bx, int by, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) const;
    void rect(int bx, int by, int rw, int rh, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) const;
    // The rectangle cleared, then a shaded oval filling it, darker at its rim.
    void blob(int bx, int by, int rw, int rh, uint8_t r, uint8_t g, uint8_t b) const;
    // The rectangle filled with a soft round glow, the colour at its centre fading
    // to black at its rim (for pictures drawn additively).
    void glow(int bx, int by, int rw, int rh, uint8_t r, uint8_t g, uint8_t b) const;
};

// A rectangle of a writer's block (block coordinates).
struct DemoRect {
    int x, y, w, h;
};
// The cell of a rectangle of the painter's block, in the picture's texels.
MddCellDesc demo_cell(const DemoPainter& painter, DemoRect r);
// A set of still cells, cell k the rectangle cell(k) of the painter's block, with
// one sequence of one key showing cell 0.
MddFileDesc demo_still_set(const DemoPainter& painter, int count, DemoRect (*cell)(int));
// A creature placed at room pixels (x, y) that, defeated, sets `flag` for good:
// it appears while the flag is 0, and its defeat sets it to 1.
MapPlacementDesc demo_placement_once(uint16_t type, std::vector<int16_t> params, int x, int y, uint16_t flag);

// The two area pictures of a graphics number, DEMO_ROSTER_PICTURE_W x
// DEMO_ROSTER_PICTURE_H, RGBA rows.
struct DemoAreaPictures {
    std::vector<uint8_t> tiles, creatures;
};
enum class DemoSheet { tiles, creatures };

// The pictures the writers paint; each may be absent.
struct DemoPictures {
    std::map<int, DemoAreaPictures>* areas = nullptr;  // by graphics number
    std::vector<uint8_t>* enemy = nullptr;      // "02comenemy.png", DEMO_SYSTEM_SHEET_W wide
    std::vector<uint8_t>* items = nullptr;      // "00item.png", the same
    std::vector<uint8_t>* effects = nullptr;    // "01effect.png", 1024 x 1024
};

// The graphics number of a roster field (the hall, 7, 8, 9, 13, 14 and 19), and
// the file names of a graphics number's area pictures.
int demo_roster_graphics(int field);
std::string demo_area_picture_file(int graphics, DemoSheet sheet);
// Every graphics number of the roster fields, the hall's first.
const std::vector<int>& demo_roster_graphics_numbers();
// Their area pictures before the writers paint: the tile sheet over every tile
// picture, graphics 1's second picture over every creature picture.
std::map<int, DemoAreaPictures> demo_roster_area_pictures();

// The field whose area pictures a writer paints: its room's own, the second
// look's (14) or the other look's (19).
enum class DemoLook { own, second, other };

// What a roster writer is handed.
struct DemoRoom {
    const char* writer = "";  // its name, the owner of what it claims
    MapFieldDesc* field = nullptr;
    uint8_t field_number = 0, room_number = 0;
    DemoPainter tiles, creatures;  // its block of both area pictures of its field
    DemoPainter enemy, items;      // its block of "02comenemy.png" and "00item.png"
    DemoPictures pictures;         // whole, for texels its objects' code reads at fixed places (through claim and picture)
    uint16_t first_flag = 0;       // of its 20
    // The looks' rooms, field 14 and 19, room 0. A writer places its looks from
    // screen 0 on as in a room of its own; once every writer has run they move a
    // screen on, past the screen the crossroads' doorway lands on.
    MapRoomDesc* second_look = nullptr;
    MapRoomDesc* other_look = nullptr;
    DemoClaims* claims = nullptr;
    int block = -1;

    MapRoomDesc& room() const { return field->rooms[room_number]; }
    // What it claims, in its own name: whole animation sets and cells of shared
    // ones by set id, text lines, music tracks (support/demo/claims.h).
    bool set(uint16_t id, MddFileDesc desc) const { return claims->set(id, std::move(desc), writer); }
    bool set_cells(uint16_t id, uint16_t first, const std::vector<MddCellDesc>& specs) const
    {
        return claims->set_cells(id, first, specs, writer);
    }
    bool text(int number, int line, std::string words) const { return claims->text(number, line, std::move(words), writer); }
    bool track(int number, std::vector<int> notes) const { return claims->track(number, std::move(notes), writer); }
    // Claims a rectangle (texels) of an area picture of its field, or of a look's
    // field, in its name: the texels a creature reads by position.
    bool claim(DemoSheet sheet, DemoRect texels, DemoLook look = DemoLook::own) const;
    // That whole picture, painting only what the writer claims there.
    DemoPainter picture(DemoSheet sheet, DemoLook look = DemoLook::own) const;
    // Claims its block on a look's area pictures too, for the cells of that look
    // that lie in it: the block is copied there once the writer has painted it.
    void share_block(DemoLook look) const;
    mutable bool block_shared[3] = {false, false, false};  // by DemoLook
    // Makes the room across x down screens of the demo tiles (it starts as one);
    // its screens keep their name. The exits are linked after every writer ran.
    void shape(uint8_t across, uint8_t down) const;
};

// What a guardian writer is handed.
struct DemoGuardian {
    const char* writer = "";
    int slot = 0;
    MapFieldDesc* map = nullptr;         // guardian map `slot` (none for slots 12..14)
    MapRoomDesc* hall = nullptr;         // its hall room (its floor and walls are the writer's to shape)
    MapFieldDesc* hall_field = nullptr;  // the whole hall (rooms 10 and 11 have no gate)
    MapPlacementDesc* gate = nullptr;    // params 1..23 are the guardian's p0..p22; 24..31 the exit table
    uint16_t first_flag = 0;
    DemoPainter tiles, creatures;        // its block of the area pictures, where it has one (guardian 7)
    DemoPictures pictures;
    std::vector<uint8_t>* picture = nullptr;  // "bNN.png" (empty until the writer paints it), or absent
    DemoClaims* claims = nullptr;

    bool set(uint16_t id, MddFileDesc desc) const { return claims->set(id, std::move(desc), writer); }
    bool set_cells(uint16_t id, uint16_t first, const std::vector<MddCellDesc>& specs) const
    {
        return claims->set_cells(id, first, specs, writer);
    }
};

// Room 0 of a guardian map as one screen with the floor from row 440 and a wall
// at each side (nothing without a map or a room 0).
void demo_guardian_walled_room(MapFieldDesc* map);
// One texel of a guardian picture (DEMO_GUARDIAN_PICTURE_SIZE square); outside
// it nothing.
void demo_guardian_put(std::vector<uint8_t>& picture, int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
// A guardian picture of 1024 x 1024 texels in one tint, to paint on.
void demo_guardian_picture_tint(std::vector<uint8_t>& picture, uint8_t r, uint8_t g, uint8_t b);
// A w x h patch of a guardian picture at (x0, y0): an opaque rectangle darker
// toward its bottom, or with `oval` an ellipse darker toward its rim.
void demo_guardian_picture_paint(std::vector<uint8_t>& picture, int x0, int y0, int w, int h, uint8_t r, uint8_t g,
                                 uint8_t b, bool oval);
// The same ellipse of glass: opaque only in a rim `edge` texels thick, its
// middle of alpha `within`, so that what it is drawn over shows through it.
void demo_guardian_picture_glass(std::vector<uint8_t>& picture, int x0, int y0, int w, int h, uint8_t r, uint8_t g,
                                 uint8_t b, int edge, uint8_t within);
enum : int { DEMO_GUARDIAN_PICTURE_SIZE = 1024 };

// One entry of the list.
struct DemoRosterEntry {
    const char* name;   // the writer's name
    const char* title;  // the room's screen name
    uint8_t field, room;
    int block;          // of the area pictures and the system pictures
    uint16_t first_flag;
    void (*write)(DemoRoom&);
};
struct DemoGuardianEntry {
    const char* name;
    int slot;
    int block;  // of the area pictures, or -1
    uint16_t first_flag;
    uint16_t victory_flag;
    void (*write)(DemoGuardian&);
};
extern const DemoRosterEntry demo_roster_list[];
extern const int demo_roster_count;
// A roster room whose creatures read texels by position that those of the
// other rooms of its first field read too lies in another field (with pictures
// of its own). One in a field of its own is led into from a passage in its
// place in the first field, by a doorway (support/demo/crossroads.h); the mage
// hall lies at the end of field 7, walked into from its room 3, its old place in
// field 13 left empty.
struct DemoRosterPassage {
    uint8_t field, room;        // the passage
    uint8_t to_field, to_room;  // the room it leads into
};
extern const DemoRosterPassage demo_roster_passages[];
extern const int demo_roster_passage_count;
extern const DemoGuardianEntry demo_guardian_list[];
extern const int demo_guardian_count;
// The flag that hall gate `slot`'s victory sets (guardian 0's for a slot without
// an entry).
uint16_t demo_guardian_victory_flag(int slot);
// Where both halves of hall gate `slot`'s exit table lead back (a tile, column x
// 100 + row): beside the gate, on the dais of the gates that stand on one.
int32_t demo_hall_return_tile(int slot);
// The hall gate of the final guardian, whose victory opens the way to the ending.
constexpr int DEMO_FINAL_GUARDIAN_SLOT = 8;

// The system pictures the writers paint beside their blocks.
enum class DemoSystem { enemy, items, effects };
// The whole of a system picture, in its texels, painting only what owner
// claims there (nothing without pixels); `areas` claimed first in owner's name:
// texels outside the writer's block at places the engine's own code cuts them
// from (a guardian's bolts on the effect picture).
DemoPainter demo_system_picture(const DemoPictures& pictures, DemoSystem which, DemoClaims* claims, const char* owner,
                                std::initializer_list<DemoTexels> areas);
// The whole of an area picture of a graphics number, painting only what owner
// claims there (nothing without pixels).
DemoPainter demo_area_picture_painter(const DemoPictures& pictures, int graphics, DemoSheet sheet, DemoClaims* claims,
                                      const char* owner);
// Whether cell (column 0..2, row 0..4) of the demo's 3 x 5 digit is lit.
bool demo_digit_cell(int digit, int column, int row);
// Where block k of the area pictures and block j of the system pictures lie.
void demo_block_at(int k, int& x, int& y);
void demo_system_block_at(int j, int& x, int& y);

// The hall's slots in gate order: 0..9, 12..14.
extern const int demo_hall_slots[13];

// Everything the writers build or paint, in one place.
struct DemoRosterBuild {
    MapWorldDesc* world = nullptr;                // fields 7, 8, 9, 12, 13, 14 and 19 are built anew
    std::vector<MapFieldDesc>* guardian_maps = nullptr;  // DEMO_GUARDIAN_MAP_SLOTS of them
    DemoPictures pictures;
    std::vector<std::vector<uint8_t>>* guardian_pictures = nullptr;  // by slot, 10 of them
    DemoClaims* claims = nullptr;
};

// The guardian maps 0..9: room 0 of map 0 as guardian 0 reads it, the rooms the
// other arenas read as plain one-screen rooms, map 9 empty.
std::vector<MapFieldDesc> demo_guardian_maps();
// Builds the roster fields and the hall, runs every writer of the list, then
// links the rooms' exits.
void demo_rosters_build(DemoRosterBuild& build);

// Cells [x0, x1) x [y0, y1) of the room made solid, under the demo sheet's wall
// tile (alpha-blended).
void demo_roster_wall(MapRoomDesc& room, int x0, int y0, int x1, int y1);

// Grows a system picture of DEMO_SYSTEM_SHEET_W x 1024 to DEMO_SYSTEM_SHEET_H
// rows with the framed blocks.
void demo_grow_system_picture(std::vector<uint8_t>& rgba);
// The music tracks of the guardian rooms, claimed in the pack: the slots' tracks,
// the victory's, the final guardian's and the gate music.
void demo_claim_guardian_tracks(DemoClaims& claims);
