// The warp-destination screen's pieces of the demo tree. Texts: text 7 lists the
// destinations (home in the courtyard, a hall in field 0 and the ruins' entry in
// field 1 in list 0; their twins in fields 10 and 11 in list 1, each open once a
// game has started, flag 842); text 0 names the caption and field-map texts of
// fields 0 and 1 and the captions of fields 10 and 11 (texts 19 to 23; field
// 0's caption text keeps the music switch row that text 7 held). Pictures: the
// four fields' name cells, the map view's heading and its no-map label on the
// "font02" sheet; the ring's icons, cursor frame, arrows and switch mark, the
// map's cell, marker and player-mark pictures on "00item.png"; the warp-out
// column on "00prof.png". Placements: the
// warp item (40) and the map software (87) as pickups on the start screen, the
// map software's pickup marking the maps of fields 0 and 1 found (flags 210 and
// 209 to 2).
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
    DEMO_WARP_TEXT_COUNT = 24,
};

// Puts the screen's texts into the base entries (growing them as needed).
void demo_warp_texts(std::vector<TextCodes>& entries, bool japanese);
// The screen's pictures of the "font02" sheet (RGBA rows sheet_width wide).
void demo_warp_font02_paint(std::vector<uint8_t>& rgba, int sheet_width, const GlyphAtlas& atlas, bool japanese);
// The screen's pictures of "00item.png" (RGBA rows sheet_width wide).
void demo_warp_item_sheet_paint(std::vector<uint8_t>& rgba, int sheet_width);
// The warp-out effect's column of the player's sheet "00prof.png".
void demo_warp_player_sheet_paint(std::vector<uint8_t>& rgba, int sheet_width);
// The two pickups of the start screen.
std::vector<MapPlacementDesc> demo_warp_pickups();
