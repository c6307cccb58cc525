// What the in-game menu's item and equipment pages show on the demo tree: the
// items' descriptions, the pages' titles and weight texts, the twenty pieces'
// weights, classes and lines, and the pickups on the start screen that give
// a few items and two pieces to put on.
#pragma once

#include <vector>

#include "support/map_writer.h"
#include "support/text_writer.h"

// Text 2: line n describes item n, for every item: the pickups' items, item 35
// and the pieces 85..104 their own lines, the other named items theirs, the
// relics one they share.
void demo_menu_descriptions(std::vector<TextCodes>& lines, bool japanese);
// Text 4: the group titles and the hint (lines 0..5), the weight texts (14..19)
// and the class labels, capacity texts and page title (30..36).
void demo_menu_system_lines(std::vector<TextCodes>& lines, bool japanese);
// Text 5: line 9k the number list whose first value is piece k's weight; line
// 3k piece k's number list (its second value the class 1..4); lines 3k + 1 and
// 3k + 2 what its cell says.
TextCodes demo_menu_equipment_text(bool japanese);
// Pickups (type 181) on the start screen right of where a new game starts, a
// jump above the floor (so that walking and screen scrolls pass under them): a
// main weapon, a sub-weapon, a use item and pieces 85 and 88.
std::vector<MapPlacementDesc> demo_menu_pickups();
