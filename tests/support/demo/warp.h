// The warp-destination screen's pieces of the demo tree. F1 opens it; with the
// warp ring (item 40) held, the item key (V) turns from its map view to the ring
// of destinations, left and right turn the ring and confirm warps. The ring
// names a destination by its field, so each lies in a field of its own. Texts:
// text 7 lists the destinations (home, the courtyard's start screen, always;
// the meadow's gate room once a game has started, flag 842; the crossroads and
// the guardian hall once a player has been there; the twins in fields 10 and 11
// in list 1); text 0 names the caption and field-map texts of fields 0 and 1
// and the captions of fields 10, 11 and 15 (texts 19 to 24; field 0's caption
// text keeps the music switch row that text 7 held). Pictures: the five fields'
// name cells, the map view's heading and its no-map label on the "font02"
// sheet; the ring's icons, cursor frame, arrows and switch mark, the map's cell,
// marker and player-mark pictures on "00item.png"; the warp-out column on
// "00prof.png". Placements: the warp item (40) and the map software (87) as
// pickups on the start screen, the map software's pickup marking the maps of
// fields 0 and 1 found (flags 210 and 209 to 2).
#pragma once

#include <cstdint>
#include <vector>

#include "support/map_writer.h"
#include "support/text_writer.h"

enum : int {
    DEMO_WARP_CAPTION_FIELD0 = 19,
    DEMO_WARP_MAP_FIELD0 = 20,
    DEMO_WARP_MAP_FIELD1 = 21,
    DEMO_WARP_CAPTION_FIELD10 = 22,
    DEMO_WARP_CAPTION_FIELD11 = 23,
    DEMO_WARP_CAPTION_FIELD15 = 24,
    DEMO_WARP_TEXT_COUNT = 25,
    // Set by being in the crossroads: it puts the crossroads on the ring, where a
    // warp there lands the player over the floor before the way back to the
    // meadow (screen pixels).
    DEMO_WARP_CROSSROADS_FLAG = 3220,
    DEMO_WARP_CROSSROADS_X = 520,
    DEMO_WARP_CROSSROADS_Y = 372,
    // Set by being in the guardian hall's room 10, where the crossroads leads
    // in: it puts the hall on the ring, landing where that doorway does.
    DEMO_WARP_HALL_FLAG = 3221,
    DEMO_WARP_HALL_X = 60,
    DEMO_WARP_HALL_Y = 372,
    // The meadow's gate room, its west end: by the doorway down into the
    // crossroads, west of the farewell door.
    DEMO_WARP_MEADOW_X = 100,
    DEMO_WARP_MEADOW_Y = 372,
};

// Puts the screen's texts into the base entries (growing them as needed).
void demo_warp_texts(std::vector<TextCodes>& entries, bool japanese);
// The screen's pictures of the "font02" sheet (RGBA rows sheet_width wide): the
// map view's labels from `atlas`, the fields' name pictures in pixel letters
// (demo_paint_field_name).
void demo_warp_font02_paint(std::vector<uint8_t>& rgba, int sheet_width, const GlyphAtlas& atlas, bool japanese);
// The screen's pictures of "00item.png" (RGBA rows sheet_width wide).
void demo_warp_item_sheet_paint(std::vector<uint8_t>& rgba, int sheet_width);
// The warp-out effect's column of the player's sheet "00prof.png".
void demo_warp_player_sheet_paint(std::vector<uint8_t>& rgba, int sheet_width);
// The two pickups of the start screen.
std::vector<MapPlacementDesc> demo_warp_pickups();
