/*
 * Asks a two-choice question in a small window on behalf of another task and writes the answer
 * into one of that task's work slots. The opener passes the owner, the text line and the slot
 * number as task arguments; the update then grows the window, takes the choice and shrinks it
 * again, while the draw works from the same slots. The answer waits in the dialog's own slot until
 * the window has closed, so the owner has to poll for it. It is 1 for the left choice and 0 for
 * the right one, for cancel and when no dialog could be created.
 */
#include "screens/dialog.h"

#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "data/text.h"
#include "data/text_draw.h"
#include "input/bindings.h"
#include "render/frame_window.h"
#include "render/gx.h"
#include "world/slot.h"
#include "render/view.h"

namespace {

constexpr int INPUT_BANK = 0;
constexpr int KEY_JUST_PRESSED = 1;
constexpr int SOUND_PRIORITY = 15;
constexpr int SOUND_OPEN = 120;
constexpr int SOUND_MOVE = 18;
constexpr int SOUND_CLOSE = 121;
constexpr float ANGLE_STEP = 15.0f;
constexpr float ANGLE_OPEN = 90.0f;
constexpr int32_t CURSOR_FRAMES = 10;
constexpr int32_t CURSOR_TIMER_MAX = 3;  // the cursor steps every fourth frame
constexpr int32_t DEPTH_WITHOUT_OWNER = -10;
constexpr int32_t STEREO_DEPTH = 22;
constexpr float GLYPH_SIZE = 21.0f;
constexpr int STAGE_ADD = 2;
constexpr int STAGE_SUBTRACT = 4;

// The window grows from its centre (320, 215) to 500 x 30.
constexpr float CENTRE_X = 320.0f, CENTRE_Y = 215.0f;
constexpr float OPEN_W = 500.0f, OPEN_H = 30.0f;
constexpr float QUESTION_CENTRE_X = 310.0f, QUESTION_Y = 200.0f;
constexpr float CHOICES_X = 430.0f, CHOICES_Y = 235.0f, CHOICES_W = 125.0f, CHOICES_H = 40.0f;
constexpr float LEFT_X = 459.0f, RIGHT_X = 515.0f, CHOICE_Y = 250.0f;
constexpr float CURSOR_LEFT_X = 442.0f, CURSOR_RIGHT_X = 499.0f, CURSOR_Y = 252.0f;

void set_black()
{
    text_colour[0] = text_colour[1] = text_colour[2] = 0;
    text_colour[3] = 255;
}

// A choice text: the selected one in the script's default colour.
void draw_choice(int32_t line, float x, bool selected, float z)
{
    if (selected)
        text_reset_colour();
    else
        set_black();
    text_draw_in_box(text_get_line(DIALOG_TEXT, line), nullptr, 640, 480, x, CHOICE_Y, z, GLYPH_SIZE);
}

// Clearing the shown flag takes the texts and the choice window away at once, so that just the
// empty frame shrinks.
void close_with(Task* t, int32_t answer)
{
    t->work[DIALOG_WORK_ANSWER] = answer;
    t->work[DIALOG_WORK_SHOWN] = 0;
    t->state = DIALOG_CLOSING;
    se_play(SOUND_CLOSE, SOUND_PRIORITY);
}

}  // namespace

void menu_confirm_open(Task* owner, int16_t list, int32_t text, int32_t answer_word)
{
    task_push_ptr(owner);
    task_push_int(text);
    task_push_int(answer_word);
    Task* dialog = task_create(list, menu_confirm_create);
    se_play(SOUND_OPEN, SOUND_PRIORITY);
    if (dialog)
        return;
    // The pushed arguments were meant for the dialog and must not be left for the next task that
    // is created.
    slot_clear_args();
    // No dialog will answer: the owner takes the safe answer now.
    if (owner && answer_word >= 0 && answer_word < 32)
        owner->work[answer_word] = 0;
}

void menu_confirm_create(Task* t)
{
    t->floats[DIALOG_FLOAT_ANGLE] = 0.0f;
    for (int i = DIALOG_WORK_SHOWN; i <= DIALOG_WORK_CURSOR_TIMER; i++)
        t->work[i] = 0;
    const Task* owner = static_cast<const Task*>(t->ptrs[DIALOG_PTR_OWNER]);
    t->work[DIALOG_WORK_OWNER_SERIAL] = owner ? int32_t(owner->serial) : 0;
    // One more than the owner's depth, to keep the dialog's place relative to the task it belongs
    // to.
    t->depth = owner ? owner->depth + 1 : DEPTH_WITHOUT_OWNER;
    const TextLine* line = text_get_line(DIALOG_TEXT, t->ints[DIALOG_INT_LINE]);
    t->ptrs[DIALOG_PTR_LINE] = const_cast<TextLine*>(line);
    // Measured once here so that the draw can centre the question: a text 200 wide has a half
    // width of 100 and starts at x 210.
    t->floats[DIALOG_FLOAT_HALF_WIDTH] = text_measure_line(line, GLYPH_SIZE) / 2.0f;
    t->update_fn = menu_confirm_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = menu_confirm_draw;
}

bool menu_confirm_update(Task* t)
{
    float& angle = t->floats[DIALOG_FLOAT_ANGLE];
    switch (t->state) {
    case DIALOG_OPENING:
        // Six steps of 15 degrees open the window. Keys are read from the state after that, so a
        // press during the growth does not answer.
        angle += ANGLE_STEP;
        if (angle >= ANGLE_OPEN) {
            angle = ANGLE_OPEN;
            t->work[DIALOG_WORK_SHOWN] = 1;
            t->work[DIALOG_WORK_CHOICE] = 0;
            t->state = DIALOG_WAITING;
        }
        return true;
    case DIALOG_WAITING: {
        if (++t->work[DIALOG_WORK_CURSOR_TIMER] > CURSOR_TIMER_MAX) {
            t->work[DIALOG_WORK_CURSOR_TIMER] = 0;
            t->work[DIALOG_WORK_CURSOR_FRAME] = (t->work[DIALOG_WORK_CURSOR_FRAME] + 1) % CURSOR_FRAMES;
        }
        // Either key toggles, once a frame.
        if (action_test_system(KEY_JUST_PRESSED, SYSTEM_LEFT) || action_test_system(KEY_JUST_PRESSED, SYSTEM_RIGHT)) {
            // The toggle comes before the confirm test, so both keys in one frame answer with the
            // new choice. Confirm is tested ahead of cancel and wins if both are pressed.
            t->work[DIALOG_WORK_CHOICE] = 1 - t->work[DIALOG_WORK_CHOICE];
            se_play(SOUND_MOVE, SOUND_PRIORITY);
        }
        if (action_pressed(INPUT_BANK, ACTION_CONFIRM))
            close_with(t, t->work[DIALOG_WORK_CHOICE]);
        else if (action_pressed(INPUT_BANK, ACTION_CANCEL))
            close_with(t, 0);
        return true;
    }
    case DIALOG_CLOSING: {
        // Closing also takes six updates; the owner is written to in the last one.
        angle -= ANGLE_STEP;
        if (angle > 0.0f)
            return true;
        // An owner that has ended since, or whose record holds another task now,
        // is not written to.
        const int32_t k = t->ints[DIALOG_INT_ANSWER_WORD];
        if (Task* owner = TaskRef(t->ptrs[DIALOG_PTR_OWNER], t->work[DIALOG_WORK_OWNER_SERIAL]).get())
            if (k >= 0 && k < 32)
                owner->work[k] = t->work[DIALOG_WORK_ANSWER];
        return false;
    }
    default:
        return true;
    }
}

// The sine of the angle scales the window about its centre, fast at first and slower towards full
// size. At 30 degrees it is 0.5, which gives 250 x 15 with the left edge at 320 - 125 = 195.
void menu_confirm_draw(Task* t)
{
    const float s = math_sin_deg(t->floats[DIALOG_FLOAT_ANGLE]);
    const float z = float(object_depth_base + STEREO_DEPTH);
    winframe_draw(CENTRE_X - OPEN_W / 2.0f * s, CENTRE_Y - OPEN_H / 2.0f * s, z, OPEN_W * s, OPEN_H * s);
    if (t->work[DIALOG_WORK_SHOWN] != 1)
        return;
    text_draw_in_box(static_cast<const TextLine*>(t->ptrs[DIALOG_PTR_LINE]), nullptr, 640, 480,
                     QUESTION_CENTRE_X - t->floats[DIALOG_FLOAT_HALF_WIDTH], QUESTION_Y, z, GLYPH_SIZE);
    winframe_draw(CHOICES_X, CHOICES_Y, z, CHOICES_W, CHOICES_H);
    gx_set_texture_stage_preset(STAGE_SUBTRACT);
    const bool left = t->work[DIALOG_WORK_CHOICE] == 1;
    draw_choice(DIALOG_LINE_LEFT, LEFT_X, left, z);
    draw_choice(DIALOG_LINE_RIGHT, RIGHT_X, !left, z);
    text_draw_font02_frame_turned(t->work[DIALOG_WORK_CURSOR_FRAME], left ? CURSOR_LEFT_X : CURSOR_RIGHT_X, CURSOR_Y,
                                  z);
    // Stage preset and text colour are shared by later drawing, and the selected choice may have
    // left the default colour set, so both are put back here.
    gx_set_texture_stage_preset(STAGE_ADD);
    set_black();
}
