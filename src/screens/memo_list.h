// The memo list: how the 20 memo entries (the marker records) are shown. The
// menu's page 3, the conversation window, the shop and the menu's viewer draw
// the list with the cursor row and the two-option strip beside it; the menu's
// page 3 also shows one open entry. The routines draw at once from the owner's
// draw callback and keep no state: the scroll, the cursor, the option and the
// glow live in the owner's slots below.
// Game thread only.
#pragma once
#include <cstdint>

struct SpriteRecord;
struct Task;

enum : int {
    MEMO_LIST_ROWS = 7,
    // The owner's slots.
    MEMO_WORK_FIRST_ROW = 20,    // the entry shown in the first row
    MEMO_WORK_CURSOR_ROW = 21,   // 0..6
    MEMO_WORK_OPEN_ENTRY = 22,   // page 3: the entry open
    MEMO_WORK_FIRST_LINE = 23,   // page 3: the first wrapped line shown of it
    MEMO_WORK_RESULT = 25,       // page 3: the drawer's result for it (bit 30: more below)
    MEMO_WORK_OPTION = 28,       // 0 the strip's first option, else the second
    MEMO_WORK_GLOW_COUNT = 29,   // 0..2
    MEMO_WORK_GLOW_FRAME = 30,   // 0..7
    MEMO_FLOAT_THUMB_Y = 20,
    MEMO_FLOAT_HELP_A = 21,      // widths of the help line, written by every draw
    MEMO_FLOAT_HELP_B = 22,
    // Variants of the list.
    MEMO_LIST_MENU = 0,
    MEMO_LIST_RECORDING = 1,     // the conversation window, the shop, the viewer
    MEMO_TEXT = 4,
    MEMO_ITEM_ALL_ENTRIES = 90,  // equipped, the list holds 20 entries, else 10
};

// The thumb's place with the list at its start.
constexpr float MEMO_THUMB_TOP = 74.0f;

// The recording lists' option, rows and scroll under the keys (right and left
// just pressed, up and down repeating), the move sound when any of them changes,
// and the thumb's place: the conversation window and the shop choose alike. The
// scroll goes as far as the entries MEMO_ITEM_ALL_ENTRIES unlocks.
void memo_list_choose(Task* owner);
// The entry under the owner's cursor.
int32_t memo_list_chosen_entry(const Task* owner);

// The whole list for the owner.
void menu_draw_entry_list(Task* owner, int32_t variant);
// Row `index` (0..19) at y; an index outside the store draws nothing.
void menu_draw_memo_row(int32_t index, float y);
// The strip of two options beside cursor row `row`, ending at x 610, the
// selected option with the glow of frame 0..7 behind it.
void menu_draw_choice_strip(SpriteRecord* sprite, int32_t row, int32_t selected, int32_t variant, int32_t frame);
// Page 3 with the menu's open entry.
void menu_draw_memo_entry(Task* menu);

// The text colour from values 1, 2 and 3 of line `line` of text 4 (0 where the
// line has none), alpha 255.
void menu_set_line_colour(int32_t line);
