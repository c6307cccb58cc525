// Page 1 of the in-game menu, the equipment: the owned pieces of items 85..104
// in a grid of 4 columns and 5 rows, put on and taken off with confirm within
// the weight capacity, and the weight bar whose segments (sub-slots of the
// menu's pool, one per equipped piece, oldest on the left) grow in and shrink
// out; and the page's drawing around them. Game thread only.
#pragma once
#include <cstdint>

struct SubSlot;
struct Task;

enum : int32_t {
    MENU_EQUIP_COLUMNS = 4,
    MENU_EQUIP_ROWS = 5,
    MENU_EQUIP_WORK_PIECE = 13,  // the menu's: the piece under the cursor, -1 none owned
    MENU_EQUIP_NONE = -1,
    MENU_WEIGHTBAR_COUNT = 20,
    // A segment's slots; its state word: 0 growing or shown, 1 shrinking.
    MENU_WEIGHTBAR_GROWING = 0,
    MENU_WEIGHTBAR_SHRINKING = 1,
    MENU_WEIGHTBAR_FLOAT_WEIGHT = 0,
    MENU_WEIGHTBAR_FLOAT_END_X = 5,
    MENU_WEIGHTBAR_FLOAT_ANGLE = 6,
    MENU_WEIGHTBAR_FLOAT_WIDTH = 7,
    MENU_WEIGHTBAR_INT_PIECE = 0,
    MENU_WEIGHTBAR_PTR_OLDER = 0,
    MENU_WEIGHTBAR_PTR_NEWER = 1,
};

// The piece found from (row, column) in the direction (MENU_DIR_*), or -1.
int32_t menu_equip_find_slot(int32_t direction, int32_t row, int32_t column);
// The cursor's place on piece k.
void menu_equip_slot_pos(int32_t k, float* x, float* y);
// The segment's sub-slot functions; the page drawer runs the updates oldest first.
void menu_weightbar_init(SubSlot* bar);
bool menu_weightbar_update(SubSlot* bar);
void menu_weightbar_destroy(SubSlot* bar);
// One grid cell: its icon (with the glow and the mark while equipped) and its two lines.
void menu_equip_draw_cell(int32_t id, Task* menu);
void menu_equip_draw_texts(int32_t id);

// The page's setup, input and drawing (through the menu).
void menu_equip_enter(Task* menu);
void menu_equip_input(Task* menu);
void menu_page1_draw(Task* menu);
