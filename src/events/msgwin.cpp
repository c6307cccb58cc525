/*
 * Runs typed text windows as task callbacks, with each window's progress kept in its task's slots.
 * A create function fills the slots and installs callbacks that work as a cycle: the update raises
 * the limit word, the draw hands it to text_draw_lines and stores the result back in the same
 * word, and the after-draw callback turns that result into typing, waiting or shown. The word is
 * therefore a glyph limit before the draw and a result after it. The talk window runs the cycle
 * for two layers, with a lag holding back the second.
 */
#include "events/msgwin.h"

#include "audio/se.h"
#include "core/drawq.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "data/text.h"
#include "data/text_draw.h"
#include "events/popup.h"
#include "input/bindings.h"
#include "render/gx.h"
#include "world/flags.h"
#include "world/slot.h"
#include "render/view.h"

namespace {

constexpr int INPUT_BANK = 0;
constexpr int SOUND_ITEM_WINDOW = 39;
constexpr int SOUND_PRIORITY = 15;
constexpr int SOUND_PAN_CENTRE = 64;
constexpr int SOUND_VOLUME = 127;
constexpr uint8_t LANG_SLOW_TYPING = 1;  // "jp": B types every third frame
constexpr int32_t SLOW_INTERVAL = 3;
constexpr int32_t SKIP_FROM_FRAME = 3;   // a skip counts from the window's fourth frame
constexpr int32_t CURSOR_FRAMES = 10;
constexpr int32_t CURSOR_TIMER_MAX = 3;  // the page cursor steps every fourth frame
constexpr int32_t LAG_START = -10;       // C: the final layer starts on the eleventh frame
constexpr int32_t SKIPPED_FINAL_FRAMES = 3;
constexpr int32_t C_STEREO_DEPTH = 15;
// The top bit makes a result negative, which is how take_result tells a break from typing on. Both
// bits have to be cleared to get the glyph index.
constexpr uint32_t RESULT_BITS = 0xC0000000u;  // page break, box full

constexpr float GLYPH_SIZE = 21.0f;
constexpr float LINE_PITCH = 30.0f;
constexpr int32_t BLEND_NORMAL = 2;
constexpr int32_t STAGE_ADD = 2;
constexpr int32_t STAGE_SUBTRACT = 4;
constexpr float PAGE_CURSOR_X = 518.0f, PAGE_CURSOR_Y = 299.0f;
// C's typing cursor and prompt: a 13 x 19 picture of "font02".
constexpr float CURSOR_U = 961.0f, CURSOR_V = 73.0f, CURSOR_W = 13.0f, CURSOR_H = 19.0f;
constexpr int TEXT_PROMPT = 4;
constexpr int32_t LINE_PROMPT = 121;
constexpr float PROMPT_X = 30.0f;
constexpr float PROMPT_BELOW = 30.0f;
constexpr int32_t BLINK_TIMER_MAX = 6;

// One typing layer's words: the window's own for A, B, D and C's leading layer,
// a second set for C's final layer.
struct Layer {
    // These refer into the task, so a Layer passed by value still writes the window's own slots.
    // It must not outlive the task.
    int32_t& start;
    int32_t& limit;
    int32_t& mark;
    int32_t& cursor;
    int32_t& cursor_timer;
    int32_t& frames;
    int32_t& next;
    int32_t& state;
};

Layer leading(Task* t)
{
    int32_t* w = t->work;
    return {w[MSGWIN_WORK_PAGE_START], w[MSGWIN_WORK_LIMIT], w[MSGWIN_WORK_MARK], w[MSGWIN_WORK_CURSOR_FRAME],
            w[MSGWIN_WORK_CURSOR_TIMER], w[MSGWIN_WORK_FRAMES], w[MSGWIN_WORK_NEXT_PAGE], t->state};
}

// The state lives in a work slot because t->state belongs to the leading layer. Zeroed work slots
// start this layer at glyph 0 in MSGWIN_TYPING.
Layer final_layer(Task* t)
{
    int32_t* w = t->work;
    return {w[MSGWIN_WORK_FINAL_PAGE_START], w[MSGWIN_WORK_FINAL_LIMIT], w[MSGWIN_WORK_FINAL_MARK],
            w[MSGWIN_WORK_FINAL_CURSOR_FRAME], w[MSGWIN_WORK_FINAL_CURSOR_TIMER], w[MSGWIN_WORK_FINAL_FRAMES],
            w[MSGWIN_WORK_FINAL_NEXT_PAGE], w[MSGWIN_WORK_FINAL_STATE]};
}

bool pressed(int action)
{
    return action_pressed(INPUT_BANK, action) != 0;
}

bool held()
{
    return (flag_words[2] & MSGWIN_FW2_HOLD) != 0;
}

bool pages_at_once()
{
    return (flag_words[2] & MSGWIN_FW2_PAGES_AT_ONCE) != 0;
}

// Confirm or cancel, or the pages-at-once bit: the page is shown whole.
bool skip_asked()
{
    return pressed(ACTION_CONFIRM) || pressed(ACTION_CANCEL) || pages_at_once();
}

const TextLine* line_of(const Task* t, int slot)
{
    return static_cast<const TextLine*>(t->ptrs[slot]);
}

void typing_sound(const Task* t)
{
    if (t->ints[MSGWIN_INT_SOUND] >= 0)
        se_play_ex(t->ints[MSGWIN_INT_SOUND], SOUND_PAN_CENTRE, SOUND_PRIORITY, SOUND_VOLUME,
                   t->ints[MSGWIN_INT_PITCH]);
}

// Steps on each fourth call, so the ten frames come round in 40 calls.
void animate_cursor(Layer l)
{
    if (++l.cursor_timer > CURSOR_TIMER_MAX) {
        l.cursor_timer = 0;
        l.cursor = (l.cursor + 1) % CURSOR_FRAMES;
    }
}

void pass_break(Layer l)
{
    // After a break at glyph 40 the new page starts at 40 with limit 41. The limit must not become
    // 0 here, which would ask for the whole page.
    l.start = l.next;
    l.limit = l.next + 1;
    l.state = MSGWIN_TYPING;
}

// A negative result is a page break: the glyph where the next page starts.
int32_t break_glyph(int32_t result)
{
    // For example, 0x80000028 gives glyph 40.
    return int32_t(uint32_t(result) & ~RESULT_BITS);
}

// The creator's signal word, unless it lies in a task that has ended since.
void signal_done(Task* t)
{
    auto* word = static_cast<int32_t*>(t->ptrs[MSGWIN_PTR_SIGNAL]);
    if (!word)
        return;
    // With no owner recorded the word is written without this check, so it has to outlive the
    // window.
    if (t->ptrs[MSGWIN_PTR_SIGNAL_OWNER] &&
        !TaskRef(t->ptrs[MSGWIN_PTR_SIGNAL_OWNER], t->work[MSGWIN_WORK_SIGNAL_SERIAL]).alive())
        return;
    *word = 1;
}

// The line's slot is a parameter because ptrs slot 1 holds the wrap rectangle in a C window, and
// storing the line there would overwrite it.
void common_create(Task* t, TaskBoolFn update, TaskFn draw, TaskBoolFn after_draw, int line_slot)
{
    t->ptrs[line_slot] = const_cast<TextLine*>(text_get_line(t->ints[MSGWIN_INT_TEXT], t->ints[MSGWIN_INT_LINE]));
    // Taken from the creator's float now, because C's creation afterwards replaces that float with
    // its stereo depth.
    t->depth = int32_t(t->floats[MSGWIN_FLOAT_DEPTH]);
    for (int32_t& w : t->work)
        w = 0;
    // One glyph, since 0 would draw the whole page.
    t->work[MSGWIN_WORK_LIMIT] = 1;
    t->ptrs[MSGWIN_PTR_ITEM_WINDOW] = nullptr;
    // Kept with its serial so that signal_done can tell whether the task holding the word is still
    // the same one.
    Task* owner = task_record_holding(t->ptrs[MSGWIN_PTR_SIGNAL]);
    t->ptrs[MSGWIN_PTR_SIGNAL_OWNER] = owner;
    t->work[MSGWIN_WORK_SIGNAL_SERIAL] = owner ? int32_t(owner->serial) : 0;
    t->state = MSGWIN_TYPING;
    t->pause_mask = 0;
    t->update_fn = update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = draw;
    t->after_hit_fn = after_draw;
    t->destroy_fn = nullptr;
}

// B and D at a page break. Armed, a press opens the item-received window, the
// next closes it, and once it has closed the break waits for one more press.
void wait_at_break(Task* t, bool press, bool may_pass)
{
    animate_cursor(leading(t));
    // may_pass matters only to an unarmed break. An armed window opens the pop-up even while
    // passing is refused.
    if (t->work[MSGWIN_WORK_ARMED] != 1) {
        if (may_pass && press)
            pass_break(leading(t));
        return;
    }
    Task* window = static_cast<Task*>(t->ptrs[MSGWIN_PTR_ITEM_WINDOW]);
    if (press && !window) {
        se_play(SOUND_ITEM_WINDOW, SOUND_PRIORITY);
        task_push_int(t->work[MSGWIN_WORK_ARMED_ITEM]);
        task_push_int(0);
        window = task_create(t->list, popup_item_received_create);
        if (!window)
            slot_clear_args();  // the next press tries again
        t->ptrs[MSGWIN_PTR_ITEM_WINDOW] = window;
    } else if (press && window->state == POPUP_SHOWN) {
        // The pop-up does not react to presses itself, so it is told to close here. A press while
        // it is still opening does nothing.
        window->state = POPUP_CLOSING;
    }
    // A closed pop-up keeps its task until it is ended here. The window stays at the break, and
    // since the armed test came first, the press that passes it has to come in a later update.
    if (window && window->state == POPUP_CLOSED) {
        t->work[MSGWIN_WORK_ARMED] = 0;
        t->work[MSGWIN_WORK_ARMED_ITEM] = 0;
        task_kill_with_destroy(window);
        t->ptrs[MSGWIN_PTR_ITEM_WINDOW] = nullptr;
    }
}

// A, B and D: the page from its start up to the visible limit, in black.
void draw_page(Task* t, float size)
{
    int32_t* w = t->work;
    // Saved because the draw below overwrites the limit with its result, and
    // msgwin_apply_draw_result needs the old value at the end of the text.
    w[MSGWIN_WORK_LIMIT_BEFORE] = w[MSGWIN_WORK_LIMIT];
    text_colour[0] = text_colour[1] = text_colour[2] = 0;
    text_colour[3] = 255;
    gx_set_texture_stage_preset(STAGE_SUBTRACT);
    w[MSGWIN_WORK_LIMIT] =
        text_draw_lines(line_of(t, MSGWIN_PTR_LINE), w[MSGWIN_WORK_PAGE_START], w[MSGWIN_WORK_LIMIT],
                        &w[MSGWIN_WORK_MARK], t->ints[MSGWIN_INT_BOX_W], t->ints[MSGWIN_INT_BOX_H],
                        t->floats[MSGWIN_FLOAT_X], t->floats[MSGWIN_FLOAT_Y], t->floats[MSGWIN_FLOAT_DEPTH], size,
                        LINE_PITCH, 0.0f, 0.0f, 1, t->ints[MSGWIN_INT_ATLAS], nullptr, 0.0f, 0.0f, BLEND_NORMAL, 0,
                        0, 0);
    gx_set_texture_stage_preset(STAGE_ADD);
}

void draw_page_cursor(Task* t)
{
    if (t->state == MSGWIN_WAITING)
        text_draw_font02_frame(t->work[MSGWIN_WORK_CURSOR_FRAME], PAGE_CURSOR_X, PAGE_CURSOR_Y,
                               t->floats[MSGWIN_FLOAT_DEPTH]);
}

// One layer's draw result: the end of the text, a page break, or typing on.
// True when it ended the text or stopped at a break.
bool take_result(Task* t, Layer l, int32_t result)
{
    if (result == 0) {
        l.state = MSGWIN_SHOWN;
        signal_done(t);
        return true;
    }
    // A positive result already sits in the limit word as the next limit, so the state stays as it
    // is.
    if (result > 0)
        return false;
    l.state = MSGWIN_WAITING;
    // Replaces the raw negative result, which the next draw would otherwise receive as its glyph
    // limit.
    l.limit = break_glyph(result);
    l.next = l.limit;
    return true;
}

// C: one layer drawn over the line from its page start.
int32_t draw_layer(Task* t, Layer l, int32_t atlas, int32_t hidden)
{
    return text_draw_lines(line_of(t, MSGWIN_PTR_LINE_C), l.start, l.limit, &l.mark, t->ints[MSGWIN_INT_BOX_W],
                           t->ints[MSGWIN_INT_BOX_H], t->floats[MSGWIN_FLOAT_X], t->floats[MSGWIN_FLOAT_Y],
                           t->floats[MSGWIN_FLOAT_DEPTH], GLYPH_SIZE, LINE_PITCH, 0.0f, 0.0f, 1, atlas,
                           static_cast<const TextAvoidRect*>(t->ptrs[MSGWIN_PTR_WRAP_RECT]), 0.0f, 0.0f,
                           BLEND_NORMAL, 0, 0, hidden);
}

void set_text_colour(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    text_colour[0] = red;
    text_colour[1] = green;
    text_colour[2] = blue;
    text_colour[3] = alpha;
}

void draw_typing_cursor(Task* t, float x, float y)
{
    gx_set_blend_preset(BLEND_NORMAL);
    text_draw_font02_rect(CURSOR_U, CURSOR_V, CURSOR_W, CURSOR_H, x, y, t->floats[MSGWIN_FLOAT_DEPTH], 255);
}

}  // namespace

// ---- creation ----

void msgwin_create(Task* t)
{
    common_create(t, msgwin_update, msgwin_draw, msgwin_apply_draw_result, MSGWIN_PTR_LINE);
}

void msgwin_shop_create(Task* t)
{
    common_create(t, msgwin_shop_update, msgwin_shop_draw, msgwin_shop_apply_draw_result, MSGWIN_PTR_LINE);
    // Must not start above the interval, because the update tests the two for equality. At
    // interval 3 the timer reads 1, 2, 3, so a glyph is added on the third update and on each
    // third one after it.
    t->work[MSGWIN_WORK_TIMER] = 1;
    t->work[MSGWIN_WORK_INTERVAL] = language_index == LANG_SLOW_TYPING ? SLOW_INTERVAL : 1;
}

// Shares B's after-draw callback, since both windows skip their draw while held.
void msgwin_banner_create(Task* t)
{
    common_create(t, msgwin_banner_update, msgwin_banner_draw, msgwin_shop_apply_draw_result, MSGWIN_PTR_LINE);
    t->work[MSGWIN_WORK_TIMER] = 1;
}

void msgwin_talk_create(Task* t)
{
    common_create(t, msgwin_talk_update, msgwin_talk_draw, msgwin_talk_apply_draw_result, MSGWIN_PTR_LINE_C);
    // Replaces the shared start of 1, so that limit and lag stay ten apart. With no break or skip,
    // the eleventh update brings the leading limit to 11 and the lag to 1, which starts the final
    // layer.
    t->work[MSGWIN_WORK_LIMIT] = 0;
    t->floats[MSGWIN_FLOAT_DEPTH] = float(object_depth_base + C_STEREO_DEPTH);
    t->work[MSGWIN_WORK_LAG] = LAG_START;
    const TextLine* line = line_of(t, MSGWIN_PTR_LINE_C);
    t->work[MSGWIN_WORK_GLYPHS] = line ? line->glyph_count : 0;
    // common_create clears the work slots but not the floats, and the prompt is placed from the
    // second of these.
    t->floats[MSGWIN_FLOAT_FINAL_PEN_X] = t->floats[MSGWIN_FLOAT_FINAL_PEN_Y] = 0.0f;
    // Phase 1 draws the prompt's cursor, so the blink begins with it visible.
    t->work[MSGWIN_WORK_BLINK_PHASE] = 1;
}

void msgwin_arm_item_popup(Task* window, int32_t item)
{
    if (!window || window->ptrs[MSGWIN_PTR_ITEM_WINDOW])
        return;
    // Not for a C window, where the armed item's slot holds the lag. Arming again before the
    // pop-up opens replaces the item.
    window->work[MSGWIN_WORK_ARMED] = 1;
    window->work[MSGWIN_WORK_ARMED_ITEM] = item;
}

// ---- updates ----

bool msgwin_update(Task* t)
{
    // Returns before any counter moves, so typing resumes where it stopped.
    if (held())
        return true;
    Layer l = leading(t);
    l.frames++;
    // At 4 frames per glyph the timer runs 1, 2, 3, 4 and the glyph comes on the fourth update.
    if (t->state == MSGWIN_TYPING) {
        // Reaching the frame count: 0 frames per glyph types every frame.
        if (++t->work[MSGWIN_WORK_TIMER] >= t->ints[MSGWIN_INT_FRAMES_PER_GLYPH]) {
            l.limit++;
            t->work[MSGWIN_WORK_TIMER] = 0;
            typing_sound(t);
        }
    } else if (t->state == MSGWIN_WAITING) {
        // Its creator passes the break.
        animate_cursor(l);
    }
    return true;
}

bool msgwin_shop_update(Task* t)
{
    if (held())
        return true;
    Layer l = leading(t);
    l.frames++;
    if (t->state == MSGWIN_TYPING) {
        int32_t& timer = t->work[MSGWIN_WORK_TIMER];
        if (timer == t->work[MSGWIN_WORK_INTERVAL]) {
            l.limit++;
            timer = 0;
            typing_sound(t);
        }
        timer++;
        // Has to follow the step above: raising the limit after this would turn 0 into 1 and lose
        // the request for the whole page. Presses in the first three unheld updates do not skip.
        if (l.frames > SKIP_FROM_FRAME && skip_asked())
            l.limit = 0;
    } else if (t->state == MSGWIN_WAITING) {
        wait_at_break(t, pressed(ACTION_CONFIRM) || pressed(ACTION_CANCEL), !pages_at_once());
    }
    return true;
}

bool msgwin_banner_update(Task* t)
{
    if (held())
        return true;
    Layer l = leading(t);
    l.frames++;
    if (t->state == MSGWIN_TYPING) {
        l.limit++;
        typing_sound(t);
    } else if (t->state == MSGWIN_WAITING) {
        wait_at_break(t, pressed(ACTION_CONFIRM),
                      !pages_at_once() && !(flag_words[0] & MSGWIN_FW0_ACTIONS_OFF));
    }
    return true;
}

// Both layers advance in one update, and the hold bit is not tested. The lag goes on rising while
// the leading layer waits at a break, so the final layer can type on towards the same break.
bool msgwin_talk_update(Task* t)
{
    Layer lead = leading(t);
    Layer fin = final_layer(t);
    int32_t& lag = t->work[MSGWIN_WORK_LAG];
    const int32_t glyphs = t->work[MSGWIN_WORK_GLYPHS];
    lead.frames++;
    lag++;
    if (t->state == MSGWIN_TYPING) {
        lead.limit++;
        typing_sound(t);
        if (lead.frames > SKIP_FROM_FRAME && skip_asked()) {
            // Retires the leading layer at once: the limit asks for the whole page, but a lag
            // equal to the glyph count hides its glyphs.
            lead.limit = 0;
            lag = glyphs;
            t->state = MSGWIN_SHOWN;
            fin.limit = 0;
            // The count is raised to 4 below, just past SKIP_FROM_FRAME, so the same press skips
            // the final layer in this update. With a lower value its limit would go to the draw as
            // 1 instead of 0.
            fin.frames = SKIPPED_FINAL_FRAMES;
        }
    } else if (t->state == MSGWIN_WAITING) {
        animate_cursor(lead);
        if (pressed(ACTION_CONFIRM) && !pages_at_once())
            pass_break(lead);
    } else if (t->state == MSGWIN_SHOWN) {
        // Set again on each update, because the draw overwrites the limit and the lag was raised
        // above. In a text of 4 glyphs the leading layer ends while the lag is still negative, and
        // setting it to 4 lets the final layer start.
        lead.limit = 0;
        lag = glyphs;
    }

    if (lag <= 0)
        return true;
    fin.frames++;
    if (fin.state == MSGWIN_TYPING) {
        fin.limit++;
        typing_sound(t);
        if (fin.frames > SKIP_FROM_FRAME && skip_asked())
            fin.limit = 0;
    } else if (fin.state == MSGWIN_WAITING) {
        animate_cursor(fin);
        // When both layers wait, one press passes both breaks in the same update.
        if (pressed(ACTION_CONFIRM) && !pages_at_once())
            pass_break(fin);
    } else if (fin.state == MSGWIN_SHOWN) {
        fin.limit = 0;
    }
    return true;
}

// ---- drawing ----

void msgwin_draw(Task* t)
{
    draw_page(t, t->floats[MSGWIN_FLOAT_SIZE]);
}

void msgwin_shop_draw(Task* t)
{
    // The limit word then still holds a limit, not a result, so the after-draw callback tests the
    // same bit. A 0 left by a skip would otherwise be read as the end of the text.
    if (held())
        return;
    draw_page(t, GLYPH_SIZE);
    // Typing stands still while a save is written or the window is inactive.
    if (flag_words[1] & MSGWIN_FW1_WRITING)
        t->work[MSGWIN_WORK_LIMIT] = t->work[MSGWIN_WORK_LIMIT_BEFORE];
    draw_page_cursor(t);
}

void msgwin_banner_draw(Task* t)
{
    if (held())
        return;
    draw_page(t, GLYPH_SIZE);
    draw_page_cursor(t);
}

void msgwin_talk_draw(Task* t)
{
    Layer lead = leading(t);
    Layer fin = final_layer(t);
    const int32_t lag = t->work[MSGWIN_WORK_LAG];
    const float depth = t->floats[MSGWIN_FLOAT_DEPTH];

    // The leading layer shows only the glyphs the final layer has not covered yet.
    gx_set_texture_stage_preset(STAGE_SUBTRACT);
    set_text_colour(80, 20, 0, 200);
    text_ready = 0;
    // The lag serves as the hidden count: at lag 1 the final layer shows the first glyph and the
    // leading layer those after it.
    lead.limit = draw_layer(t, lead, t->ints[MSGWIN_INT_LEAD_ATLAS], lag);
    // Copied before the final layer's draw moves the pen, because the typing cursor stands where
    // the leading layer stopped.
    t->x = text_pen_x;
    t->y = text_pen_y;
    if (lag > 0) {
        set_text_colour(0, 0, 0, 255);
        text_ready = t->ints[MSGWIN_INT_ATLAS] == 0;
        fin.limit = draw_layer(t, fin, t->ints[MSGWIN_INT_ATLAS], 0);
        t->floats[MSGWIN_FLOAT_FINAL_PEN_X] = text_pen_x;
        t->floats[MSGWIN_FLOAT_FINAL_PEN_Y] = text_pen_y;
    }
    // Both settings are shared, so they are put back before other text is drawn.
    text_ready = 1;
    gx_set_texture_stage_preset(STAGE_ADD);

    if (t->state == MSGWIN_TYPING || t->state == MSGWIN_WAITING)
        draw_typing_cursor(t, t->x, t->y);
    // Waits for both layers, since the prompt is placed 30 below the final layer's last pen
    // position.
    if (t->state == MSGWIN_SHOWN && t->ints[MSGWIN_INT_PROMPT] != 0 && fin.state == MSGWIN_SHOWN) {
        set_text_colour(0, 0, 0, 255);
        gx_set_texture_stage_preset(STAGE_SUBTRACT);
        text_draw_in_box(text_get_line(TEXT_PROMPT, LINE_PROMPT), nullptr, 640, 480, PROMPT_X,
                         t->floats[MSGWIN_FLOAT_FINAL_PEN_Y] + PROMPT_BELOW, depth, GLYPH_SIZE);
        gx_set_texture_stage_preset(STAGE_ADD);
        t->x = text_pen_x;
        t->y = text_pen_y;
        // The timer counts to 6 and is reset at 7, so the phase flips on each seventh draw.
        if (++t->work[MSGWIN_WORK_BLINK_TIMER] > BLINK_TIMER_MAX) {
            t->work[MSGWIN_WORK_BLINK_TIMER] = 0;
            t->work[MSGWIN_WORK_BLINK_PHASE] ^= 1;
        }
        if (t->work[MSGWIN_WORK_BLINK_PHASE] == 1)
            draw_typing_cursor(t, PROMPT_X, t->y + PROMPT_BELOW);
    }
    // Follows the leading layer's state and cursor frame; the final layer's cursor frame is not
    // drawn.
    draw_page_cursor(t);
}

// ---- after the draw ----

bool msgwin_apply_draw_result(Task* t)
{
    const int32_t result = t->work[MSGWIN_WORK_LIMIT];
    // Puts back the limit that reached the end, so later draws reach it again and the signal is
    // repeated. After a skip that limit is itself 0, and the whole page goes on being drawn.
    if (take_result(t, leading(t), result) && result == 0)
        t->work[MSGWIN_WORK_LIMIT] = t->work[MSGWIN_WORK_LIMIT_BEFORE];
    return true;
}

bool msgwin_shop_apply_draw_result(Task* t)
{
    // Not drawn while held: nothing to take.
    if (held())
        return true;
    return msgwin_apply_draw_result(t);
}

bool msgwin_talk_apply_draw_result(Task* t)
{
    Layer fin = final_layer(t);
    // Until the lag passes 0 the final layer is not drawn, and its starting limit of 0 would be
    // taken for the end of the text.
    if (t->work[MSGWIN_WORK_LAG] > 0) {
        const int32_t result = fin.limit;
        if (result < 0) {
            fin.cursor = 0;
            fin.cursor_timer = 0;
        }
        // When the final layer ends or stops at a break, the leading layer's result is not looked
        // at in this call. The end of either layer writes the signal word.
        if (take_result(t, fin, result))
            return true;
    }
    take_result(t, leading(t), t->work[MSGWIN_WORK_LIMIT]);
    return true;
}
