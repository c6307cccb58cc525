/*
 * Runs the full-screen reading page: a task that unfolds a script text with an optional picture,
 * types its text over it, and folds it away. talk_create reads the entry and decides whether the
 * player can read it. talk_update then moves the state from opening through showing and shown to
 * closing, with a side branch that records the text into the memo list. talk_hit makes the changes
 * that must wait until after the update, and returns false once the page has closed. talk_draw
 * composes the page in the first opening frame and from then on draws it as one scaled picture.
 * Child tasks sit in the task's pointer slots and report back through its work entries.
 */
#include "events/talk.h"

#include <algorithm>

#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "core/task.h"
#include "world/scriptdata.h"
#include "data/text.h"
#include "data/text_draw.h"
#include "events/msgwin.h"
#include "events/popup.h"
#include "input/bindings.h"
#include "player/inventory.h"
#include "render/fade.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "screens/dialog.h"
#include "screens/memo_list.h"
#include "screens/menu_draw.h"
#include "screens/slide_panel.h"
#include "world/flags.h"
#include "player/progress.h"
#include "world/room.h"
#include "world/slot.h"
#include "render/view.h"
#include "world/world.h"

uint8_t talk_result = 0;

namespace {

constexpr int INPUT_BANK = 0;
constexpr int SOUND_PRIORITY = 15;
constexpr int SOUND_OPENS = 38;
constexpr int SOUND_NOTICE = 39;
constexpr int SOUND_ITEM = 23;
constexpr int SOUND_TYPING = 107;
constexpr int32_t OVERLAY_LIST = 59;
constexpr int32_t OVERLAY_DEPTH = -6;
constexpr int16_t PLAY_RUN_FIRST = 0, PLAY_RUN_END = 26;
constexpr int32_t STEREO_DEPTH = 15;
// The popup's shown counter must be above this, so 61 is the first count at which Cancel closes
// it.
constexpr int32_t POPUP_SHOWN_BEFORE_CANCEL = 60;

// The fold: the frame from 1.15 and the page from 1.05 down to 1.0 in 6
// frames, the dimming and the page's alpha with them.
constexpr float FRAME_FOLDED = 1.15f, FRAME_OPEN = 1.0f, FRAME_STEP = 0.03f;
// The page scale is not clamped when the opening ends: six steps take 1.05 to about 0.99, and
// talk_update keeps that value as the start of the fold back.
constexpr float PAGE_FOLDED = 1.05f, PAGE_STEP = 0.01f;
// Six steps bring the dimming to 30. The alpha reaches 255 after five, and talk_update sets it
// back to 255 on the sixth.
constexpr int32_t DIM_STEP = 5, ALPHA_STEP = 51;

// The page: text 4 lines 117, 120 and 123 give the three colours of the
// engraved script (and line 117's and 120's value 4 their shifts).
constexpr int SYSTEM_TEXT = 4;
constexpr int32_t LINE_SHADOW = 117, LINE_LIGHT = 120, LINE_INK = 123;
constexpr int32_t LINE_KEY_NOTICE_FIRST = 52;  // 52, 53, 54: the first, second and third key
constexpr int32_t LINE_ASK_OVERWRITE = 197, LINE_ASK_ERASE = 198;
constexpr int32_t TEXT_BOX_W = 580, PAGE_BOX_H = 400, WINDOW_BOX_H = 4000;
constexpr float TEXT_X = 30.0f, TEXT_Y = 50.0f, GLYPH_SIZE = 21.0f, PITCH = 30.0f;
constexpr float SECOND_TEXT_GAP = 30.0f;
constexpr float WINDOW_DEPTH = -8.0f;
constexpr int32_t ATLAS_PLAIN = 0, ATLAS_SCRIPT = 1, ATLAS_OLD_SCRIPT = 2;

// The menu sheet's paper (tiled over the screen) and the plate under a picture.
constexpr float PAPER_U = 462.0f, PAPER_V = 138.0f, PAPER_W = 60.0f, PAPER_H = 120.0f;
constexpr float PLATE_U = 56.0f, PLATE_V = 564.0f, PLATE_CELL = 60.0f;
constexpr float SCREEN_W = 640.0f, SCREEN_H = 480.0f;

// The memo list's scroll: 7 rows over 20 entries (item 90) or 10.

constexpr int BLEND_NORMAL = 2;
constexpr int STAGE_ADD = 2;
constexpr int STAGE_SUBTRACT = 4;

// The area a picture's text flows around; one conversation is open at a time.
TextAvoidRect picture_area = {};

bool pressed(int action)
{
    return action_pressed(INPUT_BANK, action) != 0;
}

bool actions_off()
{
    return (flag_words[0] & TALK_FW0_ACTIONS_OFF) != 0;
}

bool reader_equipped()
{
    return menu_item_equipped(TALK_ITEM_READER);
}

bool old_script_known()
{
    return flag_op(0, FLAG_OP_READ, TALK_FLAG_OLD_SCRIPT) != 0;
}

uint16_t value_of(const TextLine* line, int32_t v)
{
    // Starts at 0, so a number that the call leaves unwritten reads as 0.
    uint16_t value = 0;
    scriptdata_get_number(line, v, &value);
    return value;
}

Task* child(const Task* t, int slot)
{
    return static_cast<Task*>(t->ptrs[slot]);
}

void end_child(Task* t, int slot)
{
    // The slot is cleared after the kill, so a second call for the same slot does nothing and no
    // later test follows a dead pointer.
    if (Task* c = child(t, slot))
        task_kill_with_destroy(c);
    t->ptrs[slot] = nullptr;
}

// A picture the tables have: slate picture 1 or 2.
bool has_picture(const Task* t)
{
    // Any other nonzero number still gets its region and position from read_entry, but
    // compose_page draws no picture for it and the text does not flow around one.
    return t->ints[TALK_INT_PICTURE] == 1 || t->ints[TALK_INT_PICTURE] == 2;
}

// ---- the script entry ----

void read_entry(Task* t)
{
    const int32_t id = t->ints[TALK_INT_TEXT];
    const TextLine* numbers = text_get_line(id, 1);
    t->ints[TALK_INT_KIND] = value_of(numbers, 1);
    t->ints[TALK_INT_PICTURE] = value_of(numbers, 2);
    const bool picture = t->ints[TALK_INT_PICTURE] != 0;
    const TextLine* region = text_get_line(id, 2);
    const TextLine* at = text_get_line(id, 3);
    // Fills four consecutive fields from TALK_INT_U on, so their order must match the order of the
    // numbers in the line.
    for (int v = 1; v <= 4; v++)
        t->ints[TALK_INT_U + v - 1] = picture ? value_of(region, v) : 0;
    // The position in the data is relative to (18, 40): an entry with 100 and 60 puts the picture
    // at 118, 100.
    t->ints[TALK_INT_X] = (picture ? value_of(at, 1) : 0) + 18;
    t->ints[TALK_INT_Y] = (picture ? value_of(at, 2) : 0) + 40;
}

void make_readable()
{
    // This bit lets update_shown offer the hint panel, and through it the recording into the memo
    // list.
    flag_words[1] |= TALK_FW1_READABLE;
    talk_result = 1;
}

// A key text read with item 85: the keys seen so far count in flag 741; the
// third sets flag 746, which opens the old script.
void count_key(Task* t)
{
    flag_words[1] |= TALK_FW1_READABLE;
    // Once the old script is known there is nothing left to count, so the text just reports
    // success and no key notice follows.
    if (old_script_known()) {
        talk_result = 1;
        return;
    }
    // A place of 0 means that this text adds no key: nothing is counted or announced, and
    // talk_result stays 0.
    const int32_t place = world_remember_key(t->ints[TALK_INT_TEXT]);
    t->work[TALK_WORK_KEY] = place;
    if (place == 0)
        return;
    // Capped because the flag is written as one byte: 255 + 1 would wrap to 0 and lose the count.
    const int32_t keys = std::min(game_flags[TALK_FLAG_KEYS] + 1, 255);
    flag_op(uint8_t(keys), FLAG_OP_SET, TALK_FLAG_KEYS);
    t->work[TALK_WORK_KEYS_TO_ANNOUNCE] = keys;
    // The third place decides here, not the count, so the notice and the old script flag agree
    // even if flag 741 holds another number.
    if (place == 3) {
        t->work[TALK_WORK_KEYS_TO_ANNOUNCE] = 3;
        flag_op(1, FLAG_OP_SET, TALK_FLAG_OLD_SCRIPT);
    }
}

// ---- the message windows ----

void open_window(Task* t, int slot, float y, int32_t sound, int32_t final_atlas, int32_t lead_atlas, int32_t prompt)
{
    // The integers, floats and pointers are the window's arguments, so the order of the pushes
    // must match what msgwin_talk_create takes.
    for (int32_t v : {TEXT_BOX_W, WINDOW_BOX_H, t->ints[TALK_INT_TEXT], 0, sound, 0, final_atlas, lead_atlas, prompt})
        task_push_int(v);
    for (float v : {TEXT_X, y, WINDOW_DEPTH})
        task_push_float(v);
    // The window gets the address of this task's work entry. update_showing polls that entry to
    // learn that the text is through.
    task_push_ptr(&t->work[TALK_WORK_SIGNAL]);
    task_push_ptr(t->ptrs[TALK_PTR_PICTURE]);
    Task* window = task_create(int16_t(t->list + 1), msgwin_talk_create);
    // Without a task to take them, the pushed arguments are dropped here so that they do not reach
    // the next task created.
    if (!window)
        slot_clear_args();
    // On failure the slot holds null, which update_showing treats like a text without a window, so
    // the page still moves on to the shown state.
    t->ptrs[slot] = window;
}

// ---- the windows that follow the text ----

// The item the text gave, while it is held. A plain text shows item 70's
// window once per field (fields past the bit word never count as noticed).
void offer_given_item(Task* t, bool plain)
{
    const int32_t item = text_last_item_given;
    if (item == -1 || inv_count(item) == 0)
        return;
    // Each field owns one bit: field 3 uses the value 8. Fields from 32 on skip the test, because
    // shifting a 32-bit value that far is undefined.
    if (plain && item == TALK_ITEM_MAP && cur_field < 32) {
        const uint32_t bit = 1u << cur_field;
        if (field_map_bits & bit)
            return;
        field_map_bits |= bit;
    }
    if (plain)
        se_play(SOUND_ITEM, SOUND_PRIORITY);
    task_push_int(item);
    task_push_int(0);
    Task* popup = task_create(t->list, popup_item_received_create);
    if (!popup) {
        slot_clear_args();
        return;
    }
    t->ptrs[TALK_PTR_POPUP] = popup;
    // Keeps update_shown from opening the hint panel. It goes back to 0 when Cancel closes the
    // popup in talk_hit.
    t->work[TALK_WORK_POPUP_OPENED] = 1;
}

// After a key text: which key it was, as lines 52, 53 and 54 of text 4.
void announce_key(Task* t)
{
    const int32_t keys = t->work[TALK_WORK_KEYS_TO_ANNOUNCE];
    task_push_int(keys >= 1 && keys <= 3 ? LINE_KEY_NOTICE_FIRST + keys - 1 : LINE_KEY_NOTICE_FIRST);
    task_push_int(0);
    se_play(SOUND_NOTICE, SOUND_PRIORITY);
    Task* popup = task_create(t->list, popup_text_notice_create);
    if (!popup) {
        slot_clear_args();
        return;
    }
    t->ptrs[TALK_PTR_POPUP] = popup;
    t->work[TALK_WORK_POPUP_OPENED] = 1;
}

void text_has_shown(Task* t)
{
    t->work[TALK_WORK_FRAME_MARK] = 1;
    t->state = TALK_SHOWN;
}

void update_showing(Task* t)
{
    // A plain text has no typing window, since compose_page has already printed it. It therefore
    // counts as shown on the first frame in this state.
    if (!child(t, TALK_PTR_WINDOW)) {
        text_has_shown(t);
        if (!child(t, TALK_PTR_POPUP))
            offer_given_item(t, true);
        return;
    }
    if (t->work[TALK_WORK_SIGNAL] == 0)
        return;
    text_has_shown(t);
    // Coming back from the memo list passes through this state again, so a popup that is still in
    // its slot must not be replaced by a second one.
    if (child(t, TALK_PTR_POPUP))
        return;
    // Only one window follows the text, and a given item goes before the key notice.
    if (text_last_item_given != -1)
        offer_given_item(t, false);
    else if (t->work[TALK_WORK_KEYS_TO_ANNOUNCE] != 0)
        announce_key(t);
}

// ---- the memo list ----

// Records the text into the chosen entry: where it was read (the field's name
// and the screen's), the text, kind 1 so that its picture shows with it.
bool record_text(const Task* t, bool force)
{
    // Returns false when the entry was not written. choose_entry tries without force first, and
    // update_recording calls again with force once the player has agreed to overwrite.
    const uint16_t place = uint16_t(world_script_value(cur_field));
    const uint16_t area_line = uint16_t(world_screen_base_index(cur_field, cur_room, cur_screen) + 3);
    return world_set_marker_entry(memo_list_chosen_entry(t), 1, 0, uint16_t(t->ints[TALK_INT_TEXT]), place, place,
                                  area_line, force);
}

void start_recording(Task* t)
{
    t->floats[MEMO_FLOAT_THUMB_Y] = MEMO_THUMB_TOP;
    t->state = TALK_RECORDING;
    // The memo list keeps its cursor and scroll state in this same task, so its work entries are
    // cleared before each visit.
    for (int i = MEMO_WORK_FIRST_ROW; i <= MEMO_WORK_GLOW_FRAME; i++)
        t->work[i] = 0;
    t->floats[13] = 0.0f;
    // The panel is told to leave and not killed, so it can slide out by itself. The slot must not
    // be null here, which update_shown has checked before the call.
    child(t, TALK_PTR_PANEL)->state = SLIDE_PANEL_LEAVING;
    flag_words[2] |= TALK_FW2_HOLD;
    // The windows have to end now, because talk_open_message clears both slots without ending what
    // is in them.
    end_child(t, TALK_PTR_WINDOW);
    end_child(t, TALK_PTR_WINDOW2);
}

void leave_recording(Task* t)
{
    talk_open_message(t);
    t->work[TALK_WORK_FRAME_MARK] = 0;
    // Only a step on the way: talk_hit turns it into the showing state, and until then talk_draw
    // still draws the memo list.
    t->state = TALK_RETURNING;
    flag_words[2] &= ~TALK_FW2_HOLD;
    // The panel comes back in, unless it has slid out and ended already.
    if (Task* panel = child(t, TALK_PTR_PANEL))
        panel->state = SLIDE_PANEL_SLIDING_IN;
}

void choose_entry(Task* t)
{
    memo_list_choose(t);

    if (pressed(ACTION_CONFIRM)) {
        if (t->work[MEMO_WORK_OPTION] == 1) {
            // A free entry has nothing to erase, so Confirm is ignored and no question opens.
            if (marker_records[memo_list_chosen_entry(t)].id == MARKER_FREE)
                return;
            // The waiting value first: a dialog that cannot open answers at once.
            t->work[TALK_WORK_ERASE_ANSWER] = -1;
            t->work[TALK_WORK_RECORDING] = TALK_RECORDING_ERASE;
            menu_confirm_open(t, 0, LINE_ASK_ERASE, TALK_WORK_ERASE_ANSWER);
        } else if (!record_text(t, false)) {
            // The write was refused without force, so the player is asked, and update_recording
            // does the forced write after the answer.
            t->work[TALK_WORK_RECORDING] = TALK_RECORDING_OVERWRITE;
            menu_confirm_open(t, 0, LINE_ASK_OVERWRITE, TALK_WORK_OVERWRITE_ANSWER);
        }
    } else if (pressed(ACTION_ITEM) || pressed(ACTION_CANCEL)) {
        leave_recording(t);
    }
}

void update_recording(Task* t)
{
    // While a question is open choose_entry does not run, so the cursor cannot move and the chosen
    // entry is still the one that was asked about.
    switch (t->work[TALK_WORK_RECORDING]) {
    case TALK_RECORDING_CHOOSING:
        choose_entry(t);
        break;
    case TALK_RECORDING_OVERWRITE: {
        const int32_t answer = t->work[TALK_WORK_OVERWRITE_ANSWER];
        // -1 means the dialog is still waiting. 1 carries out the overwrite, and any other answer
        // leaves the entry as it was.
        if (answer == -1)
            break;
        if (answer == 1)
            record_text(t, true);
        t->work[TALK_WORK_OVERWRITE_ANSWER] = -1;
        t->work[TALK_WORK_RECORDING] = TALK_RECORDING_CHOOSING;
        break;
    }
    case TALK_RECORDING_ERASE: {
        const int32_t answer = t->work[TALK_WORK_ERASE_ANSWER];
        if (answer == -1)
            break;
        // Only the id changes: an entry counts as free by its id alone, and its other fields keep
        // their old values.
        if (answer == 1)
            marker_records[memo_list_chosen_entry(t)].id = MARKER_FREE;
        t->work[TALK_WORK_OVERWRITE_ANSWER] = -1;
        t->work[TALK_WORK_RECORDING] = TALK_RECORDING_CHOOSING;
        break;
    }
    default:
        break;
    }
}

void update_shown(Task* t)
{
    // This only asks for the close. talk_hit ends the windows and starts the fold, and it waits if
    // actions are off by then.
    if (!actions_off() && (pressed(ACTION_CONFIRM) || pressed(ACTION_CANCEL))) {
        t->state = TALK_CLOSE_ASKED;
    } else if (child(t, TALK_PTR_PANEL)) {
        // The item button works only while the hint panel is there, so a text that cannot be read
        // cannot be recorded.
        if (pressed(ACTION_ITEM))
            start_recording(t);
    } else if (t->work[TALK_WORK_POPUP_OPENED] != 1 && menu_item_equipped(TALK_ITEM_MEMO) &&
               (flag_words[1] & TALK_FW1_READABLE)) {
        // The hint panel, unless an item or notice window opened in this
        // conversation. The slot starts at -1, so "none opened" is anything but 1;
        // the panel clears its slot when it ends.
        task_push_int(2);
        task_push_int(0);
        task_push_ptr(t);
        task_push_int(TALK_PTR_PANEL);
        Task* panel = task_create(t->list, menu_slide_panel_create);
        if (!panel)
            slot_clear_args();
        t->ptrs[TALK_PTR_PANEL] = panel;
    }
}

// ---- the page ----

void set_colour(uint8_t red, uint8_t green, uint8_t blue)
{
    text_colour[0] = red;
    text_colour[1] = green;
    text_colour[2] = blue;
    text_colour[3] = 255;
}

// The plate under a picture: whole cells of the menu sheet, then the cut ones
// at the right and bottom edges. Cells off the screen are left out.
void draw_picture_plate(const TextAvoidRect& a, float z)
{
    // The plate is cut at the screen's edge: a picture at x 600 that is 100 wide gets a plate 40
    // wide. One that starts beyond the edge gets 0 and is not drawn.
    const float w = std::min(a.width, std::max(SCREEN_W - a.x, 0.0f));
    const float h = std::min(a.height, std::max(SCREEN_H - a.y, 0.0f));
    // Rounds up to whole cells: a width of 130 gives (130 + 59) / 60, so 3 cells of 60, 60 and 10.
    const int32_t across = int32_t((w + PLATE_CELL - 1.0f) / PLATE_CELL);
    const int32_t down = int32_t((h + PLATE_CELL - 1.0f) / PLATE_CELL);
    if (across <= 0 || down <= 0)
        return;
    SpriteRecord plate;
    sprite_init_on_system_texture4(&plate);
    sprite_bind_texture(&plate);
    // The count must match the quads sent before gx_end. It does because each cell passes the test
    // below in exactly one of the two passes.
    gx_begin(GX_QUADS, uint32_t(4 * across * down));
    for (const bool whole : {true, false})
        for (int32_t row = 0; row < down; row++)
            for (int32_t col = 0; col < across; col++) {
                const float cw = std::min(PLATE_CELL, w - PLATE_CELL * float(col));
                const float ch = std::min(PLATE_CELL, h - PLATE_CELL * float(row));
                if ((cw == PLATE_CELL && ch == PLATE_CELL) != whole)
                    continue;
                sprite_set_uv_rect(&plate, PLATE_U, PLATE_V, cw, ch);
                sprite_emit_quad(&plate, a.x + PLATE_CELL * float(col), a.y + PLATE_CELL * float(row), z, 255, 0);
            }
    gx_end();
}

// The engraved script: a shadow up and to the left, a light down and to the
// right, the ink on top, in the script's atlas. One command mark for all.
void draw_engraved(Task* t, const TextLine* text, int32_t* mark, float y, int32_t atlas, float z)
{
    // Null when the page has no picture, as only compose_page fills this slot.
    const auto* wrap = static_cast<const TextAvoidRect*>(t->ptrs[TALK_PTR_PICTURE]);
    const struct {
        int32_t line;
        float sign;
    } passes[3] = {{LINE_SHADOW, -1.0f}, {LINE_LIGHT, 1.0f}, {LINE_INK, 0.0f}};
    for (const auto& p : passes) {
        const TextLine* colour = text_get_line(SYSTEM_TEXT, p.line);
        set_colour(uint8_t(value_of(colour, 1)), uint8_t(value_of(colour, 2)), uint8_t(value_of(colour, 3)));
        // The same shift goes on both axes. With a shift value of 2 and y at 50, the shadow starts
        // at (28, 48), the light at (32, 52) and the ink at (30, 50).
        const float shift = p.sign * float(value_of(colour, 4));
        text_draw_with_layout(text, mark, TEXT_BOX_W, PAGE_BOX_H, TEXT_X + shift, y + shift, z, GLYPH_SIZE, PITCH,
                              0.0f, 0.0f, 1, atlas, wrap, 0.0f, 0.0f);
    }
}

// The first opening frame: the page drawn once into the game target and
// captured, so that it can unfold as one picture.
void compose_page(Task* t, float z)
{
    SpriteRecord paper;
    sprite_init_on_system_texture4(&paper);
    sprite_bind_texture(&paper);
    gx_set_blend_preset(BLEND_NORMAL);
    sprite_set_uv_rect(&paper, PAPER_U, PAPER_V, PAPER_W, PAPER_H);
    // 11 columns of 60 and 4 rows of 120 cover 660 by 480. The loops below must send exactly this
    // many quads.
    gx_begin(GX_QUADS, 4 * 11 * 4);
    for (float y = 0.0f; y <= 360.0f; y += PAPER_H)
        for (float x = 0.0f; x <= 600.0f; x += PAPER_W)
            sprite_emit_quad(&paper, x, y, z, 255, 0);
    gx_end();

    if (has_picture(t)) {
        // The order is width, height, x, y. The rectangle lives outside this function because the
        // typing windows keep using its address after the page is composed.
        picture_area = TextAvoidRect{float(t->ints[TALK_INT_W]), float(t->ints[TALK_INT_H]),
                                     float(t->ints[TALK_INT_X]), float(t->ints[TALK_INT_Y])};
        t->ptrs[TALK_PTR_PICTURE] = &picture_area;
        draw_picture_plate(picture_area, z);
        // Pictures are numbered from 1 and slates from 0. The region is drawn twice, the second
        // time 2 pixels down and to the right in another tint.
        const int32_t slate = t->ints[TALK_INT_PICTURE] - 1;
        const float u = float(t->ints[TALK_INT_U]), v = float(t->ints[TALK_INT_V]);
        const TextAvoidRect& a = picture_area;
        world_draw_tinted_region(slate, u, v, a.width, a.height, a.x, a.y, z, 0, 0, 39);
        world_draw_tinted_region(slate, u, v, a.width, a.height, a.x + 2.0f, a.y + 2.0f, z, 0, 20, 48);
    }

    const TextLine* text = text_get_line(t->ints[TALK_INT_TEXT], 0);
    int32_t mark = 0;
    const int32_t kind = t->ints[TALK_INT_KIND];
    gx_set_texture_stage_preset(STAGE_SUBTRACT);
    if (kind >= TALK_KIND_SCRIPT && kind <= TALK_KIND_KEY) {
        text_ready = 0;
        // For the two script kinds the kind number is used directly as the atlas number, so both
        // numberings must stay in step. A key text shows its first layer in the script atlas.
        draw_engraved(t, text, &mark, TEXT_Y, kind == TALK_KIND_KEY ? ATLAS_SCRIPT : kind, z);
        if (kind == TALK_KIND_KEY) {
            // The second layer starts 30 below where the first one left the pen: a pen at 200
            // gives 230. talk_open_message reads this value, so the page must be composed before
            // the windows open.
            t->floats[TALK_FLOAT_SECOND_Y] = text_pen_y + SECOND_TEXT_GAP;
            draw_engraved(t, text, &mark, t->floats[TALK_FLOAT_SECOND_Y], ATLAS_OLD_SCRIPT, z);
        }
        text_ready = 1;
    } else {
        // Printed at once, in plain ink; its commands act here.
        set_colour(0, 0, 0);
        text_draw_with_layout(text, &mark, TEXT_BOX_W, PAGE_BOX_H, TEXT_X, TEXT_Y, z, GLYPH_SIZE, PITCH, 0.0f, 0.0f,
                              1, ATLAS_PLAIN, static_cast<const TextAvoidRect*>(t->ptrs[TALK_PTR_PICTURE]), 0.0f,
                              0.0f);
    }
    gx_set_texture_stage_preset(STAGE_ADD);

    GpuTexture* page = capture_textures[0];
    // Copied only after the paper, picture and text are all drawn. From here on the task's sprite
    // shows this capture instead of the system texture.
    gx_copy_screen_to_texture(page, SCREEN_W, SCREEN_H);
    gx_read_target_pixels(page, &capture_pixel_buffers[0]);
    sprite_init_on_screen_texture0(&t->sprite);
    t->sprite.width = SCREEN_W;
    t->sprite.height = SCREEN_H;
}

uint8_t byte_of(int32_t v)
{
    // A plain cast would wrap: 306 would come out as 50 and a negative value as a bright one.
    return uint8_t(std::clamp(v, 0, 255));
}

}  // namespace

void talk_reset()
{
    talk_result = 0;
    picture_area = {};
}

void talk_create(Task* t)
{
    flag_words[2] |= TALK_FW2_OPEN;
    // Cleared before the entry is read, so that a text the player cannot read does not inherit the
    // bit from the previous one.
    flag_words[1] &= ~TALK_FW1_READABLE;
    talk_result = 0;
    sprite_init_on_system_texture4(&t->sprite);
    t->floats[TALK_FLOAT_FRAME_SCALE] = FRAME_FOLDED;
    t->floats[TALK_FLOAT_PAGE_SCALE] = PAGE_FOLDED;
    t->floats[TALK_FLOAT_SECOND_Y] = t->floats[TALK_FLOAT_PAGE_SCALE_OPEN] = t->floats[13] = 0.0f;
    // -1 marks that no answer has come and no popup has opened yet, as 0 and 1 have meanings of
    // their own here.
    for (int i : {TALK_WORK_OVERWRITE_ANSWER, TALK_WORK_RECORDING, TALK_WORK_POPUP_OPENED})
        t->work[i] = -1;
    for (int i : {0, 1, 2, 3, 4, 7, 8, 10, 30})
        t->work[i] = 0;
    t->depth = TALK_DEPTH;
    t->update_fn = talk_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = talk_draw;
    t->after_hit_fn = talk_hit;
    t->destroy_fn = talk_destroy;

    task_push_int(OVERLAY_DEPTH);
    Task* overlay = task_create(OVERLAY_LIST, fade_overlay_create);
    if (!overlay)
        slot_clear_args();
    t->ptrs[TALK_PTR_OVERLAY] = overlay;
    // Covers every slot from the window to the picture, so the overlay's slot must stay outside
    // that range.
    for (int slot = TALK_PTR_WINDOW; slot <= TALK_PTR_PICTURE; slot++)
        t->ptrs[slot] = nullptr;
    flag_words[1] |= TALK_FW1_OPEN;

    read_entry(t);
    // A plain text is always readable and a script needs the reader equipped. The old script needs
    // the reader and its flag, and a key text needs the reader and also counts towards that flag.
    switch (t->ints[TALK_INT_KIND]) {
    case TALK_KIND_PLAIN:
        make_readable();
        break;
    case TALK_KIND_SCRIPT:
        if (reader_equipped())
            make_readable();
        break;
    case TALK_KIND_OLD_SCRIPT:
        if (old_script_known() && reader_equipped())
            make_readable();
        break;
    case TALK_KIND_KEY:
        if (reader_equipped())
            count_key(t);
        break;
    default:
        break;
    }
    // Without this, an item given by an earlier text would be offered again after this one.
    text_last_item_given = -1;
    // The page and every typing layer walk the text: what it gives, it gives once.
    text_command_gate = TextCommandGate{text_get_line(t->ints[TALK_INT_TEXT], 0)->first, 0};
}

void talk_open_message(Task* t)
{
    // The slots are overwritten, not ended. Callers must make sure that no window is still open,
    // as start_recording does.
    t->ptrs[TALK_PTR_WINDOW] = nullptr;
    t->ptrs[TALK_PTR_WINDOW2] = nullptr;
    switch (t->ints[TALK_INT_KIND]) {
    case TALK_KIND_SCRIPT:
        // The last atlas is the plain one only if the player can read the script. Otherwise the
        // typing starts and ends in the script's own letters.
        open_window(t, TALK_PTR_WINDOW, TEXT_Y, SOUND_TYPING, reader_equipped() ? ATLAS_PLAIN : ATLAS_SCRIPT,
                    ATLAS_SCRIPT, 1);
        break;
    case TALK_KIND_OLD_SCRIPT:
        open_window(t, TALK_PTR_WINDOW, TEXT_Y, SOUND_TYPING,
                    reader_equipped() && old_script_known() ? ATLAS_PLAIN : ATLAS_OLD_SCRIPT, ATLAS_OLD_SCRIPT, 1);
        break;
    case TALK_KIND_KEY: {
        const bool reader = reader_equipped();
        open_window(t, TALK_PTR_WINDOW, TEXT_Y, SOUND_TYPING, reader ? ATLAS_PLAIN : ATLAS_SCRIPT, ATLAS_SCRIPT, 0);
        const int32_t second = reader && old_script_known() ? ATLAS_PLAIN : ATLAS_OLD_SCRIPT;
        // Both layers type at once and share one signal entry. Only the first is given the typing
        // sound and only the second the prompt, so neither is doubled.
        open_window(t, TALK_PTR_WINDOW2, t->floats[TALK_FLOAT_SECOND_Y], -1, second, ATLAS_OLD_SCRIPT, 1);
        break;
    }
    default:
        break;  // printed at once
    }
}

bool talk_update(Task* t)
{
    screen_shake_offset = ShakeOffset{0.0f, 0.0f};
    const FadeState& f = fade_state;
    fade_set_overlay_state(f.overlay_x, f.overlay_y, f.overlay_width, f.overlay_height, 1, 0, 0, 0, 255);
    switch (t->state) {
    case TALK_OPENING:
        t->work[TALK_WORK_FRAMES]++;
        t->work[TALK_WORK_DIM] += DIM_STEP;
        t->work[TALK_WORK_PAGE_ALPHA] += ALPHA_STEP;
        t->floats[TALK_FLOAT_FRAME_SCALE] -= FRAME_STEP;
        t->floats[TALK_FLOAT_PAGE_SCALE] -= PAGE_STEP;
        t->floats[13] = 0.0f;
        if (t->work[TALK_WORK_FRAMES] == 1)
            flag_words[0] &= ~TALK_FW0_ACTIONS_OFF;
        // In single precision this is the sixth frame.
        if (t->floats[TALK_FLOAT_FRAME_SCALE] <= FRAME_OPEN) {
            t->floats[TALK_FLOAT_FRAME_SCALE] = FRAME_OPEN;
            t->work[TALK_WORK_PAGE_ALPHA] = 255;
            // talk_hit puts this scale back before the fold, so the closing starts from the size
            // at which the opening ended.
            t->floats[TALK_FLOAT_PAGE_SCALE_OPEN] = t->floats[TALK_FLOAT_PAGE_SCALE];
            t->state = TALK_SHOWING;
            // Opens the windows only now, five frames after the page was composed, so the second
            // layer's height is already known.
            talk_open_message(t);
            se_play(SOUND_OPENS, SOUND_PRIORITY);
        }
        break;
    case TALK_SHOWING:
        update_showing(t);
        break;
    case TALK_SHOWN:
        update_shown(t);
        break;
    case TALK_CLOSING:
        t->work[TALK_WORK_FRAMES]++;
        t->work[TALK_WORK_DIM] -= DIM_STEP;
        t->work[TALK_WORK_PAGE_ALPHA] -= ALPHA_STEP;
        t->floats[TALK_FLOAT_FRAME_SCALE] += FRAME_STEP;
        t->floats[TALK_FLOAT_PAGE_SCALE] += PAGE_STEP;
        // The end values are set exactly, so rounding in the float steps leaves no trace of
        // dimming or page.
        if (t->floats[TALK_FLOAT_FRAME_SCALE] >= FRAME_FOLDED) {
            t->floats[TALK_FLOAT_FRAME_SCALE] = FRAME_FOLDED;
            t->floats[TALK_FLOAT_PAGE_SCALE] = PAGE_FOLDED;
            t->work[TALK_WORK_DIM] = t->work[TALK_WORK_PAGE_ALPHA] = 0;
            t->state = TALK_CLOSED;
        }
        break;
    case TALK_RECORDING:
        update_recording(t);
        break;
    default:
        break;  // the after-hit acts
    }
    return true;
}

bool talk_hit(Task* t)
{
    switch (t->state) {
    case TALK_RETURNING:
        t->state = TALK_SHOWING;
        return true;
    case TALK_CLOSE_ASKED:
        // While actions are off the request stays pending and is tried again on the next call.
        if (!actions_off()) {
            end_child(t, TALK_PTR_WINDOW);
            end_child(t, TALK_PTR_WINDOW2);
            t->floats[TALK_FLOAT_PAGE_SCALE] = t->floats[TALK_FLOAT_PAGE_SCALE_OPEN];
            t->state = TALK_CLOSING;
        }
        return true;
    case TALK_OPENING:
    case TALK_SHOWING:
    case TALK_SHOWN: {
        // A popup cannot be cancelled while either layer is still typing, so the press does not
        // act on both.
        for (int slot : {TALK_PTR_WINDOW, TALK_PTR_WINDOW2})
            if (const Task* w = child(t, slot); w && w->work[MSGWIN_WORK_FINAL_LIMIT] != 0)
                return true;  // still typing
        Task* popup = child(t, TALK_PTR_POPUP);
        if (!actions_off() && pressed(ACTION_CANCEL) && popup && popup->state == POPUP_SHOWN &&
            popup->work[POPUP_WORK_SHOWN] > POPUP_SHOWN_BEFORE_CANCEL) {
            popup->state = POPUP_CLOSING;
            // With the mark back at 0, the hint panel may open once the popup is gone, if the text
            // is readable and the memo item is equipped.
            t->work[TALK_WORK_POPUP_OPENED] = 0;
        }
        return true;
    }
    case TALK_CLOSED:
        // The last step, once the fold has finished: it ends the talk flag and asks for the play
        // lists to run again before returning false.
        flag_words[0] &= ~TALK_FW0_TALK;
        task_request_run_window(PLAY_RUN_FIRST, PLAY_RUN_END);
        return false;
    default:
        return true;
    }
}

void talk_destroy(Task* t)
{
    // Ends whatever children are left in any state, so the page can also be destroyed in the
    // middle of a text.
    for (int slot : {TALK_PTR_OVERLAY, TALK_PTR_PANEL, TALK_PTR_POPUP, TALK_PTR_WINDOW2, TALK_PTR_WINDOW})
        end_child(t, slot);
    flag_words[1] &= ~TALK_FW1_OPEN;
    flag_words[2] &= ~TALK_FW2_OPEN;
    text_command_gate = TextCommandGate{};
}

void talk_draw(Task* t)
{
    const float z = float(object_depth_base + STEREO_DEPTH);
    // The comparison relies on the order of the states: opening to closed come first, and the
    // three states tested by name have higher numbers.
    if (t->state <= TALK_CLOSED || t->state == TALK_CLOSE_ASKED) {
        // talk_update raises the counter to 1 before this draw, so the page is composed exactly
        // once. Later frames reuse the capture.
        if (t->state == TALK_OPENING && t->work[TALK_WORK_FRAMES] == 1)
            compose_page(t, z);
        menu_draw_backdrop(0.0f, 0.0f, z, SCREEN_W, SCREEN_H, 1.0f, byte_of(t->work[TALK_WORK_DIM]));
        gx_set_blend_preset(BLEND_NORMAL);
        // Scales about the screen's centre, (320, 240): at 1.05 the page's left edge lies at 320 -
        // 336 = -16.
        math_set_rotation_scale_about(0.0f, t->floats[TALK_FLOAT_PAGE_SCALE], SCREEN_W / 2.0f, SCREEN_H / 2.0f);
        sprite_bind_texture(&t->sprite);
        gx_begin(GX_QUADS, 4);
        sprite_emit_quad_transformed(&t->sprite, 0.0f, 0.0f, z, byte_of(t->work[TALK_WORK_PAGE_ALPHA]), 0);
        gx_end();
    } else if (t->state == TALK_RECORDING || t->state == TALK_RETURNING) {
        menu_draw_entry_list(t, MEMO_LIST_RECORDING);
        menu_draw_status_header();
    }
    // Drawn last in every state, so the frame lies over the page as well as over the memo list.
    menu_draw_window_frame(t->floats[TALK_FLOAT_FRAME_SCALE], t->work[TALK_WORK_FRAME_MARK]);
}
