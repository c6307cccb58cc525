// The shop's pieces of the demo tree: the shop map's room (a back wall with
// shelves and a counter), the keeper with his programs (standing and blinking,
// bowing, fetching from the shelf along a two-point path), the three shop entries
// (goods: a charm, knives' ammunition and a draught; a conversation with a
// question; messages picked by whether the keeper by the well was spoken to) and
// their doors on the courtyard's lower-left screen; and a fourth entry, the
// keeper's farewell, whose words end at a page break before the ending's
// code, behind a door in field 0's gate room that stands, and shows, once the
// final guardian is beaten. Pictures: the room's tiles
// and the keeper's cells on "02shop.png", the panel pieces, emblem, knob, arrow
// and coin on "01menu.png", the visitor's walk (and its costume copy 360 texels
// lower) on "00prof.png", the digits and the sold-out label on "font02.png".
#pragma once

#include <cstdint>
#include <vector>

#include "support/map_writer.h"
#include "support/mdd_writer.h"
#include "support/text_writer.h"

enum : int {
    DEMO_SHOP_GOODS = 70,   // the shop entries
    DEMO_SHOP_TALK = 71,
    DEMO_SHOP_PICKED = 72,
    DEMO_SHOP_KEEPER = 73,
    DEMO_SHOP_ENDING = 88,  // a conversation whose message, once confirmed, starts the ending
    DEMO_SHOP_TEXT_FIRST = 70,
    DEMO_SHOP_TEXT_END = 90,
    // The doors on the courtyard's screen 2, on the lower floor east of its pool
    // (the way in from above lands east of it too).
    DEMO_SHOP_GOODS_DOOR_X = 520,
    DEMO_SHOP_TALK_DOOR_X = 180,
    DEMO_SHOP_PICKED_DOOR_X = 580,
    DEMO_SHOP_DOOR_Y = 880,
    // The ending's door in field 0's gate room, on its floor between the
    // decoration and the key.
    DEMO_SHOP_ENDING_DOOR_X = 240,
    DEMO_SHOP_ENDING_DOOR_Y = 400,
    DEMO_SHOP_ENDING_DOOR_SET = 138,
};

enum : uint16_t {
    DEMO_SHOP_CHARM_FLAG = 137,    // set when the charm is bought
    DEMO_SHOP_COUNTER_FLAG = 138,  // charms sold
};

void demo_shop_texts(std::vector<TextCodes>& entries, bool japanese);
// The shop map: one room of one screen.
MapFieldDesc demo_shop_map();
// The three doors, added to the courtyard's screen 2.
void demo_shop_doors(MapRoomDesc& court);
// The ending's door, added to the gate room's screen, and the picture of a door
// that stands with it: a decoration (type 163) of animation set 138, which is
// made only while the door stands.
void demo_shop_ending_door(MapRoomDesc& gate);
// Set 138 ("anime/01.mdd"): the talk door's mark cut from the room's tiles.
MddFileDesc demo_shop_ending_door_set();
void demo_shop_sheet_paint(std::vector<uint8_t>& rgba, int sheet_width);
void demo_shop_menu_paint(std::vector<uint8_t>& rgba, int sheet_width);
void demo_shop_player_sheet_paint(std::vector<uint8_t>& rgba, int sheet_width);
void demo_shop_font02_paint(std::vector<uint8_t>& rgba, int sheet_width, const GlyphAtlas& atlas, bool japanese);
