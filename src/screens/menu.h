// The in-game menu: one task on list 26 that the field-mode controller opens
// with a menu or page key. It zooms in over the darkened capture of the game
// screen, shows one of eight pages under the tab header and the play time,
// switches pages with the page keys and zooms out again. It owns the window
// frame task, the cursor task and the equipment page's weight bars; the pages
// read and write its slots (below). Game thread only.
#pragma once
#include <cstdint>

struct SubSlot;
struct SubSlotPool;
struct Task;

enum : int {
    MENU_LIST = 26,
    MENU_INT_PAGE = 0,  // creation: the page to open, 0..7
    MENU_DEPTH = -9,
    MENU_CURSOR_DEPTH = -8,
    MENU_FRAME_DEPTH = -4,
    // Run windows: the menu's lists while it is open, the field's lists after.
    MENU_RUN_FIRST = 26,
    MENU_RUN_END = 51,
    PLAY_RUN_FIRST = 0,
    PLAY_RUN_END = 26,
    MENU_PAGE_ITEMS = 0,
    MENU_PAGE_EQUIPMENT = 1,
    MENU_PAGE_VIEWER = 5,
    MENU_PAGE_CONFIG = 7,

    // The menu task's slots. The state word is the page shown.
    MENU_WORK_BLINK_SLOW = 0,    // 0..4..0, a step every 10 frames
    MENU_WORK_BLINK_FAST = 1,    // 0..4..0, a step every 3 frames (the cursor's frame)
    MENU_WORK_BLINK_CLOCK = 2,
    MENU_WORK_BLINK_SLOW_DIR = 3,  // 0 rising, 1 falling
    MENU_WORK_BLINK_FAST_DIR = 4,
    MENU_WORK_PHASE = 5,
    MENU_WORK_DARKNESS = 6,
    MENU_WORK_MARK = 7,          // the frame's corner mark, 1 after 45 frames open
    MENU_WORK_OPEN_FRAMES = 8,
    MENU_WORK_PULSE = 15,        // 0..255 by 5 a frame, turning at the ends
    MENU_WORK_PULSE_DIR = 16,
    MENU_WORK_CONFIG_SUBPAGE = 20,  // page 7: a sub-page is open while not 0
    MENU_WORK_PAGE4_TRACK = 25,     // page 4: the track to go back to, -1 none
    MENU_FLOAT_CURSOR_X = 0,
    MENU_FLOAT_CURSOR_Y = 1,
    MENU_FLOAT_ZOOM = 2,            // of the window frame
    MENU_FLOAT_OPEN_SCALE = 30,     // the backdrop scale the opening reached
    MENU_FLOAT_BACKDROP_SCALE = 31,
    MENU_PTR_FRAME = 15,

    // Phases.
    MENU_CREATED = 0,
    MENU_OPENING = 1,
    MENU_OPEN = 2,
    MENU_CLOSING = 3,
    MENU_CLOSED = 4,

    // The cursor task's slots; its state word: 0 idle, 10 a move starts, 11 moving.
    MENU_CURSOR_IDLE = 0,
    MENU_CURSOR_START = 10,
    MENU_CURSOR_MOVING = 11,
    MENU_CURSOR_PTR_MENU = 0,
    MENU_CURSOR_FLOAT_ANGLE = 0,
    MENU_CURSOR_FLOAT_START_X = 1,
    MENU_CURSOR_FLOAT_START_Y = 2,
    MENU_CURSOR_FLOAT_TARGET_X = 3,
    MENU_CURSOR_FLOAT_TARGET_Y = 4,
    MENU_CURSOR_FLOAT_SPAN_X = 5,
    MENU_CURSOR_FLOAT_SPAN_Y = 6,
    MENU_FRAME_PTR_MENU = 0,
};

// Flag-word bits of the menu, as bits of their word.
enum : uint32_t {
    MENU_FW0_OPEN = 0x2000,         // open; cleared by menu_close
    MENU_FW0_MOVING = 0x4000,       // opening or closing: no game action reads pressed
    MENU_FW1_SHOWN = 0x80,          // from creation to the end
    MENU_FW2_PAGE_HOLDS = 0x400,    // a page holds the close key and page switching
    MENU_FW3_SHOWN = 0x1,           // from creation to the end
    MENU_FW4_VIEWER_HOLDS = 0x4,    // the viewer blocks the close key
    MENU_FW4_VIEWER_SCREEN = 0x8,   // the viewer blocks page switching, hides backdrop and tabs
};

// Alpha of the full-screen black veil.
extern uint8_t menu_veil_alpha;
// The cursor task, or null.
extern Task* menu_cursor;
// Page 5's task, or null.
extern Task* menu_page5_task;
// The equipment page's weight bars, or null; the newest bar, or null.
extern SubSlotPool* menu_weightbars;
extern SubSlot* menu_weightbar_head;
// Start-up state, for tests.
void menu_reset();

// Creation callback (list 26; int argument 0 the page).
void menu_create(Task* task);
bool menu_update(Task* task);
void menu_draw(Task* task);
bool menu_hit(Task* task);
void menu_destroy(Task* task);
void menu_page_enter(Task* task, int32_t page);
void menu_page_leave(Task* task);
// Starts the closing (the pages close the menu through it too).
void menu_close(Task* task);

void menu_frame_create(Task* task);
void menu_frame_draw(Task* task);

// With the menu as the calling context: the current cursor ended and a new one
// made at (x, y).
void menu_cursor_spawn(Task* menu, float x, float y);
// A cursor exists and stands still.
bool menu_cursor_idle();
// The cursor starts its eased move from where it is to (x, y); nothing without one.
void menu_cursor_move_to(float x, float y);
void menu_cursor_create(Task* task);
bool menu_cursor_update(Task* task);
void menu_cursor_draw(Task* task);
void menu_cursor_destroy(Task* task);
