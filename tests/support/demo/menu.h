// What the in-game menu's item and equipment pages and the item windows show on
// the demo tree: the items' names and descriptions, the pages' titles and weight
// texts, the twenty pieces' weights, classes and lines, and the pickups on the
// start screen that give a few items and two pieces to put on.
#pragma once

#include <vector>

#include "support/map_writer.h"
#include "support/text_writer.h"

enum : int {
    DEMO_MENU_ITEM_LINES = 117,  // items 0..116 have a name and a description each
};

// Text 1: line n names item n. Every item a player meets in the demo world (a
// pickup, the shop, a gift) or its pages name has a name of its own; the
// others are numbered relics.
TextCodes demo_menu_item_names(bool japanese);
// Text 2: line n describes item n: the named items each with a line of its
// own that says what it does here, the other pieces 85..104 one line they
// share, the relics another.
void demo_menu_descriptions(std::vector<TextCodes>& lines, bool japanese);
// Text 4: the group titles and the hint (lines 0..5), the weight texts (14..19)
// and the class labels, capacity texts and page title (30..36).
void demo_menu_system_lines(std::vector<TextCodes>& lines, bool japanese);
// Text 5: line 9k the number list whose first value is piece k's weight; line
// 3k piece k's number list (its second value the class 1..4); lines 3k + 1 and
// 3k + 2 what its cell says: its name (a named piece's as text 1 has it) and
// weight.
TextCodes demo_menu_equipment_text(bool japanese);
// Pickups (type 181) on the start screen right of where a new game starts, a
// jump above the floor (so that walking and screen scrolls pass under them): a
// main weapon, a sub-weapon, a use item and pieces 85 and 88.
std::vector<MapPlacementDesc> demo_menu_pickups();
