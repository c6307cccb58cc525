// Message windows: a task that types one line of a text table into a box,
// glyph by glyph with a sound per step, stops at each page break until it may go
// on, and tells its creator through a signal word when the whole text has been
// shown. It draws no frame of its own. Four variants share the creation
// arguments and differ in pace, in how a page break is passed and in drawing:
//   A msgwin_create         the opening text: int 7 frames per glyph, no skip,
//                           its creator passes page breaks
//   B msgwin_shop_create    every frame (every 3rd in language 1), skipped to the
//                           page's end and passed by confirm or cancel
//   C msgwin_talk_create    two layers, the black one ten glyphs behind the
//                           coloured one; skipped, passed by confirm
//   D msgwin_banner_create  every frame, no skip, passed by confirm only
// A window is created with task_create on its creator's list after the
// arguments are pushed:
//   ints   0 box width, 1 box height, 2 text id, 3 line, 4 sound per step (-1
//          none), 5 its pitch offset, 6 glyph atlas (C: of the final layer),
//          7 A: frames per glyph, C: atlas of the leading layer, 8 C: show the
//          closing prompt
//   floats 0, 1 the box's top-left corner, 2 depth (the draw-queue depth, cut;
//          also the stereo depth of the text but for C), 3 A: glyph size
//   ptrs   0 the creator's signal word or null, 1 C: a rectangle the text flows
//          around or null
// The window writes 1 to the signal word on every frame its draw reaches the end
// of the text, and keeps running until its creator ends it. A signal word inside
// a task's record is written only while that task lives.
// Game thread only.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    // States (C: of its leading layer).
    MSGWIN_TYPING = 0,
    MSGWIN_WAITING = 1,  // at a page break
    MSGWIN_SHOWN = 2,    // the text has been shown to its end
    // Creation arguments.
    MSGWIN_INT_BOX_W = 0,
    MSGWIN_INT_BOX_H = 1,
    MSGWIN_INT_TEXT = 2,
    MSGWIN_INT_LINE = 3,
    MSGWIN_INT_SOUND = 4,
    MSGWIN_INT_PITCH = 5,
    MSGWIN_INT_ATLAS = 6,
    MSGWIN_INT_FRAMES_PER_GLYPH = 7,  // A
    MSGWIN_INT_LEAD_ATLAS = 7,        // C
    MSGWIN_INT_PROMPT = 8,            // C
    MSGWIN_FLOAT_X = 0,
    MSGWIN_FLOAT_Y = 1,
    MSGWIN_FLOAT_DEPTH = 2,
    MSGWIN_FLOAT_SIZE = 3,         // A
    MSGWIN_FLOAT_FINAL_PEN_X = 3,  // C
    MSGWIN_FLOAT_FINAL_PEN_Y = 4,  // C
    MSGWIN_PTR_SIGNAL = 0,
    MSGWIN_PTR_WRAP_RECT = 1,      // C
    MSGWIN_PTR_LINE = 1,           // A, B, D: the TextLine shown
    MSGWIN_PTR_LINE_C = 2,
    MSGWIN_PTR_ITEM_WINDOW = 5,    // B, D: the item-received window while open
    MSGWIN_PTR_SIGNAL_OWNER = 6,   // the task whose record holds the signal word
    // Work slots (C: of its leading layer).
    MSGWIN_WORK_PAGE_START = 0,
    MSGWIN_WORK_LIMIT = 1,         // glyphs below it are drawn, 0 the whole page; then the drawer's result
    MSGWIN_WORK_MARK = 2,          // how far the text's commands have been carried out
    MSGWIN_WORK_CURSOR_FRAME = 3,  // page cursor 0..9
    MSGWIN_WORK_CURSOR_TIMER = 4,
    MSGWIN_WORK_INTERVAL = 5,      // B: frames per glyph
    MSGWIN_WORK_LIMIT_BEFORE = 6,
    MSGWIN_WORK_FRAMES = 7,        // frames since creation
    MSGWIN_WORK_NEXT_PAGE = 8,
    MSGWIN_WORK_ARMED = 9,         // B, D: the next break opens the item-received window
    MSGWIN_WORK_ARMED_ITEM = 10,
    MSGWIN_WORK_TIMER = 11,        // A, B: typing timer
    MSGWIN_WORK_SIGNAL_SERIAL = 13,
    // C: the lag of the final layer and the prompt.
    MSGWIN_WORK_LAG = 10,          // from -10, +1 a frame; the final layer runs above 0
    MSGWIN_WORK_BLINK_TIMER = 11,
    MSGWIN_WORK_GLYPHS = 12,
    // C: the final layer's slots.
    MSGWIN_WORK_FINAL_PAGE_START = 20,
    MSGWIN_WORK_FINAL_LIMIT = 21,
    MSGWIN_WORK_FINAL_MARK = 22,
    MSGWIN_WORK_FINAL_CURSOR_FRAME = 23,
    MSGWIN_WORK_FINAL_CURSOR_TIMER = 24,
    MSGWIN_WORK_FINAL_FRAMES = 27,
    MSGWIN_WORK_FINAL_NEXT_PAGE = 28,
    MSGWIN_WORK_FINAL_STATE = 30,
    MSGWIN_WORK_BLINK_PHASE = 31,
};

// Flag-word bits the windows test, as bits of their word.
enum : uint32_t {
    MSGWIN_FW0_ACTIONS_OFF = 0x4000,
    MSGWIN_FW1_WRITING = 0x8,          // a save is written or the window is inactive: B types on no further
    MSGWIN_FW2_PAGES_AT_ONCE = 0x8000, // pages show whole and breaks are never passed
    MSGWIN_FW2_HOLD = 0x20000,         // A, B and D stand still; B and D hide
};

void msgwin_create(Task* task);
void msgwin_shop_create(Task* task);
void msgwin_talk_create(Task* task);
void msgwin_banner_create(Task* task);

bool msgwin_update(Task* task);
bool msgwin_shop_update(Task* task);
bool msgwin_talk_update(Task* task);
bool msgwin_banner_update(Task* task);
void msgwin_draw(Task* task);
void msgwin_shop_draw(Task* task);
void msgwin_talk_draw(Task* task);
void msgwin_banner_draw(Task* task);
// After-hit callbacks: the last draw's result turned into the window's state.
bool msgwin_apply_draw_result(Task* task);
bool msgwin_shop_apply_draw_result(Task* task);
bool msgwin_talk_apply_draw_result(Task* task);

// Arms a B (or D) window: at its next page-break wait a press opens the
// item-received window for the item instead of passing the break. Ignored while
// its item-received window is open.
void msgwin_arm_item_popup(Task* window, int32_t item);
