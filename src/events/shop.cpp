/*
 * Runs one visit to a shop or conversation room as a single task. shop_create reads the entry for
 * its mode, starts the music, and makes the visitor, the overlay and the scene. shop_update then
 * hands each frame to the goods, talk, picked or memo code. SHOP_WORK_VISIT ties the steps
 * together: the panel, the questions and the closing follow its value, and shop_close ends the
 * task once it reads gone. The memo list borrows the same task and its work slots, so the cursor
 * state and keeper cue are saved on the way in and put back on the way out.
 */
#include "events/shop.h"

#include <algorithm>

#include "audio/bgm.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/task.h"
#include "data/text.h"
#include "data/text_draw.h"
#include "events/item_icons.h"
#include "events/msgwin.h"
#include "input/bindings.h"
#include "player/inventory.h"
#include "player/progress.h"
#include "render/fade.h"
#include "screens/dialog.h"
#include "screens/ending.h"
#include "screens/hud_panel.h"
#include "screens/memo_list.h"
#include "screens/menu_draw.h"
#include "screens/slide_panel.h"
#include "world/flags.h"
#include "world/scriptdata.h"
#include "world/slot.h"
#include "world/world.h"

// The keeper entry that the cue in text_follow_up_value belongs to; 0 when the visit has no keeper
// to speak.
int32_t keeper_cue_entry = 0;
// 1 from the frame the goods cursor first appears until the visitor starts to leave; the goods
// mode offers the memo list only in that time.
int32_t shop_goods_active = 0;
// The mode leave_memo puts back into SHOP_INT_MODE.
int32_t shop_memo_return_mode = 0;
// Text, line, area text and area line of the message opened last, in that order; record_memo
// stores them in a marker.
int32_t shop_memo_source[4] = {};

namespace {

constexpr int INPUT_BANK = 0;
constexpr int SOUND_PRIORITY = 15;
constexpr int SOUND_REFUSED = 91, SOUND_BOUGHT = 108, SOUND_CONFIRM = 120, SOUND_CANCEL = 121;
constexpr int32_t OVERLAY_DEPTH = -11;
constexpr int16_t PLAY_RUN_FIRST = 0, PLAY_RUN_END = 26;
constexpr int16_t PANEL_LIST = 59;
constexpr int16_t VISITOR_X = 300, VISITOR_Y = 480;
constexpr float PANEL_GROW = 0.03f, PANEL_ENDING_FALL = 0.05f;
// Track numbers from MUSIC_UNCHANGED up are no tracks: they leave the current music playing.
constexpr int32_t MUSIC_UNCHANGED = 10000, MUSIC_MEMO = 15, MUSIC_FADE = 60;
// Pitches are stored unsigned with this added, so a negative one fits: 4800 in the entry means
// -200, 5000 means 0.
constexpr int32_t PITCH_BIAS = 5000;
constexpr int32_t TEXT_CUE = 70, TEXT_ENDING = 79;
// Taking AMMO_TO_WEAPON from an ammunition item gives the weapon it needs: 107 goes with 8, 114
// with 15.
constexpr int32_t CAP_ITEM = 105, AMMO_FIRST = 107, AMMO_LAST = 114, AMMO_TO_WEAPON = 99;
constexpr int32_t FLAGGED_A = 19, FLAGGED_B = 70, PAIRED_A = 25, PAIRED_B = 80;
constexpr int32_t ITEM_LIMIT = 255, PRICE_MAX = 999;
constexpr int32_t LINE_ASK_OVERWRITE = 197, LINE_ASK_ERASE = 198;

// Lines of a goods entry.
enum : int32_t {
    GOODS_ITEMS = 0,
    GOODS_PRICES = 1,
    GOODS_QUANTITIES = 2,
    GOODS_FLAGS = 3,
    GOODS_YES = 4,
    GOODS_NO = 5,
    GOODS_GREETING = 6,
    GOODS_QUESTION = 7,   // 7..9
    GOODS_BOUGHT = 10,    // 10..12
    GOODS_SOLD_OUT = 13,  // 13..15
    GOODS_DECLINED = 16,  // 16..18
    GOODS_TOO_FEW = 19,   // 19..21
    GOODS_ROOM = 22,
    GOODS_KEEPER = 23,
    GOODS_COUNTERS = 24,
    GOODS_MUSIC = 25,
    GOODS_MEMO_AREA = 26,
    GOODS_MEMO_LINE = 27,
};
// Lines of a conversation text.
enum : int32_t { TALK_MESSAGE = 0, TALK_FOLLOW_UP = 1, TALK_YES = 2, TALK_NO = 3, TALK_DECLINED = 4 };
// Lines of the keeper entry.
enum : int32_t { KEEPER_MEMO_AREA = 0, KEEPER_ORIGIN = 1, KEEPER_PLACE = 2, KEEPER_VOICE = 3, KEEPER_CUE = 4 };

// The cue and the memo source saved while the memo list is open.
struct SavedCue {
    int32_t line;
    uint8_t pending;
    int32_t entry;
};
// Holds one cue, so entering the memo list a second time before leaving it would lose the first.
SavedCue saved_cue = {};

// The cursor stash: work 5, 6, 20..25, 28..30 and float 20 of a window.
constexpr int STASH_WORDS[] = {5, 6, 20, 21, 22, 23, 24, 25, 28, 29, 30};
struct CursorStash {
    int32_t work[std::size(STASH_WORDS)];
    float thumb;
};
// Kept outside the task because the memo list uses the same work slots while it is open.
CursorStash cursor_stash = {};

// v counts from 1. The result starts at 0, so a number the lookup does not write reads as 0; use
// has_value where a missing value must differ from a stored 0.
uint16_t value_of(int32_t text, int32_t line, int32_t v)
{
    uint16_t value = 0;
    scriptdata_get_number(text_get_line(text, line), v, &value);
    return value;
}

bool has_value(int32_t text, int32_t line, int32_t v)
{
    uint16_t value = 0;
    return scriptdata_get_number(text_get_line(text, line), v, &value);
}

// The first code of a line and its first parameter (0 when the line has none).
int32_t first_code(int32_t text, int32_t line, int32_t* param)
{
    const TextLine* l = text_get_line(text, line);
    *param = 0;
    if (!l || !l->first || l->code_count < 1)
        return 0;
    if (l->code_count >= 2)
        *param = l->first[1];
    return l->first[0];
}

bool pressed(int action)
{
    return action_pressed(INPUT_BANK, action) != 0;
}

bool ending()
{
    return (flag_words[3] & SHOP_FW3_ENDING) != 0;
}

Task* child(const Task* t, int slot)
{
    return static_cast<Task*>(t->ptrs[slot]);
}

// Clearing the slot matters as much as the kill: callers take a non-null slot for a living task,
// and a second call must find nothing to end.
void end_child(Task* t, int slot)
{
    if (Task* c = child(t, slot))
        task_kill_with_destroy(c);
    t->ptrs[slot] = nullptr;
}

// Only asks the panel to slide out. The slot stays as it is, so the panel can finish its movement.
void panel_leaves(Task* t)
{
    if (Task* panel = child(t, SHOP_PTR_PANEL))
        panel->state = SLIDE_PANEL_LEAVING;
}

// Raised by ask and lowered by each answer, in goods and conversations alike; the reference lets
// both write the same spare slot.
int32_t& question_flag(Task* t)
{
    return t->spare[SHOP_SPARE_QUESTION];
}

// Line and keeper entry belong together: the line has no meaning without the entry it is looked up
// for, so set them as a pair.
void give_cue(int32_t keeper, int32_t line)
{
    text_follow_up_pending = 1;
    keeper_cue_entry = keeper;
    text_follow_up_value = line;
}

// Whether a flag number from the tables names a game flag.
bool real_flag(int32_t flag)
{
    return flag > 0 && flag < FLAG_COUNT;
}

// ---- creation ----

void request_music(int32_t track)
{
    // The flag outlives this call: shop_create tests it again when no visitor could be made, and
    // then leaves the music alone.
    if (track >= MUSIC_UNCHANGED)
        flag_words[3] |= SHOP_FW3_KEEP_MUSIC;
    else
        bgm_request(track, 1, MUSIC_FADE);
}

// K's lines 1 to 3: where the keeper's cells lie, where the scene stands and
// the voice. Without a keeper all read 0.
struct KeeperLook {
    float u, v;
    int16_t x, y;
};

KeeperLook read_keeper(Task* t, int32_t keeper)
{
    // Voice and pitch are not written here, so they keep the 0 that shop_create gave them
    // beforehand.
    if (keeper == 0)
        return {};
    t->work[SHOP_WORK_VOICE] = value_of(keeper, KEEPER_VOICE, 1);
    t->work[SHOP_WORK_PITCH] = int32_t(value_of(keeper, KEEPER_VOICE, 2)) - PITCH_BIAS;
    return {float(value_of(keeper, KEEPER_ORIGIN, 1)), float(value_of(keeper, KEEPER_ORIGIN, 2)),
            int16_t(value_of(keeper, KEEPER_PLACE, 1)), int16_t(value_of(keeper, KEEPER_PLACE, 2))};
}

// The cue the opening text gives (code 70 first: the keeper skips the same cue
// again when the text is drawn), else K's default cue.
bool cue_from_text(int32_t keeper, int32_t text, int32_t line)
{
    int32_t param = 0;
    if (first_code(text, line, &param) == TEXT_CUE) {
        give_cue(keeper, param);
        return true;
    }
    // A default of 0 means the keeper has none; nothing is then pending, since shop_create cleared
    // the pending mark first.
    if (const int32_t cue = value_of(keeper, KEEPER_CUE, 1); cue != 0)
        give_cue(keeper, cue);
    return false;
}

void read_goods(Task* t)
{
    const int32_t e = t->ints[SHOP_INT_ENTRY];
    for (int i = 0; i < 3; i++) {
        const int32_t item = value_of(e, GOODS_ITEMS, i + 1);
        t->work[SHOP_WORK_ITEM + i] = item;
        // The clamp comes before the narrowing cast: item 300 looks up icon 255, where a bare cast
        // would give 44. The work slot keeps 300, which shop_goods_available refuses.
        const TexelPos icon = shop_item_icon_texel_pos(uint8_t(std::min(item, ITEM_LIMIT)));
        // Icon positions lie in pairs, u then v: goods 2 uses floats +4 and +5.
        t->floats[SHOP_FLOAT_ICON + 2 * i] = icon.u;
        t->floats[SHOP_FLOAT_ICON + 2 * i + 1] = icon.v;
        t->work[SHOP_WORK_PRICE + i] = value_of(e, GOODS_PRICES, i + 1);
        t->work[SHOP_WORK_QUANTITY + i] = value_of(e, GOODS_QUANTITIES, i + 1);
        t->work[SHOP_WORK_BUY_FLAG + i] = value_of(e, GOODS_FLAGS, i + 1);
    }
    t->work[SHOP_WORK_MESSAGE_LINE] = GOODS_GREETING;
    t->work[SHOP_WORK_PHASE] = SHOP_CHOOSING;
}

void update_availability(Task* t)
{
    for (int i = 0; i < 3; i++)
        t->work[SHOP_WORK_AVAILABLE + i] = shop_goods_available(t, i) ? 1 : 0;
}

// ---- message windows ----

void set_memo_source(int32_t text, int32_t line, int32_t area_text, int32_t area_line)
{
    // Call this before the window opens or along with it, so that a memo taken while reading names
    // the text on screen.
    shop_memo_source[0] = text;
    shop_memo_source[1] = line;
    shop_memo_source[2] = area_text;
    shop_memo_source[3] = area_line;
}

// A new message window in place of the last one.
void open_window(Task* t, int32_t text, int32_t line, int32_t* signal)
{
    // The old window goes before the new one is made, so the slot never has two windows to account
    // for.
    end_child(t, SHOP_PTR_WINDOW);
    const int32_t height = t->ints[SHOP_INT_MODE] == SHOP_MODE_GOODS ? 60 : 180;
    // The order of these pushes is the argument order msgwin_shop_create takes: ints, then floats,
    // then the two pointers. Change them only together with that function.
    for (int32_t v : {420, height, text, line, t->work[SHOP_WORK_VOICE], t->work[SHOP_WORK_PITCH], 0})
        task_push_int(v);
    for (float v : {110.0f, 128.0f, -40.0f})
        task_push_float(v);
    // signal points into this task's own work slots, or is null when nobody waits for the text.
    // The window therefore has to end before the task does, which shop_destroy sees to.
    task_push_ptr(signal);
    task_push_ptr(nullptr);
    Task* window = task_create(int16_t(t->list + 1), msgwin_shop_create);
    // The arguments already pushed are dropped, otherwise the next task made would take them for
    // its own.
    if (!window)
        slot_clear_args();
    t->ptrs[SHOP_PTR_WINDOW] = window;
}

void goods_message(Task* t)
{
    const int32_t e = t->ints[SHOP_INT_ENTRY];
    // Whatever goods message is showing, a memo taken in the shop records the entry's fixed memo
    // lines.
    set_memo_source(e, GOODS_MEMO_LINE, e, GOODS_MEMO_AREA);
    open_window(t, e, t->work[SHOP_WORK_MESSAGE_LINE], nullptr);
}

void talk_message(Task* t, int32_t line)
{
    const int32_t text = t->ints[SHOP_INT_TEXT];
    set_memo_source(text, line, t->ints[SHOP_INT_ENTRY], 4);
    // Only the opening message reports back. The declined line gets no signal, so it cannot lead
    // to the question being asked again.
    open_window(t, text, line, line == TALK_MESSAGE ? &t->work[SHOP_WORK_TALK_SIGNAL] : nullptr);
}

void picked_message(Task* t, int32_t line)
{
    const int32_t text = t->work[SHOP_WORK_PICKED_TEXT];
    set_memo_source(text, line, t->work[SHOP_WORK_KEEPER], KEEPER_MEMO_AREA);
    open_window(t, text, line, line == TALK_MESSAGE ? &t->work[SHOP_WORK_PICKED_SIGNAL] : nullptr);
}

void open_first_message(Task* t)
{
    switch (t->ints[SHOP_INT_MODE]) {
    case SHOP_MODE_GOODS: goods_message(t); break;
    case SHOP_MODE_TALK: talk_message(t, t->ints[SHOP_INT_TEXT_LINE]); break;
    case SHOP_MODE_PICKED: picked_message(t, TALK_MESSAGE); break;
    default: break;
    }
}

// ---- the panel ----

// Grows by 0.03 a frame until it reaches 1; on that frame (the 34th) the first
// message opens.
void grow_panel(Task* t)
{
    float& value = t->floats[SHOP_FLOAT_PANEL];
    if (t->work[SHOP_WORK_VISIT] >= SHOP_VISIT_GONE || value >= 1.0f)
        return;
    value += PANEL_GROW;
    if (value >= 1.0f) {
        // The exact 1 is needed: shrink_panel compares with 1.0f to find its first frame, and the
        // sum of the steps would overshoot to about 1.02.
        value = 1.0f;
        open_first_message(t);
    }
}

void shrink_panel(Task* t)
{
    if (t->work[SHOP_WORK_VISIT] != SHOP_VISIT_LEAVING)
        return;
    float& value = t->floats[SHOP_FLOAT_PANEL];
    // True only on the first leaving frame of a fully grown panel, so the window and the hint
    // close once. The value then falls to 0.97 and needs 34 frames in all to reach 0.
    if (value == 1.0f) {
        end_child(t, SHOP_PTR_WINDOW);
        panel_leaves(t);
    }
    value -= PANEL_GROW;
    if (value < 0.0f)
        value = 0.0f;
}

// The hint panel that offers the memo list, and the list on the item key; true
// when the list opened (nothing more happens in that frame).
bool offer_memo(Task* t, int32_t return_mode, bool any_time)
{
    // On the frame that makes the panel the function returns false without looking at the key, so
    // the list can open from the next frame at the earliest.
    if (!child(t, SHOP_PTR_PANEL)) {
        if (menu_item_equipped(SHOP_ITEM_MEMO) && (any_time || !ending())) {
            for (int32_t v : {2, 0, int32_t(SHOP_PTR_PANEL)})
                task_push_int(v);
            task_push_ptr(t);
            Task* panel = task_create(PANEL_LIST, menu_slide_panel_create);
            if (!panel)
                slot_clear_args();
            t->ptrs[SHOP_PTR_PANEL] = panel;
        }
        return false;
    }
    if (!pressed(ACTION_ITEM))
        return false;
    shop_enter_memo(t, return_mode);
    return true;
}

// ---- the yes/no question ----

void make_cursor(Task* t, TaskFn creator, int32_t first)
{
    // The choice the cursor starts on. The slot must be empty by now: a cursor still in it would
    // be overwritten and never ended, so callers run end_child first.
    task_push_int(first);
    Task* cursor = task_create(t->list, creator);
    if (!cursor)
        slot_clear_args();
    t->ptrs[SHOP_PTR_CURSOR] = cursor;
}

void ask(Task* t)
{
    question_flag(t) = 1;
    make_cursor(t, shop_yesno_cursor_create, 0);
}

int32_t choice(const Task* t)
{
    const Task* cursor = child(t, SHOP_PTR_CURSOR);
    // With no cursor the answer is no, so a question whose cursor could not be made can never buy
    // or agree to anything.
    return cursor ? cursor->work[SHOP_CURSOR_WORK_CHOICE] : SHOP_NO;
}

// The answer to a conversation's question. text is the current text's slot,
// signal the slot of the message window's signal.
void answer_question(Task* t, int32_t& text, int32_t& signal, int32_t& question, void (*message)(Task*, int32_t))
{
    const bool confirm = pressed(ACTION_CONFIRM);
    if (!confirm && !pressed(ACTION_CANCEL))
        return;
    // Confirm with the cursor on no counts as a refusal, just like cancel.
    const bool yes = confirm && choice(t) == SHOP_YES;
    se_play(yes ? SOUND_CONFIRM : SOUND_CANCEL, SOUND_PRIORITY);
    end_child(t, SHOP_PTR_CURSOR);
    end_child(t, SHOP_PTR_WINDOW);
    // Reset after the old window is gone and before the new one opens, so that a signal seen later
    // can only come from the new message.
    signal = 0;
    question = 0;
    question_flag(t) = 0;
    if (yes) {
        text = value_of(text, TALK_FOLLOW_UP, 1);
        message(t, TALK_MESSAGE);
    } else {
        message(t, TALK_DECLINED);
    }
    if (child(t, SHOP_PTR_PANEL)) {
        panel_leaves(t);
        // The slot is emptied while the old panel still slides out, which lets offer_memo make a
        // fresh one for the next message.
        t->ptrs[SHOP_PTR_PANEL] = nullptr;
    }
}

// The item the text gave: its window opens at the message's next page break.
// Item 70's opens once per field.
void offer_given_item(Task* t)
{
    const int32_t item = text_last_item_given;
    if (item == -1)
        return;
    bool show = true;
    if (item == 70) {
        // One bit for each field: field 5 uses 0x20. Fields from 32 up have no bit, and for them
        // item 70 opens no window; the test also keeps the shift within the word.
        const uint32_t bit = cur_field < 32 ? 1u << cur_field : 0u;
        show = bit != 0 && (field_map_bits & bit) == 0;
        field_map_bits |= bit;
    }
    if (show)
        msgwin_arm_item_popup(child(t, SHOP_PTR_WINDOW), item);
    // Marks the gift as handled whether or not its window was armed; otherwise it would be offered
    // again every frame.
    text_last_item_given = -1;
}

// ---- the modes ----

void buy(Task* t, int32_t i)
{
    const int32_t price = t->work[SHOP_WORK_PRICE + i];
    const bool can = shop_goods_available(t, i);
    const int32_t coins = inv_count(SHOP_ITEM_COINS);
    if (coins < price) {
        t->work[SHOP_WORK_MESSAGE_LINE] = GOODS_TOO_FEW + i;
        se_play(SOUND_REFUSED, SOUND_PRIORITY);
        return;
    }
    if (!can) {
        t->work[SHOP_WORK_MESSAGE_LINE] = GOODS_SOLD_OUT + i;
        se_play(SOUND_REFUSED, SOUND_PRIORITY);
        return;
    }
    t->work[SHOP_WORK_MESSAGE_LINE] = GOODS_BOUGHT + i;
    se_play(SOUND_BOUGHT, SOUND_PRIORITY);
    inv_add(SHOP_ITEM_COINS, -price, 1);
    int32_t& item = t->work[SHOP_WORK_ITEM + i];
    // Item 25 is handed over as item 80, and the slot is rewritten to match. shop_goods_available
    // counts the two as one, so holding either makes the goods sold out.
    if (item == PAIRED_A)
        item = PAIRED_B;
    inv_add(item, t->work[SHOP_WORK_QUANTITY + i], 1);
    if (inv_is_at_cap(item))
        t->work[SHOP_WORK_AVAILABLE + i] = 0;
    // The flag records the purchase, which is what keeps items 19 and 70 from being sold again;
    // the counter below grows by one each time. Numbers outside the flag range mean there is none.
    if (const int32_t flag = t->work[SHOP_WORK_BUY_FLAG + i]; real_flag(flag))
        flag_op(1, FLAG_OP_SET, uint16_t(flag));
    if (const int32_t counter = value_of(t->ints[SHOP_INT_ENTRY], GOODS_COUNTERS, i + 1); real_flag(counter))
        flag_op(1, FLAG_OP_ADD, uint16_t(counter));
}

void update_goods(Task* t)
{
    grow_panel(t);
    // The mode is already the memo list when this returns, and the cursor slots have been stashed,
    // so the rest of the frame must not touch them.
    if (shop_goods_active == 1 && offer_memo(t, SHOP_MODE_GOODS, false))
        return;
    int32_t& visit = t->work[SHOP_WORK_VISIT];
    int32_t& phase = t->work[SHOP_WORK_PHASE];
    switch (phase) {
    case SHOP_CHOOSING:
        if (visit == SHOP_VISIT_AT_COUNTER) {
            // Happens once per visit: moving on from AT_COUNTER to GOODS_OFFERED keeps a second
            // cursor from being made.
            make_cursor(t, shop_goods_cursor_create, 0);
            visit = SHOP_VISIT_GOODS_OFFERED;
            shop_goods_active = 1;
        } else if (visit == SHOP_VISIT_LEAVING) {
            end_child(t, SHOP_PTR_CURSOR);
            phase = SHOP_LEAVING;
            shop_goods_active = 0;
        } else if (visit == SHOP_VISIT_GOODS_OFFERED && child(t, SHOP_PTR_CURSOR) && pressed(ACTION_CONFIRM)) {
            // The choice indexes the three goods slots, so it is held to 0..2 whatever the cursor
            // reports; a choice of 5 would become 2.
            const int32_t i = std::clamp(choice(t), 0, 2);
            t->work[SHOP_WORK_GOODS] = i;
            if (shop_goods_available(t, i)) {
                se_play(SOUND_CONFIRM, SOUND_PRIORITY);
                t->work[SHOP_WORK_MESSAGE_LINE] = GOODS_QUESTION + i;
                // Both cursors share one slot, so the goods cursor ends before ask makes the
                // yes/no cursor. The chosen goods live on in SHOP_WORK_GOODS.
                end_child(t, SHOP_PTR_CURSOR);
                ask(t);
                phase = SHOP_ASKING;
            } else {
                t->work[SHOP_WORK_MESSAGE_LINE] = GOODS_SOLD_OUT + i;
                se_play(SOUND_REFUSED, SOUND_PRIORITY);
            }
            goods_message(t);
        }
        break;
    case SHOP_ASKING: {
        const int32_t i = t->work[SHOP_WORK_GOODS];
        if (pressed(ACTION_CONFIRM)) {
            if (choice(t) == SHOP_YES) {
                buy(t, i);
            } else {
                se_play(SOUND_CANCEL, SOUND_PRIORITY);
                t->work[SHOP_WORK_MESSAGE_LINE] = GOODS_DECLINED + i;
            }
        } else if (pressed(ACTION_CANCEL)) {
            se_play(SOUND_CANCEL, SOUND_PRIORITY);
            t->work[SHOP_WORK_MESSAGE_LINE] = GOODS_DECLINED + i;
        } else {
            // No key yet: leaves the switch with the question, its cursor and its message as they
            // are.
            break;
        }
        end_child(t, SHOP_PTR_CURSOR);
        question_flag(t) = 0;
        // The new goods cursor starts on the goods just asked about, so the visitor does not lose
        // their place.
        make_cursor(t, shop_goods_cursor_create, i);
        phase = SHOP_CHOOSING;
        goods_message(t);
        break;
    }
    default:
        break;
    }
    // Runs after the purchase code, so goods just bought show as unavailable in the same frame.
    update_availability(t);
    shrink_panel(t);
}

void update_talk(Task* t)
{
    float& value = t->floats[SHOP_FLOAT_PANEL];
    // Comes before the keeper test because shop_create clears the keeper for a text that opens the
    // ending. SHOP_INT_ENDING_FADE makes the closing of the window happen once, while the panel
    // value keeps falling every frame.
    if (ending()) {
        if (t->ints[SHOP_INT_ENDING_FADE] == 0) {
            end_child(t, SHOP_PTR_WINDOW);
            panel_leaves(t);
            t->ints[SHOP_INT_ENDING_FADE] = 1;
        }
        value -= PANEL_ENDING_FALL;
        if (value < 0.0f)
            value = 0.0f;
    }
    if (t->work[SHOP_WORK_KEEPER] == 0)
        return;
    // Leaving is excluded by name so that it still reaches shrink_panel, even if its number lies
    // above gone.
    if (t->work[SHOP_WORK_VISIT] >= SHOP_VISIT_GONE && t->work[SHOP_WORK_VISIT] != SHOP_VISIT_LEAVING)
        return;
    if (t->work[SHOP_WORK_VISIT] == SHOP_VISIT_LEAVING) {
        shrink_panel(t);
        return;
    }
    grow_panel(t);
    int32_t& signal = t->work[SHOP_WORK_TALK_SIGNAL];
    int32_t& question = t->work[SHOP_WORK_TALK_QUESTION];
    if (signal != 0) {
        // The memo list and the question both wait for the signal, so neither can come up while
        // the opening message has yet to report.
        if (offer_memo(t, SHOP_MODE_TALK, false))
            return;
        if (t->work[SHOP_WORK_TALK_FOLLOW_UP] != 0 && question == 0) {
            // Set at once so that ask runs a single time; without it every frame would make
            // another cursor.
            question = 1;
            ask(t);
        }
    }
    // Must precede answer_question, which may replace the window: the item belongs to the window
    // whose text gave it.
    offer_given_item(t);
    if (question != 0)
        answer_question(t, t->ints[SHOP_INT_TEXT], signal, question, [](Task* s, int32_t line) {
            // A yes has just replaced the text, so whether that text asks a question in turn is
            // read anew. This is how a conversation can run through several questions.
            if (line == TALK_MESSAGE)
                s->work[SHOP_WORK_TALK_FOLLOW_UP] = has_value(s->ints[SHOP_INT_TEXT], TALK_FOLLOW_UP, 1) ? 1 : 0;
            talk_message(s, line);
        });
}

void update_picked(Task* t)
{
    if (t->work[SHOP_WORK_KEEPER] == 0)
        return;
    // Tested before the gone check below, so the panel still shrinks while the visitor walks out.
    if (t->work[SHOP_WORK_VISIT] == SHOP_VISIT_LEAVING) {
        shrink_panel(t);
        return;
    }
    if (t->work[SHOP_WORK_VISIT] >= SHOP_VISIT_GONE)
        return;
    grow_panel(t);
    offer_given_item(t);
    int32_t& signal = t->work[SHOP_WORK_PICKED_SIGNAL];
    int32_t& question = t->work[SHOP_WORK_PICKED_QUESTION];
    if (signal != 0) {
        if (offer_memo(t, SHOP_MODE_PICKED, true))
            return;
        // A non-zero parameter from scriptdata_pick_message means that the picked message ends in
        // a question.
        if (t->work[SHOP_WORK_PICKED_PARAM] != 0 && question == 0) {
            ask(t);
            question = 1;
        }
    }
    if (question != 0)
        answer_question(t, t->work[SHOP_WORK_PICKED_TEXT], signal, question, picked_message);
}

// ---- the memo list ----

bool record_memo(const Task* t, bool force)
{
    const int32_t* s = shop_memo_source;
    // The marker takes the line before the text, the reverse of their order in shop_memo_source.
    // Without force a false result makes the caller ask before overwriting.
    return world_set_marker_entry(memo_list_chosen_entry(t), 0, uint16_t(s[1]), uint16_t(s[0]),
                                  uint16_t(world_script_value(cur_field)), uint16_t(s[2]), uint16_t(s[3]), force);
}

// Undoes shop_enter_memo: the mode, the borrowed work slots, the two flags and the keeper's cue
// all have to come back, or the interrupted message would go on with the list's values.
void leave_memo(Task* t)
{
    hud_panel_task_start(t->list);
    t->ints[SHOP_INT_MODE] = shop_memo_return_mode;
    shop_restore_cursor_state(t);
    flag_words[2] &= ~(SHOP_FW2_MEMO | SHOP_FW2_HOLD);
    shop_restore_keeper_cue();
    // Opened as the memo list, the shop has no message of its own: the visitor
    // walks in and out of an inert window and the normal close ends it.
    if (t->ints[SHOP_INT_MADE_AS_MEMO])
        t->work[SHOP_WORK_KEEPER] = 0;
}

void choose_memo_entry(Task* t)
{
    memo_list_choose(t);

    if (pressed(ACTION_CONFIRM)) {
        if (t->work[MEMO_WORK_OPTION] == 1) {
            // Asking to erase an entry that is already free does nothing, and no dialog opens.
            if (marker_records[memo_list_chosen_entry(t)].id != MARKER_FREE) {
                // The waiting value first: a dialog that cannot open answers at once.
                t->work[SHOP_WORK_ERASE_ANSWER] = -1;
                t->work[SHOP_WORK_MEMO_STATE] = SHOP_MEMO_ERASE;
                menu_confirm_open(t, 0, LINE_ASK_ERASE, SHOP_WORK_ERASE_ANSWER);
            }
        } else if (!record_memo(t, false)) {
            // -1 stands for no answer yet, and update_memo waits while it reads so. Like the erase
            // case, it is set before the dialog opens.
            t->work[SHOP_WORK_OVERWRITE_ANSWER] = -1;
            t->work[SHOP_WORK_MEMO_STATE] = SHOP_MEMO_OVERWRITE;
            menu_confirm_open(t, 0, LINE_ASK_OVERWRITE, SHOP_WORK_OVERWRITE_ANSWER);
        }
    }
    // The state is read again because the code above may have opened a dialog in this very frame;
    // the list must not close underneath it.
    if (t->work[SHOP_WORK_MEMO_STATE] == SHOP_MEMO_CHOOSING && (pressed(ACTION_ITEM) || pressed(ACTION_CANCEL)))
        leave_memo(t);
}

void update_memo(Task* t)
{
    switch (t->work[SHOP_WORK_MEMO_STATE]) {
    case SHOP_MEMO_CHOOSING:
        choose_memo_entry(t);
        break;
    case SHOP_MEMO_OVERWRITE: {
        const int32_t answer = t->work[SHOP_WORK_OVERWRITE_ANSWER];
        if (answer == -1)
            break;
        if (answer == 1)
            record_memo(t, true);
        // A state of -1 leads to the default case on the next frame, which goes back to choosing.
        // The list thus skips a frame before it reads keys again.
        t->work[SHOP_WORK_OVERWRITE_ANSWER] = t->work[SHOP_WORK_MEMO_STATE] = -1;
        break;
    }
    case SHOP_MEMO_ERASE: {
        const int32_t answer = t->work[SHOP_WORK_ERASE_ANSWER];
        if (answer == -1)
            break;
        if (answer == 1)
            marker_records[memo_list_chosen_entry(t)].id = MARKER_FREE;
        t->work[SHOP_WORK_ERASE_ANSWER] = t->work[SHOP_WORK_MEMO_STATE] = -1;
        break;
    }
    default:
        t->work[SHOP_WORK_MEMO_STATE] = SHOP_MEMO_CHOOSING;
        break;
    }
}

// Every task goes and the ending's first scene starts on list 0, the play's
// transition pause lifted. The goods shop takes this path too: its own list,
// 27, lies outside the run window the ending leaves, so a scene made there
// would never run.
void start_ending()
{
    // The clearing comes first, as it would take the new scene along too. It also ends the calling
    // shop, so shop_close does nothing with its task afterwards.
    task_clear_all();
    task_push_int(0);
    task_create(0, seq_ending_part1_create);
    task_pause_bits &= ~uint32_t(TASK_PAUSE_TRANSITION);
}

}  // namespace

// These values live outside the task and would otherwise carry a cue, a memo source or a cursor
// position from an earlier visit into a new game state.
void shop_reset()
{
    keeper_cue_entry = 0;
    shop_goods_active = 0;
    shop_memo_return_mode = 0;
    for (int32_t& s : shop_memo_source)
        s = 0;
    saved_cue = {};
    cursor_stash = {};
}

bool shop_ammo_weapon_owned(int32_t item)
{
    return item >= AMMO_FIRST && item <= AMMO_LAST && inv_count(item - AMMO_TO_WEAPON) > 0;
}

// Says whether goods may be sold at all, leaving the coins to buy. Unfit numbers are refused
// first, then ammunition, item 105, the flagged and the paired items follow their own rules; any
// other item sells only while none is held.
bool shop_goods_available(const Task* t, int32_t i)
{
    const int32_t item = t->work[SHOP_WORK_ITEM + i];
    const int32_t price = t->work[SHOP_WORK_PRICE + i];
    // A price of 0 is valid and 999 is the highest; item 255 and a price of 1000 both make the
    // slot unavailable.
    if (item < 0 || item >= ITEM_LIMIT || price < 0 || price > PRICE_MAX)
        return false;
    if (item >= AMMO_FIRST && item <= AMMO_LAST)
        return shop_ammo_weapon_owned(item) && !inv_is_at_cap(item);
    if (item == CAP_ITEM)
        return !inv_is_at_cap(item);
    if (item == FLAGGED_A || item == FLAGGED_B) {
        const int32_t flag = t->work[SHOP_WORK_BUY_FLAG + i];
        // Without a real flag nothing can record the sale, so the item stays on offer.
        return !real_flag(flag) || flag_op(0, FLAG_OP_READ, uint16_t(flag)) == 0;
    }
    if (item == PAIRED_A || item == PAIRED_B)
        return inv_count(PAIRED_A) == 0 && inv_count(PAIRED_B) == 0;
    return inv_count(item) == 0;
}

void shop_create(Task* t)
{
    t->update_fn = shop_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->after_hit_fn = shop_close;
    t->draw_fn = shop_draw;
    t->destroy_fn = shop_destroy;
    flag_words[2] |= SHOP_FW2_OPEN;
    flag_words[1] |= SHOP_FW1_OPEN;
    flag_words[3] |= SHOP_FW3_OPEN;
    // Cleared before the mode is read, since request_music below may set it for this visit.
    flag_words[3] &= ~SHOP_FW3_KEEP_MUSIC;
    text_follow_up_pending = 0;
    sprite_init_on_system_texture4(&t->sprite);
    t->work[SHOP_WORK_PITCH] = t->work[SHOP_WORK_VOICE] = 0;
    // A default for the memo mode, which reads no keeper entry. The other modes overwrite it, and
    // 0 makes the visit inert: people walk in and out without messages.
    t->work[SHOP_WORK_KEEPER] = 1;
    t->ints[SHOP_INT_MADE_AS_MEMO] = 0;
    set_memo_source(0, 0, 0, 0);

    const int32_t mode = t->ints[SHOP_INT_MODE];
    const int32_t e = t->ints[SHOP_INT_ENTRY];
    shop_memo_return_mode = mode;
    int32_t room = 0, keeper = 0;
    bool skip = false;
    KeeperLook look = {};
    switch (mode) {
    case SHOP_MODE_TALK: {
        const int32_t text = value_of(e, 0, 1);
        room = value_of(e, 1, 1);
        keeper = value_of(e, 2, 1);
        t->work[SHOP_WORK_KEEPER] = keeper;
        if (keeper != 0) {
            look = read_keeper(t, keeper);
            int32_t param = 0;
            if (first_code(text, TALK_MESSAGE, &param) == TEXT_ENDING) {
                flag_words[3] |= SHOP_FW3_ENDING;
                flag_words[4] |= SHOP_FW4_ENDING;
                // Only the slot is cleared. The local keeper still goes to the scene, so the
                // keeper is drawn while no conversation starts.
                t->work[SHOP_WORK_KEEPER] = 0;
            } else {
                skip = cue_from_text(keeper, text, TALK_MESSAGE);
            }
        }
        request_music(value_of(e, 3, 1));
        t->ints[SHOP_INT_TEXT] = text;
        t->ints[SHOP_INT_TEXT_LINE] = 0;
        shop_goods_active = 0;
        break;
    }
    case SHOP_MODE_GOODS:
        room = value_of(e, GOODS_ROOM, 1);
        keeper = value_of(e, GOODS_KEEPER, 1);
        t->work[SHOP_WORK_KEEPER] = keeper;
        if (keeper != 0) {
            look = read_keeper(t, keeper);
            skip = cue_from_text(keeper, e, GOODS_GREETING);
        }
        request_music(value_of(e, GOODS_MUSIC, 1));
        break;
    case SHOP_MODE_PICKED:
        room = value_of(e, 1, 1);
        keeper = value_of(e, 2, 1);
        t->work[SHOP_WORK_KEEPER] = keeper;
        if (keeper != 0)
            look = read_keeper(t, keeper);
        request_music(value_of(e, 3, 1));
        break;
    case SHOP_MODE_MEMO:
        request_music(MUSIC_MEMO);
        // Leaving the list goes back to an inert window that closes as usual.
        shop_memo_return_mode = SHOP_MODE_PICKED;
        t->ints[SHOP_INT_MADE_AS_MEMO] = 1;
        break;
    default:
        // A mode the door's data should not hold: the visitor walks in and out
        // of an inert window.
        t->ints[SHOP_INT_MODE] = SHOP_MODE_PICKED;
        t->work[SHOP_WORK_KEEPER] = 0;
        break;
    }
    t->depth = SHOP_DEPTH;
    t->work[SHOP_WORK_VISIT] = SHOP_VISIT_WALKING_IN;
    question_flag(t) = 0;

    task_push_ptr(t);
    task_set_spawn_pos(VISITOR_X, VISITOR_Y);
    if (!task_create(int16_t(t->list + 1), shop_visitor_create)) {
        // Nothing else ends the visit: without a visitor it is over at once, the
        // music leaving with it as when the visitor walks out.
        slot_clear_args();
        // Gone is what shop_close waits for, so the task ends by the normal path.
        t->work[SHOP_WORK_VISIT] = SHOP_VISIT_GONE;
        if ((flag_words[3] & SHOP_FW3_KEEP_MUSIC) == 0)
            bgm_request(-1, 0, MUSIC_FADE);
    }
    task_push_int(OVERLAY_DEPTH);
    Task* overlay = task_create(t->list, fade_overlay_create);
    if (!overlay)
        slot_clear_args();
    t->ptrs[SHOP_PTR_OVERLAY] = overlay;
    // The helpers above treat a non-null slot as a living task, so none may start with an old
    // value.
    for (int slot = SHOP_PTR_CURSOR; slot <= 5; slot++)
        t->ptrs[slot] = nullptr;
    hud_panel_task_start(t->list);

    // Read from the slot and not from the local keeper, so a text that opens the ending counts as
    // having none.
    const bool has_keeper = t->work[SHOP_WORK_KEEPER] != 0;
    if (mode == SHOP_MODE_PICKED && has_keeper) {
        int32_t message = 0, param = 0;
        scriptdata_pick_message(e, &message, &param);
        t->work[SHOP_WORK_PICKED_TEXT] = message;
        t->work[SHOP_WORK_PICKED_PARAM] = param;
        int32_t cue = 0;
        if (first_code(message, TALK_MESSAGE, &cue) == TEXT_CUE) {
            give_cue(keeper, cue);
            skip = true;
        } else if (const int32_t fallback = value_of(keeper, KEEPER_CUE, 1); fallback != 0) {
            give_cue(keeper, fallback);
        }
        t->work[SHOP_WORK_PICKED_SIGNAL] = t->work[SHOP_WORK_PICKED_QUESTION] = 0;
    } else if (mode == SHOP_MODE_GOODS && has_keeper) {
        read_goods(t);
        update_availability(t);
    } else if (mode == SHOP_MODE_TALK && has_keeper) {
        t->work[SHOP_WORK_TALK_SIGNAL] = 0;
        t->work[SHOP_WORK_TALK_FOLLOW_UP] = has_value(t->ints[SHOP_INT_TEXT], TALK_FOLLOW_UP, 1) ? 1 : 0;
        t->work[SHOP_WORK_TALK_QUESTION] = 0;
        shop_goods_active = 0;
    }

    // Position, floats and ints are the scene's arguments, in this order. Without a keeper the
    // look is all zeros.
    task_set_spawn_pos(look.x, look.y);
    task_push_float(look.u);
    task_push_float(look.v);
    for (int32_t v : {mode, room, keeper, skip ? 1 : 0})
        task_push_int(v);
    if (!task_create(int16_t(t->list + 1), shop_scene_create))
        slot_clear_args();
    // Agrees with what give_cue stored when there is a keeper, and resets the entry to 0 when the
    // visit is inert.
    keeper_cue_entry = t->work[SHOP_WORK_KEEPER];

    t->ints[SHOP_INT_ENDING_FADE] = 0;
    t->floats[SHOP_FLOAT_PANEL] = 0.0f;
    // Forgets an item given before this visit, which offer_given_item would otherwise announce
    // here.
    text_last_item_given = -1;
}

bool shop_update(Task* t)
{
    if (ending())
        panel_leaves(t);
    screen_shake_offset = ShakeOffset{0.0f, 0.0f};
    const FadeState& f = fade_state;
    fade_set_overlay_state(f.overlay_x, f.overlay_y, f.overlay_width, f.overlay_height, 1, 0, 0, 0, 255);
    switch (t->ints[SHOP_INT_MODE]) {
    case SHOP_MODE_GOODS:
        // Only the goods mode is checked for a keeper at this point; update_talk must run without
        // one to carry out the ending.
        if (t->work[SHOP_WORK_KEEPER] != 0)
            update_goods(t);
        break;
    case SHOP_MODE_TALK:
        update_talk(t);
        break;
    case SHOP_MODE_PICKED:
        update_picked(t);
        break;
    case SHOP_MODE_MEMO:
        update_memo(t);
        break;
    default:
        break;
    }
    return true;
}

// Returns true to keep the task and false to end it. An open memo list holds the visit even when
// the visitor is gone, because leaving the list still has to restore the mode.
bool shop_close(Task* t)
{
    const int32_t mode = t->ints[SHOP_INT_MODE];
    if (mode == SHOP_MODE_MEMO || t->work[SHOP_WORK_VISIT] != SHOP_VISIT_GONE)
        return true;
    // The picked mode returns to play even when the ending flag is set.
    if (ending() && mode != SHOP_MODE_PICKED) {
        start_ending();
        return false;
    }
    end_child(t, SHOP_PTR_OVERLAY);
    // Lets lists 0 to 26 run again, which is how play resumes.
    task_request_run_window(PLAY_RUN_FIRST, PLAY_RUN_END);
    return false;
}

void shop_destroy(Task* t)
{
    // The window may hold a pointer to one of this task's signal slots, so it cannot be left to
    // outlive the task.
    if (Task* window = child(t, SHOP_PTR_WINDOW))
        task_kill_with_destroy(window);
    t->ptrs[SHOP_PTR_WINDOW] = nullptr;
    panel_leaves(t);
    flag_words[2] &= ~SHOP_FW2_OPEN;
    flag_words[3] &= ~SHOP_FW3_OPEN;
    flag_words[1] &= ~SHOP_FW1_OPEN;
    hud_panel_task_stop();
}

// Call it only from a mode other than the memo list: a second call would save the list's own cue
// and cursor over those of the shop.
void shop_enter_memo(Task* t, int32_t return_mode)
{
    if (ending())
        return;
    flag_words[2] |= SHOP_FW2_MEMO;
    saved_cue = SavedCue{text_follow_up_value, text_follow_up_pending, keeper_cue_entry};
    panel_leaves(t);
    hud_panel_task_stop();
    t->ints[SHOP_INT_MODE] = SHOP_MODE_MEMO;
    shop_memo_return_mode = return_mode;
    // Has to run before the list uses the slots, as it both saves the shop's values and sets the
    // list's starting ones.
    shop_stash_cursor_state(t);
    flag_words[2] |= SHOP_FW2_HOLD;
}

void shop_restore_keeper_cue()
{
    text_follow_up_value = saved_cue.line;
    text_follow_up_pending = saved_cue.pending;
    keeper_cue_entry = saved_cue.entry;
}

void shop_stash_cursor_state(Task* t)
{
    for (size_t i = 0; i < std::size(STASH_WORDS); i++) {
        cursor_stash.work[i] = t->work[STASH_WORDS[i]];
        // Slots 5 and 6 start at -1 and the others at 0, which gives the memo list a fresh state
        // each time it opens.
        t->work[STASH_WORDS[i]] = STASH_WORDS[i] == 5 || STASH_WORDS[i] == 6 ? -1 : 0;
    }
    cursor_stash.thumb = t->floats[MEMO_FLOAT_THUMB_Y];
    t->floats[MEMO_FLOAT_THUMB_Y] = MEMO_THUMB_TOP;
}

void shop_restore_cursor_state(Task* t)
{
    for (size_t i = 0; i < std::size(STASH_WORDS); i++)
        t->work[STASH_WORDS[i]] = cursor_stash.work[i];
    t->floats[MEMO_FLOAT_THUMB_Y] = cursor_stash.thumb;
}
