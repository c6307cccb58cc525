// What names the guardian hall's rooms and the roster rooms to a player who
// walks in. Every such room holds a caption banner (type 191), which shows the
// picture of its field's name and a line of text as the room is entered, and a
// caption override (type 200) that puts the room's own text on that line: in
// the hall the gate's number and its guardian, in a roster room its number and
// what stands there. The pictures of the fields' names lie on the picture sheet
// ("font02"), where the warp screen finds them too. Over every hall gate its
// number stands on the wall, in tiles of the demo tile sheet. The hall has a
// caption text (its name and one name per room) and a field map of one cell per
// room, both named on line 12 of text 0, so that the warp screen shows the hall
// on its map once the map software has found it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/demo/claims.h"
#include "support/map_writer.h"

enum : int {
    DEMO_HALL_CAPTION_TEXT = 600,        // the hall's caption: its name, then one name per room
    DEMO_HALL_MAP_TEXT = 601,            // the hall's field map
    DEMO_HALL_ROOM_CAPTION_FIRST = 602,  // + the hall room
    DEMO_ROSTER_CAPTION_FIRST = 620,     // + the roster's place in its list, then the two looks
    DEMO_HALL_MAP_FLAG = 221,            // the game flag of field 12's map: 2 once found
    DEMO_HALL_NAME_PICTURE = 12,         // the caption banner's picture number of the hall's name
};

// Who waits behind hall gate `slot`, as the hall's captions and the
// guardians' victory banners name it ("Corridor Hunter").
const char* demo_guardian_name(int slot);
// A hall room's name ("Hall Gate 3", "Hall 10"), and the line its caption shows
// (the gate's number and its guardian, or what the room holds).
std::string demo_hall_room_name(int room);
std::string demo_hall_room_caption(int room);
// The banners, overrides and their texts of the hall's and the roster fields'
// rooms, and the numbers over the hall's gates, added once every roster and
// guardian writer has shaped its room.
void demo_captions(MapWorldDesc& world, DemoClaims& claims);
// The fields' name pictures on the picture sheet (RGBA rows sheet_width wide;
// demo_paint_field_name).
void demo_captions_font02_paint(std::vector<uint8_t>& rgba, int sheet_width, bool japanese);
// The gate numbers' plaques on the demo tile sheet (RGBA rows DEMO_SHEET_WIDTH wide).
void demo_captions_paint_plaques(std::vector<uint8_t>& rgba);
