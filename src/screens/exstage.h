// The extra stages' screens and watchers.
//
// The select lists the extra packs of the data folder's "ex" (titles, the chosen
// pack's description, best time and start equipment), asks yes or no and starts
// the chosen pack's stage with its start settings; cancelling goes back to the
// title. The result screen shows a cleared stage's time over the last picture of
// the run, keeps a better time as the pack's record and leads back to the
// select. Game thread only.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    EXSTAGE_SELECT_DEPTH = -50,
    EXSTAGE_SELECT_ROWS = 8,
    // Select states.
    EXSTAGE_SELECT_START = 0,
    EXSTAGE_SELECT_SCAN = 1,
    EXSTAGE_SELECT_SHOWN = 2,
    EXSTAGE_SELECT_CHOOSING = 3,
    EXSTAGE_SELECT_OPENING = 4,
    EXSTAGE_SELECT_CONFIRMING = 5,
    EXSTAGE_SELECT_CLOSING = 6,
    EXSTAGE_SELECT_TO_TITLE = 99,
    EXSTAGE_SELECT_TO_STAGE = 100,
    // Select slots.
    EXSTAGE_PTR_PACKS = 0,        // the pack array (main heap), null with no pack
    EXSTAGE_WORK_COUNT = 2,
    EXSTAGE_WORK_SELECTED = 3,
    EXSTAGE_WORK_TOP = 4,
    EXSTAGE_WORK_ROW = 5,
    EXSTAGE_WORK_FADE = 6,
    EXSTAGE_WORK_CHOICE = 7,      // 0 none, 1 no, 2 yes
    EXSTAGE_WORK_CURSOR_FRAME = 8,
    EXSTAGE_FLOAT_THUMB = 0,      // 0: no scroll bar
    EXSTAGE_FLOAT_STEP = 1,
    EXSTAGE_FLOAT_OFFSET = 2,
    EXSTAGE_FLOAT_OFFSET_MAX = 3,
    EXSTAGE_FLOAT_ANGLE = 4,
    EXSTAGE_CHOICE_NONE = 0,
    EXSTAGE_CHOICE_NO = 1,
    EXSTAGE_CHOICE_YES = 2,
    // Result screen.
    EXSTAGE_RESULT_LIST = 1,
    EXSTAGE_RESULT_DEPTH = -50,
    EXSTAGE_RESULT_DARKENING = 0,
    EXSTAGE_RESULT_PRESENTING = 1,
    EXSTAGE_RESULT_WAITING = 2,
    EXSTAGE_RESULT_FADING = 3,
    EXSTAGE_RESULT_LEAVING = 4,
    EXSTAGE_RESULT_INT_CLEAR = 0,
    EXSTAGE_RESULT_INT_BEST = 1,
    EXSTAGE_RESULT_INT_PHASE = 2,
    EXSTAGE_RESULT_INT_NEW_RECORD = 3,
    EXSTAGE_RESULT_WORK_TIMER = 0,
    EXSTAGE_RESULT_WORK_FADE = 2,
    EXSTAGE_RESULT_WORK_DARKNESS = 3,
    EXSTAGE_RESULT_WORK_HEADINGS = 4,
    EXSTAGE_RESULT_WORK_TITLE_HIDDEN = 5,
    EXSTAGE_RESULT_WORK_LABELS_HIDDEN = 6,
    EXSTAGE_RESULT_WORK_CLEAR_SHRINK = 7,
    EXSTAGE_RESULT_WORK_BEST_SHRINK = 8,
    EXSTAGE_RESULT_WORK_RECORD_LINE = 9,
    EXSTAGE_RESULT_FLOAT_DEPTH = 0,
    EXSTAGE_RESULT_FLOAT_TITLE_END = 1,
    EXSTAGE_RESULT_FLOAT_TITLE_X = 2,
    EXSTAGE_RESULT_FLOAT_LABELS_X = 3,
    EXSTAGE_RESULT_FLOAT_TITLE_WIDTH = 4,
    EXSTAGE_RESULT_LAST_PHASE = 6,
    // The closing fade.
    EXSTAGE_END_FAILED = 0,
    EXSTAGE_END_CLEARED = 1,
    EXSTAGE_END_WORK_FRAMES = 0,
    EXSTAGE_END_WORK_LENGTH = 2,
    EXSTAGE_END_FLOAT_STEP = 0,
    EXSTAGE_END_FLOAT_ALPHA = 1,
    EXSTAGE_END_FLOAT_LIMIT = 2,
    EXSTAGE_END_FLOAT_DEPTH = 3,
    // exstage_draw_time's places.
    EXSTAGE_TIME_RESULT_BEST = 0,
    EXSTAGE_TIME_RESULT_CLEAR = 1,
    EXSTAGE_TIME_SELECT_BEST = 2,
};

enum : int32_t {
    // The game flags by which the scripts end a run.
    EXSTAGE_FLAG_CLEARED = 1000,
    EXSTAGE_FLAG_FAILED = 1001,
    EXSTAGE_MUSIC = 51,
    EXSTAGE_TIME_MAX_MS = 5999999,  // 99:59.99
};

// The pack chosen last (16-bit); -1 at start and after a cancel.
extern int16_t exstage_last_choice;

// Start-up state, for tests.
void exstage_reset();

// The end-of-run watcher (the player creates it on list 0, no arguments): game
// flag 1001 at 1 ends the run, 1000 at 1 clears the stage (1001 wins). It then
// starts the closing fade (list 0, int argument the mode) and ends.
void exstage_end_watcher_create(Task* task);
bool exstage_end_watcher_update(Task* task);
// The closing fade: 120 frames to black after a failed run, 60 to alpha 120 after
// a cleared stage; on its last frame it tears the play down and opens the
// game-over screen (black) or the result screen on list 1.
void exstage_end_fade_create(Task* task);
bool exstage_end_fade_update(Task* task);
void exstage_end_fade_draw(Task* task);
bool exstage_end_fade_hit(Task* task);

// The select: created by the title on its own list, by the game-over screen and
// by the result screen; no arguments.
void exstage_select_create(Task* task);
bool exstage_select_update(Task* task);
void exstage_select_draw(Task* task);
void exstage_select_destroy(Task* task);

// The result screen (list 1, no arguments): reads exstage_clear_frames and
// exstage_best_frames of the active pack.
void exstage_result_create(Task* task);
bool exstage_result_update(Task* task);
void exstage_result_draw(Task* task);

// Six digits and two separators of the picture sheet in the current text colour:
// minutes, seconds and hundredths of a time in frames, 99 99 99 for 0; shrink
// takes pixels off the digits' height.
void exstage_draw_time(int32_t frames, int32_t mode, int32_t shrink);
// A black veil over the whole screen at depth -90, on the screen plane in two-eye output.
void exstage_draw_fade(uint8_t alpha);
// Up to three digits of the menu sheet, the ones at x + 16, into a batch of their own.
void exstage_draw_number(float x, float y, int32_t value);
