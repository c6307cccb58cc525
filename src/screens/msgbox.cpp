/*
 * Opens, animates and answers a two-label question box on behalf of another task. msgbox_open
 * checks the request, resets the owner's answer slot and pushes the arguments that msgbox_create
 * then reads from the new task's int and pointer slots. Creation measures the text once; after
 * that msgbox_update drives an angle from 0 to 90 degrees and back, and its sine scales the panel
 * that msgbox_draw paints. The answer is written on confirm, before the closing animation, so an
 * owner can act on it while the panel is still shrinking.
 */
#include "screens/msgbox.h"

#include "core/drawq.h"
#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "data/text_draw.h"
#include "input/bindings.h"
#include "render/compose.h"
#include "render/gx.h"
#include "world/flags.h"
#include "world/slot.h"

char msgbox_fault_text[MSGBOX_FAULT_TEXT_SIZE] = "";
char msgbox_options_text[MSGBOX_OPTIONS_TEXT_SIZE] = "";

// The box's own texts: they are not in the language files, so a damaged data
// tree can still be reported.
const char* const system_message_table[SYSTEM_MESSAGE_COUNT] = {
    "",
    "Can we create a save file for Ve-Torisa program?",
    "There is not enough available space.",
    "There is not enough available space.",
    "You will not be able to save the game if you continue. is this okay?",
    "",
    "The file is corrupted. This file cannot be used.",
    "", "", "", "", "",
    "Could not access to drive.\nPlease check your computer system.",
    "An error occurred while accessing your current drive.\nThis drive might has a problem.",
    "Your save data has been damaged.",
    msgbox_fault_text,
    msgbox_options_text,
    "", "",
    " ",
    "Okay",
    "No",
    "Shutdown Ve-Torisa",
    "Continue without saving / loading",
    "Continue without saving",
    "Delete file",
    "",
    "Cancel",
    "",
};

namespace {

struct BoxType {
    int32_t type, width, message, first_label, second_label;
};
// The last three columns index system_message_table: MSGBOX_CREATE_SAVE shows message 1 over
// labels 20 "Okay" and 21 "No". Label 19 is a single space, so a row that uses it still has two
// answers but shows nothing for that one.
constexpr BoxType box_types[] = {
    {MSGBOX_CREATE_SAVE, 580, 1, 20, 21},     {MSGBOX_NO_SPACE, 580, 2, 22, 23},
    {MSGBOX_NO_SPACE_WIDE, 600, 3, 22, 24},   {MSGBOX_NO_SAVE_WARNING, 580, 4, 20, 27},
    {MSGBOX_DAMAGED_FILE, 580, 6, 23, 25},    {MSGBOX_DRIVE_ACCESS, 580, 12, 19, 19},
    {MSGBOX_DRIVE_ERROR, 580, 13, 19, 19},    {MSGBOX_SAVE_DAMAGED, 580, 14, 19, 19},
    {MSGBOX_DATA_FAULT, 600, 15, 22, 19},     {MSGBOX_OPTIONS_DAMAGED, 580, 16, 23, 25},
};

constexpr float SCREEN_W = 640.0f, SCREEN_H = 480.0f;
constexpr int32_t CENTRE_X = 320;
constexpr int32_t LABEL_GAP = 24;
constexpr int32_t HALF_GLYPH = 8;  // labels are centred at 16 pixels a character
constexpr uint8_t DIMMED = 150;

const char* label(const Task* t, int slot)
{
    return static_cast<const char*>(t->ptrs[slot]);
}

const char* message(const Task* t)
{
    const int32_t id = t->ints[MSGBOX_INT_MESSAGE];
    // An id outside the table yields an empty text instead of a read past its end.
    return id >= 0 && id < SYSTEM_MESSAGE_COUNT ? system_message_table[id] : "";
}

// Characters up to the first line break or the end.
int32_t first_line_length(const char* text)
{
    int32_t n = 0;
    // A null text counts as length 0, so label_x then returns the centre itself.
    while (text && text[n] && text[n] != '\n')
        n++;
    return n;
}

int32_t label_x(const char* text)
{
    // "Okay" has 4 characters and starts at 320 - 8 * 4 = 288.
    return CENTRE_X - HALF_GLYPH * first_line_length(text);
}

// The size and place for the angle, centred on the screen.
void follow_angle(Task* t)
{
    // At 30 degrees the sine is 0.5, so a 580-wide box is 290 wide and sits at x = 320 - 145 =
    // 175.
    const float scale = math_sin_deg(t->floats[MSGBOX_FLOAT_ANGLE]);
    const float width = scale * float(t->ints[MSGBOX_INT_WIDTH]);
    const float height = scale * float(t->work[MSGBOX_WORK_HEIGHT]);
    t->floats[MSGBOX_FLOAT_SCALE] = scale;
    t->floats[MSGBOX_FLOAT_WIDTH] = width;
    t->floats[MSGBOX_FLOAT_HEIGHT] = height;
    t->x = SCREEN_W * 0.5f - width / 2.0f;
    t->y = SCREEN_H * 0.5f - height / 2.0f;
}

// The answer goes into the owner's slot, unless the owner has ended since.
void answer(Task* t, int32_t value)
{
    // The serial tells the owner from a later task in the same record, which must not have a work
    // slot overwritten.
    Task* owner = TaskRef(t->ptrs[MSGBOX_PTR_OWNER], t->work[MSGBOX_WORK_OWNER_SERIAL]).get();
    const int32_t slot = t->ints[MSGBOX_INT_ANSWER];
    if (owner && slot >= 0 && slot < 32)
        owner->work[slot] = value;
}

}  // namespace

void msgbox_open(int32_t answer_slot, Task* owner, int32_t type)
{
    const BoxType* box = nullptr;
    for (const BoxType& b : box_types)
        if (b.type == type)
            box = &b;
    // Refused before anything is written: the owner's slot keeps its old value and does not read
    // as unanswered for a box that never opens.
    if (!box || !owner || answer_slot < 0 || answer_slot >= 32)
        return;
    owner->work[answer_slot] = MSGBOX_UNANSWERED;
    // Push order is slot order: these land in ints 0..3 as width, frames, answer slot and message,
    // and the pointers below in ptrs 0..2. Change the order here and the MSGBOX_INT_ and
    // MSGBOX_PTR_ numbers together.
    for (int32_t v : {box->width, int32_t(MSGBOX_OPENING_FRAMES), answer_slot, box->message})
        task_push_int(v);
    task_push_ptr(owner);
    task_push_ptr(const_cast<char*>(system_message_table[box->first_label]));
    task_push_ptr(const_cast<char*>(system_message_table[box->second_label]));
    Task* t = task_create(MSGBOX_LIST, msgbox_create);
    // Stored even when null, so a failed open leaves no pointer to an earlier box.
    owner->ptrs[MSGBOX_OWNER_BOX_PTR] = t;
    if (t)
        return;
    // A box that could not be made is closed at once with the label under a new
    // box's cursor: no box would ever answer the owner.
    slot_clear_args();
    owner->work[answer_slot] = MSGBOX_FIRST_LABEL;
}

void msgbox_create(Task* t)
{
    const int32_t width = t->ints[MSGBOX_INT_WIDTH];
    const int32_t left = (int32_t(SCREEN_W) - width) / 2;
    const int32_t frames = t->ints[MSGBOX_INT_FRAMES];
    t->floats[MSGBOX_FLOAT_ANGLE] = 0.0f;
    // Whole degrees per update: 90 / 15 = 6, so the box is fully open on the 15th update. A count
    // of zero or less opens it on the first.
    t->work[MSGBOX_WORK_STEP] = frames > 0 ? 90 / frames : 90;
    t->work[MSGBOX_WORK_CURSOR] = 0;
    const Task* owner = static_cast<const Task*>(t->ptrs[MSGBOX_PTR_OWNER]);
    t->work[MSGBOX_WORK_OWNER_SERIAL] = owner ? int32_t(owner->serial) : 0;
    t->floats[MSGBOX_FLOAT_SCALE] = 0.0f;
    t->floats[MSGBOX_FLOAT_WIDTH] = 0.0f;
    t->floats[MSGBOX_FLOAT_HEIGHT] = 0.0f;
    t->update_fn = msgbox_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = msgbox_draw;
    t->depth = MSGBOX_DEPTH;
    t->pause_mask = TASK_PAUSE_NEVER;

    // The plain-string drawer wraps at the panel's right edge, and goes on doing
    // so after the box has gone.
    gx_clip_rect.x = int16_t(left);
    gx_clip_rect.width = int16_t(width);

    // Measuring starts at y = 0 and each text begins where the one before ended, so the last end
    // is the content height. msgbox_draw walks the same chain from t->y; a change to the layout
    // must be made in both.
    const int32_t message_end = text_measure_ascii(message(t), left, 0);
    const char* first = label(t, MSGBOX_PTR_FIRST_LABEL);
    const char* second = label(t, MSGBOX_PTR_SECOND_LABEL);
    const int32_t first_end = text_measure_ascii(first, label_x(first), message_end + LABEL_GAP);
    t->work[MSGBOX_WORK_HEIGHT] = text_measure_ascii(second, label_x(second), first_end);
    follow_angle(t);
}

bool msgbox_update(Task* t)
{
    float& angle = t->floats[MSGBOX_FLOAT_ANGLE];
    const float step = float(t->work[MSGBOX_WORK_STEP]);
    switch (t->state) {
    case MSGBOX_OPENING:
        angle += step;
        if (angle < 90.0f) {
            follow_angle(t);
            break;
        }
        // The resting place is set from the full size, not from the sine: a 580-wide box stands at
        // x = 30, the same left edge its message was measured from.
        angle = 90.0f;
        t->state = MSGBOX_OPEN;
        t->floats[MSGBOX_FLOAT_SCALE] = 1.0f;
        t->floats[MSGBOX_FLOAT_WIDTH] = float(t->ints[MSGBOX_INT_WIDTH]);
        t->floats[MSGBOX_FLOAT_HEIGHT] = float(t->work[MSGBOX_WORK_HEIGHT]);
        t->x = (SCREEN_W - float(t->ints[MSGBOX_INT_WIDTH])) * 0.5f;
        t->y = (SCREEN_H - float(t->work[MSGBOX_WORK_HEIGHT])) * 0.5f;
        break;
    case MSGBOX_OPEN:
        // Blank labels still toggle: the answer tells which was under the cursor.
        if (action_test_system(1, SYSTEM_UP) || action_test_system(1, SYSTEM_DOWN))
            t->work[MSGBOX_WORK_CURSOR] ^= 1;
        // Read after the cursor has moved, so a direction and a confirm in one frame answer with
        // the newly selected label.
        if (!(flag_words[0] & MSGBOX_FW0_CONFIRM_TAKEN) && action_confirm_pressed()) {
            // Cursor 0 or 1 becomes answer 1 or 2, which keeps 0 free for "unanswered". The state
            // change below stops a second answer.
            answer(t, t->work[MSGBOX_WORK_CURSOR] + 1);
            t->state = MSGBOX_CLOSING;
        }
        break;
    default:
        // Closing retraces the opening: from 90 in steps of 6 the angle reaches 0 on the 15th
        // update, where false ends the task.
        angle -= step;
        if (angle <= 0.0f)
            return false;
        follow_angle(t);
        break;
    }
    return true;
}

void msgbox_draw(Task* t)
{
    const float scale = t->floats[MSGBOX_FLOAT_SCALE];
    // The panel takes the full size with the scale beside it, not the already scaled size in the
    // float slots. Its opacity follows the scale too: 0.5 gives 127.
    gx_draw_rounded_panel(scale, float(t->ints[MSGBOX_INT_WIDTH]), float(t->work[MSGBOX_WORK_HEIGHT]),
                          uint8_t(int32_t(255.0f * scale)), 0.0f, 0.0f);
    // The text is drawn at one fixed size, so it waits until the panel is fully open and goes as
    // soon as it starts to close.
    if (t->state == MSGBOX_OPEN) {
        text_set_ascii_colour(255, 255, 255);
        const int32_t message_end = text_draw_ascii(int32_t(t->x), int32_t(t->y), message(t));
        int32_t y = message_end + LABEL_GAP;
        for (int i = 0; i < 2; i++) {
            const uint8_t c = t->work[MSGBOX_WORK_CURSOR] == i ? 255 : DIMMED;
            text_set_ascii_colour(c, c, c);
            const char* text = label(t, MSGBOX_PTR_FIRST_LABEL + i);
            y = text_draw_ascii(label_x(text), y, text);
        }
    }
    gx_hand_over_overlay();
}
