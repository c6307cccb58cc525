// Page 0 of the in-game menu, the item selection: a cursor over the five groups
// of slots of the equipment table (main weapons, sub-weapons, use items, other
// items, further items) that chooses the current main weapon, sub-weapon and use
// item, and the page's drawing: the dressed figure, the slots with their icons,
// ammunition and counters, and the description under the cursor.
// Game thread only.
#pragma once
#include <cstdint>

struct Task;

enum : int32_t {
    MENU_ITEMS_GROUPS = 5,
    // Directions of the searches.
    MENU_DIR_UP = 0,
    MENU_DIR_RIGHT = 1,
    MENU_DIR_DOWN = 2,
    MENU_DIR_LEFT = 3,
    // Modes of menu_sel_search_rows.
    MENU_SEARCH_COLUMN = 0,
    MENU_SEARCH_ROW = 1,
    // The menu task's slots the page uses.
    MENU_ITEMS_WORK_GROUP = 9,
    MENU_ITEMS_WORK_SLOT = 10,
    MENU_ITEMS_WORK_ITEM = 11,  // the item under the cursor, MENU_ITEMS_NONE for none
    MENU_ITEMS_NONE = 255,
};

// The first filled slot from `start` of group 0..4 in the direction, or -1.
// Slots outside the group read as empty.
int32_t menu_sel_find_slot(int32_t direction, int32_t group, int32_t start);
// The row (MENU_SEARCH_ROW) or column search of groups 1..3 from `start`, or -1.
int32_t menu_sel_search_rows(int32_t group, int32_t mode, int32_t start);
// Of groups 0..2: the current choice's slot, else the first filled slot, else -1.
int32_t menu_sel_current_slot(int32_t group);
// The item id in a slot of a group (255 for an empty slot or one outside the group).
uint8_t menu_sel_item(int32_t group, int32_t slot);
// Where the cursor stands on a slot.
void menu_sel_cursor_pos(int32_t group, int32_t slot, float* x, float* y);

// The page's setup, input and drawing (through the menu).
void menu_items_enter(Task* menu);
void menu_items_input(Task* menu);
void menu_page0_draw(int32_t blink, Task* menu);
// The figure of the player dressed with the current choices.
void menu_page0_draw_cells(Task* menu);
