// The configuration page: the device and its keys, the display settings, the
// status overlay's position, the screen mask, the music pack and volumes, the
// language and the return to the title. It is page 7 of the in-game menu and
// the title's configuration screen alike: it has no task of its own, its owner
// calls menu_config_input once per frame and menu_config_draw from its draw
// callback, and its state lives in the owner's slots below and the globals
// here. Every change applies when it is confirmed. Game thread only.
#pragma once
#include <cstdint>

struct SpriteRecord;
struct Task;

enum : int {
    // The owner's slots. The owner zeroes work slots 20 and 21 when the page opens.
    CONFIG_WORK_HAND = 4,        // the cursor hands' cell, animated by the owner
    CONFIG_WORK_SUBPAGE = 20,    // CONFIG_SUB_*
    CONFIG_WORK_ROW = 21,        // main-list row 0..6
    CONFIG_WORK_CAPTURE = 27,    // the capture slot asked for
    CONFIG_WORK_CURSOR = 28,     // the open sub-page's cursor
    CONFIG_WORK_KEYS_OPEN = 29,  // the keys window's opening count, +10 a frame up to 200
    CONFIG_WORK_SUB_OPEN = 30,   // the other sub-pages' opening count
    CONFIG_FLOAT_ROW_RECT = 20,  // floats 20..23: the cursor row's rectangle x0, y0, x1, y1
    CONFIG_FLOAT_SAVED_SCALE = 30,
    CONFIG_FLOAT_SCALE = 31,     // the owner's backdrop scale
    // Sub-pages.
    CONFIG_SUB_MAIN = 0,
    CONFIG_SUB_KEYS = 1,
    CONFIG_SUB_DISPLAY = 2,
    CONFIG_SUB_STATUS = 3,
    CONFIG_SUB_SOUND = 4,
    // Main-list rows.
    CONFIG_ROW_DEVICE = 0,
    CONFIG_ROW_DISPLAY = 1,
    CONFIG_ROW_STATUS = 2,
    CONFIG_ROW_MASK = 3,
    CONFIG_ROW_SOUND = 4,
    CONFIG_ROW_LANGUAGE = 5,
    CONFIG_ROW_LEAVE = 6,
    CONFIG_ROW_COUNT = 7,
    // Keys sub-page cursor values.
    CONFIG_KEYS_ASSIGN = 0,
    CONFIG_KEYS_DEFAULTS = 1,
    CONFIG_KEYS_BACK = 2,
    CONFIG_KEYS_VIBRATION = 3,
    CONFIG_KEYS_AFTER_CAPTURE = 4,
    CONFIG_KEYS_CAPTURING = 10,
    // Display sub-page rows.
    CONFIG_DISPLAY_GRAPHICS = 0,
    CONFIG_DISPLAY_SCREEN = 1,
    CONFIG_DISPLAY_FIT = 2,
    CONFIG_DISPLAY_MODE = 3,
    CONFIG_DISPLAY_FILTER = 4,
    CONFIG_DISPLAY_STEREO = 5,
    CONFIG_DISPLAY_DEPTH = 6,
    CONFIG_DISPLAY_BACK = 7,
    // Status-position cursor values.
    CONFIG_STATUS_ADJUST = 0,
    CONFIG_STATUS_DEFAULT = 1,
    CONFIG_STATUS_BACK = 2,
    CONFIG_STATUS_ADJUSTING = 10,
    // Sound sub-page rows.
    CONFIG_SOUND_PACK = 0,
    CONFIG_SOUND_MUSIC = 1,
    CONFIG_SOUND_EFFECTS = 2,
    CONFIG_SOUND_BACK = 3,
    CONFIG_VALUE_COUNT = 10,
    CONFIG_OPEN_FULL = 200,
    CONFIG_HUD_OFFSET_LIMIT = 60,
    CONFIG_STEREO_DEPTH_MAX = 5,
    // The return to the title.
    CONFIG_RESTART_NONE = 0,
    CONFIG_RESTART_ASKING = 1,
    CONFIG_RESTART_FADING = 2,
};

// Pending values: 0 the main list's selector or the music pack; the display
// sub-page one per row (6 the stereo depth).
extern int16_t config_values[CONFIG_VALUE_COUNT];
extern int16_t config_value_min;
extern int16_t config_value_max;
// A value selector is open: left and right change the pending value, confirm
// applies it, cancel drops it.
extern uint8_t config_editing;
// The device whose bindings the key configuration shows (INPUT_KIND_*): the
// opener sets it from the current input device kind.
extern int32_t config_key_device;
// Set by every left, right or confirm on the main list: the in-game menu saves
// the options on leaving only when it is 1.
extern uint8_t menu_options_changed;
// CONFIG_RESTART_*.
extern int32_t restart_prompt_state;
// 0 stay, 1 return to the title.
extern int32_t restart_choice;
// 1 while the title's configuration screen runs the page.
extern uint8_t config_from_title;
// The screen filter may be chosen: a copy of the renderer's filter effect being there.
extern uint8_t filter_available;
// The status overlay's offset is the options' status word (options_status_word);
// this is its value when the adjustment began.
extern int32_t hud_offset_saved;

// The in-game menu's close step, which cancel on the main list runs in the game;
// the menu installs it. Unset, cancel in the game does nothing.
extern void (*menu_config_close_menu)(Task* owner);
// The game's restart request at the end of the return to the title; app/
// installs it at start-up. Unset, the fade ends without a restart.
extern void (*menu_config_request_restart)();

// Start-up state, for tests.
void menu_config_reset();

// The page's input for one frame. False only when the page is left from the
// title (from_title non-zero); the owner then saves the options and ends.
bool menu_config_input(Task* owner, int32_t from_title);
// The main-list row's rectangle: x0 = 30, y0 by row, x1 past the row's label
// measured at size 21, y1 = y0 + 21.
void menu_config_cursor_rect(int32_t row, float* x0, float* y0, float* x1, float* y1);
// Whether the keys sub-page offers its vibration row for the configured device.
bool menu_config_vibration_offered();

// Draws the page from the owner's slots.
void menu_config_draw(Task* owner);
void menu_config_draw_main_list(SpriteRecord* sprite, Task* owner);
// The veil over the screen (alpha) and a sub-page's window.
void menu_config_draw_subwindow(float x, float y, float w, float h, uint8_t alpha);
// The keys sub-page's binding table of the configured device.
void menu_config_draw_binding_table(Task* owner);
void menu_config_draw_binding_rows(int32_t device, Task* owner);
// The pair of cursor hands around a text line at its size.
void menu_config_mark_label(int32_t text_id, int32_t line, float size, float x, float y, float depth, Task* owner);
