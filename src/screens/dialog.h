// The two-choice confirmation dialog.
//
// The confirmation dialog is a task that an owner opens over itself: it unfolds
// from the screen's centre in 6 frames, shows one line of text 4 as the question
// with the two choices (line 48 left, answer 1; line 49 right, answer 0) and a
// cursor, and folds away again in 6 frames. On its last frame it writes the
// answer into the owner's work word and ends. The choice starts at 0 and cancel
// answers 0, so the right choice is the safe one; owners act on 1. The owner
// keeps -1 in its word while it waits and polls it.
// Game thread only.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    // Confirmation dialog states.
    DIALOG_OPENING = 0,
    DIALOG_WAITING = 1,
    DIALOG_CLOSING = 2,
    // Its slots.
    DIALOG_PTR_OWNER = 0,
    DIALOG_PTR_LINE = 1,          // the question's line of text 4
    DIALOG_INT_LINE = 0,
    DIALOG_INT_ANSWER_WORD = 1,   // the owner's work word that receives the answer
    DIALOG_FLOAT_ANGLE = 0,       // 0 folded .. 90 open
    DIALOG_FLOAT_HALF_WIDTH = 1,  // half the question's width at size 21
    DIALOG_WORK_SHOWN = 0,        // 1 while the question and the choices show
    DIALOG_WORK_CHOICE = 1,       // 1 the left choice, 0 the right one
    DIALOG_WORK_ANSWER = 2,
    DIALOG_WORK_CURSOR_FRAME = 3, // 0..9
    DIALOG_WORK_CURSOR_TIMER = 4,
    DIALOG_WORK_OWNER_SERIAL = 5,
    DIALOG_TEXT = 4,
    DIALOG_LINE_LEFT = 48,
    DIALOG_LINE_RIGHT = 49,
};

// Opens the confirmation dialog with question `text` (a line of text 4) on
// `list`, with sound 120. When it closes, the answer (1 left, 0 right or cancel)
// goes into the owner's work word `answer_word`, while the owner is still the
// task that asked. With no task record free the answer is 0 at once, so the
// owner never waits for a dialog that does not exist.
void menu_confirm_open(Task* owner, int16_t list, int32_t text, int32_t answer_word);
void menu_confirm_create(Task* task);
bool menu_confirm_update(Task* task);
void menu_confirm_draw(Task* task);
