// Page 5 of the in-game menu, the viewer: a blinking prompt; confirm starts a
// scan of the screen for the map marker (a bar that fills over 200 frames with a
// looping sound while a blip jumps over a 9 x 9 grid, landing on the marker on
// its fourth cycle), then a window with the marker's caption at the marker, or a
// fixed text when there is none. A marker's full text follows in a large window
// 60 frames later, from which it can be recorded into the memo list while item
// 89 is equipped; a marker that carries an item shows a block of unreadable
// glyphs instead and then gives the item once. Game thread only.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    MENU_VIEWER_ITEM = 91,
    MENU_VIEWER_WORK_OPEN = 20,   // of the menu: 1 while the viewer is open
    MENU_VIEWER_FLOAT_OPEN = 20,  // of the menu
    // The viewer's slots.
    VIEWER_WORK_SHOWS = 2,        // 0 scan, 1 the result's caption, 2 nothing, 3 the memo list
    VIEWER_WORK_FRAMES = 3,       // frames of the result
    VIEWER_WORK_OVERWRITE = 5,    // the overwrite question's answer
    VIEWER_WORK_RECORDING = 6,    // -1 choosing, -2 the overwrite question, -3 the emptying one
    VIEWER_WORK_WINDOW_SERIAL = 10,
    VIEWER_WORK_PANEL_SERIAL = 11,
    VIEWER_WORK_MENU_SERIAL = 12,
    VIEWER_WORK_EMPTYING = 27,    // the emptying question's answer
    VIEWER_FLOAT_PROGRESS = 0,    // 0..100
    VIEWER_PTR_WINDOW = 0,        // the blip while scanning, then the result window
    VIEWER_PTR_PANEL = 1,
    VIEWER_PTR_MENU = 2,
    VIEWER_SCANNING = 0,
    VIEWER_RESULT = 1,
    VIEWER_WAITING = 2,
    VIEWER_RECORDING = 3,
    // The text window's slots.
    TEXTWIN_INT_FILLED = 0,
    TEXTWIN_INT_BLINKS = 1,
    TEXTWIN_INT_ATLAS = 2,
    TEXTWIN_INT_BOXED = 3,
    TEXTWIN_INT_RELEASES = 4,     // the first full draw clears flag word 2 bit 0x400
    TEXTWIN_WORK_SHOWN = 1,
    TEXTWIN_WORK_GROWN = 2,
    TEXTWIN_WORK_DRAWN = 4,
    TEXTWIN_WORK_READY = 5,
    TEXTWIN_WORK_BLOCK_SERIAL = 8,
    TEXTWIN_FLOAT_WIDTH = 0,
    TEXTWIN_FLOAT_HEIGHT = 1,
    TEXTWIN_PTR_TEXT = 0,
    TEXTWIN_PTR_BLOCK = 1,
    // The glyph block's slots: state 1 once it has given its item.
    GLYPHS_WORK_SEED = 0,
    GLYPHS_WORK_ITEM = 1,
    GLYPHS_WORK_FRAMES = 2,
    GLYPHS_WORK_ROWS = 3,
    GLYPHS_WORK_LAST_ROW_CUT = 4,
};

// The voice of the looping scan sound, -1 none.
extern int32_t menu_viewer_voice;

// Start-up state, for tests.
void menu_viewer_reset();

// The text colour of text 4 line 68 with alpha 255 - transparency.
void menu_set_script_colour(int32_t transparency);

// The page's setup, input and drawing (through the menu).
void menu_viewer_enter(Task* menu);
void menu_viewer_input(Task* menu);
void menu_page5_draw(Task* menu);

void menu_viewer_idle_create(Task* task);
bool menu_viewer_idle_update(Task* task);
void menu_viewer_idle_draw(Task* task);
void menu_viewer_create(Task* task);
bool menu_viewer_update(Task* task);
void menu_viewer_draw(Task* task);
void menu_viewer_destroy(Task* task);
void menu_viewer_blip_create(Task* task);
bool menu_viewer_blip_update(Task* task);
void menu_viewer_blip_draw(Task* task);
void menu_textwin_create(Task* task);
bool menu_textwin_update(Task* task);
void menu_textwin_draw(Task* task);
void menu_textwin_destroy(Task* task);
void menu_glyphs_create(Task* task);
bool menu_glyphs_update(Task* task);
void menu_glyphs_draw(Task* task);
void menu_glyphs_destroy(Task* task);
