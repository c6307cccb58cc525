/*
 * Shows the fifteen save slots in pages and saves to, or loads from, the one chosen. One task
 * carries the screen: its update callback moves the highlight and flips yes and no, while its
 * after-hit callback steps the state machine that unfolds the window, asks, saves and folds it
 * again. The input work word links the two and also tells the drawing whether a panel is open. For
 * a load, both callbacks are swapped until the confirmation is answered. Slot contents come from a
 * cache checked against the file times; reading them shares save_read_buffer and file_result with
 * the save code.
 */
#include "save/save_screen.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "audio/se.h"
#include "core/drawq.h"
#include "core/system.h"
#include "world/objects.h"
#include "core/task.h"
#include "save/save.h"
#include "world/scriptdata.h"
#include "data/text.h"
#include "data/text_draw.h"
#include "data/userfiles.h"
#include "input/bindings.h"
#include "input/keyboard.h"
#include "platform/files.h"
#include "player/player.h"
#include "render/fade.h"
#include "render/frame_window.h"
#include "render/sprite.h"
#include "screens/dialog.h"
#include "screens/msgbox.h"
#include "screens/title.h"
#include "world/flags.h"
#include "world/world.h"

// The slot the highlight starts on when the screen next opens; set once a save has succeeded, -1
// until then.
int16_t save_cursor_slot = -1;

namespace {

// Degrees a frame. The window's angle has to pass 90, so height and width each take 7 frames to
// open (105 is held to 90) and 6 to fold.
constexpr float ANGLE_STEP = 15.0f;
constexpr float WINDOW_SIZE = 420.0f;
constexpr float PI = 3.14159265f;
// The item sheet ("00item.png"): its field pictures are the warp ring's, and the
// empty-slot picture lies beside the ring's cursor frame.
constexpr int ITEM_SHEET = 3;
constexpr int32_t CONFIRM_TEXT = 196;
constexpr int32_t WRITE_FAILED_BOX = 13;
constexpr int SOUND_OPEN = 144, SOUND_CLOSE = 145, SOUND_DONE = 146, SOUND_COLUMN = 18, SOUND_PAGE = 58;
constexpr int SOUND_QUESTION = 120, SOUND_QUESTION_CANCEL = 121;
constexpr uint16_t FLAG_GAME_LOADED = 842;
constexpr int32_t MENU_TEXT = 4;
// Lines of MENU_TEXT. The first three lend just their first glyph code, the others are drawn
// whole.
enum : int32_t {
    LINE_PAGE_SLASH = 282,
    LINE_TIME_SEPARATOR = 38,
    LINE_EMPTY_DIGIT = 126,
    LINE_QUESTION = 47,
    LINE_YES = 48,
    LINE_NO = 49,
    LINE_SAVED = 199,
};

// What the screen shows of a slot file, read again only when the file changes.
struct SlotSummary {
    // False until the slot is first looked at. The field, room and play time are worth showing
    // just where used is true; a missing, short or damaged file leaves it false.
    bool known;
    bool present;
    bool used;
    FileTime time;
    uint8_t field, room;
    uint32_t play_time;
};
SlotSummary summaries[SAVE_SLOT_COUNT];
// An empty path means not resolved yet, and is looked up again at the next call.
std::string slot_paths[SAVE_SLOT_COUNT];

// The window's rectangle in four floats: left, top, width, height.
float& rect(Task* t, int i)
{
    return t->floats[SAVE_SCREEN_FLOAT_RECT + i];
}

int32_t& screen_state(Task* t)
{
    return t->ints[SAVE_SCREEN_INT_STATE];
}

// The column is the place within a page, though entries are drawn downwards, 80 pixels apart. Page
// 1, column 2 is slot SAVE_SCREEN_COLUMNS + 2.
int32_t slot_of(const Task* t)
{
    return t->work[SAVE_SCREEN_WORK_PAGE] * SAVE_SCREEN_COLUMNS + t->work[SAVE_SCREEN_WORK_COLUMN];
}

float sin_deg(float angle)
{
    return std::sin(angle * PI / 180.0f);
}

void play(int id)
{
    se_play(id, 15);
}

// Asks for the file's time at each call, but reads the file just when it appeared, vanished or
// changed its time. Such a read replaces save_read_buffer and file_result, so a caller that needs
// either must use it before calling. A later call for the same slot may change what the returned
// reference shows.
const SlotSummary& slot_summary(int32_t slot)
{
    SlotSummary& s = summaries[slot];
    std::string& path = slot_paths[slot];
    if (path.empty()) {
        char name[SAVE_SLOT_NAME_SIZE];
        save_slot_name(name, slot);
        file_user_path(path, std::string("save/") + name);
    }
    FileTime t{};
    const bool present = files_time(path.c_str(), t);
    if (s.known && s.present == present && (!present || files_time_compare(s.time, t) == 0))
        return s;
    // Stored before the read, so a file that cannot be read is remembered with its time and not
    // tried again on the next frame.
    s = SlotSummary{true, present, false, t, 0, 0, 0};
    if (!present)
        return s;
    char name[SAVE_SLOT_NAME_SIZE];
    save_slot_name(name, slot);
    save_read_slot(slot);
    const std::string shown = "save/" + std::string(name);
    if (file_result != FILE_RESULT_DONE || !save_read_buffer) {
        // A slot that cannot be read shows as empty, and is named once per change.
        std::fprintf(stderr, "%s: %s, shown as empty\n", shown.c_str(),
                     file_result == FILE_RESULT_NOT_OPENED ? "cannot be opened" : "shorter than a save");
        return s;
    }
    // A damaged image counts as unused: it cannot be chosen for loading, and saving over it asks
    // no question.
    s.used = save_image_check(save_read_buffer, shown.c_str()) == SAVE_IMAGE_VALID;
    s.field = save_read_buffer[SAVE_FIELD];
    s.room = save_read_buffer[SAVE_ROOM];
    // Milliseconds, high byte first: 00 36 EE 80 is 3600000, one hour.
    s.play_time = uint32_t(save_read_buffer[SAVE_PLAY_TIME]) << 24 | uint32_t(save_read_buffer[SAVE_PLAY_TIME + 1]) << 16 |
                  uint32_t(save_read_buffer[SAVE_PLAY_TIME + 2]) << 8 | save_read_buffer[SAVE_PLAY_TIME + 3];
    return s;
}

uint16_t first_code(int32_t text, int32_t line)
{
    // A missing or empty line gives code 0.
    const TextLine* l = text_get_line(text, line);
    return l && l->first && l->code_count > 0 ? l->first[0] : 0;
}

// One step of the window's opening (step > 0) or closing along its width or its
// height; true once the angle passed 90 or reached 0.
bool step_window(Task* t, int angle_slot, float step)
{
    float& angle = t->floats[angle_slot];
    angle += step;
    const bool done = step > 0 ? angle > 90.0f : angle <= 0.0f;
    if (done)
        angle = step > 0 ? 90.0f : 0.0f;
    // The sine makes the window open fast and settle slowly: 30 degrees already give 210 of the
    // 420 pixels.
    const float size = sin_deg(angle) * WINDOW_SIZE;
    if (angle_slot == SAVE_SCREEN_FLOAT_HEIGHT_ANGLE) {
        // The window is centred on 320, 220, but its top stops at 30, since full height would put
        // it at 220 - 210 = 10. The left edge ends at 320 - 210 = 110, clear of its own limit of
        // 40.
        rect(t, 3) = size;
        rect(t, 1) = std::fmax(220.0f - size / 2.0f, 30.0f);
    } else {
        rect(t, 2) = size;
    }
    rect(t, 0) = std::fmax(320.0f - rect(t, 2) / 2.0f, 40.0f);
    return done;
}

void start_save(Task* t)
{
    Task* player = player_task && player_task->active ? player_task : nullptr;
    const float old_x = player ? player->x : 0.0f;
    // save_write_slot builds the image before it returns, so the player has to stand at the save
    // point's x just for that call and is put back at once.
    if (player)
        player->x = t->floats[SAVE_SCREEN_FLOAT_X];
    save_write_slot(slot_of(t));
    if (player)
        player->x = old_x;
    screen_state(t) = SAVE_SCREEN_SAVING;
    // 100 stops the highlight and the choice, yet lies within the 1 to 100 for which draw_panels
    // draws the panel, here for the saved note.
    t->work[SAVE_SCREEN_WORK_INPUT] = 100;
    t->floats[SAVE_SCREEN_FLOAT_QUESTION_ANGLE] = 0.0f;
    t->work[SAVE_SCREEN_WORK_CHOICE] = 0;
    t->work[SAVE_SCREEN_WORK_NOTE_STARTED] = 0;
}

bool pressed(int action)
{
    return action_pressed(0, action) != 0;
}

// Takes the cancel press; true tells the caller to leave the rest of this frame's input alone.
bool closing(Task* t)
{
    if (!pressed(ACTION_CANCEL))
        return false;
    screen_state(t) = SAVE_SCREEN_CLOSING_WIDTH;
    play(SOUND_CLOSE);
    return true;
}

bool selection_state(int32_t s)
{
    return s == SAVE_SCREEN_LOAD_SELECT || s == SAVE_SCREEN_SAVE_SELECT;
}

void draw_glyphs(const uint16_t* codes, int32_t count, float x, float y, float z)
{
    text_draw_glyph_run(codes, count, x, y, z, 21.0f);
}

void draw_line(int32_t text, int32_t line, float x, float y, float z, float size)
{
    int32_t progress = 0;
    text_draw_in_width(text_get_line(text, line), &progress, 640, x, y, z, size, 30.0f);
}

void draw_centred_line(int32_t line, float z)
{
    // The line is centred on x 310: one 200 wide starts at 210.
    const float width = text_measure_text_line(MENU_TEXT, line, 21.0f);
    text_set_colour(0, 0, 0, 0);
    draw_line(MENU_TEXT, line, 310.0f - width / 2.0f, 200.0f, z, 21.0f);
}

void draw_entry(Task* t, int i, float z)
{
    const int32_t slot = t->work[SAVE_SCREEN_WORK_PAGE] * SAVE_SCREEN_COLUMNS + i;
    const SlotSummary& s = slot_summary(slot);
    const float y = 52.0f + 80.0f * float(i);
    // Play time: hours, minutes, seconds of two digits each.
    uint16_t codes[8];
    const uint16_t separator = first_code(MENU_TEXT, LINE_TIME_SEPARATOR);
    // 4503000 ms gives 1, 15 and 3, shown as 01, 15 and 03. Hours wrap at 100, so 123 hours show
    // as 23.
    const uint32_t parts[3] = {s.play_time / 3600000u, s.play_time / 60000u % 60u, s.play_time / 1000u % 60u};
    const uint16_t blank = first_code(MENU_TEXT, LINE_EMPTY_DIGIT);
    for (int k = 0; k < 3; k++) {
        codes[3 * k] = s.used ? world_script_shorts[parts[k] / 10 % 10] : blank;
        codes[3 * k + 1] = s.used ? world_script_shorts[parts[k] % 10] : blank;
        // The separators go in for an empty slot too, between its blank digits.
        if (k < 2)
            codes[3 * k + 2] = separator;
    }
    draw_glyphs(codes, 8, 392.0f, y + 53.0f, z);
    text_draw_font02_rect(507.0f, 224.0f, 69.0f, 13.0f, 316.0f, y + 59.0f, z, 255);
    if (!s.used) {
        text_draw_font02_rect(0.0f, 152.0f, 86.0f, 20.0f, 242.0f, y + 1.0f, z, 255);
        return;
    }
    text_draw_file_time(&s.time, 387.0f, 55.0f + 80.0f * float(i), z);
    uint16_t name_text = 0;
    scriptdata_get_number(text_get_line(SCRIPT_TEXT_SWITCHES, s.field), 1, &name_text);
    text_set_colour(0, 0, 0, 0);
    draw_line(name_text, 2, 242.0f, y + 32.0f, z, 16.0f);
    // Title cells are 160 x 40, six to a row, and follow the field numbers up to 15. Field 16
    // shares cell 15, field 17 takes 16, and field 18, which would come to 17, takes cell 9. Field
    // 8 is read from x 320, y 40.
    int32_t e = s.field;
    if (s.field >= 16)
        e--;
    if (e == 17)
        e = 9;
    text_draw_font02_rect_scaled(255, float(e % 6 * 160), float(e / 6 * 40), 160.0f, 40.0f, 242.0f, y + 1.0f, z,
                                 0.6f);
}

void draw_panels(Task* t, float z)
{
    // 0 means no panel is open. 2 and 100 draw the panel while it offers no choice.
    const int32_t input = t->work[SAVE_SCREEN_WORK_INPUT];
    if (input < 1 || input > 100)
        return;
    // The panel unfolds from its centre at 320, 215: at 30 degrees it is 250 x 15 with its corner
    // at 195, 207.5.
    const float s = sin_deg(t->floats[SAVE_SCREEN_FLOAT_QUESTION_ANGLE]);
    winframe_draw(70.0f + (500.0f - 500.0f * s) / 2.0f, 200.0f + (30.0f - 30.0f * s) / 2.0f, z, 500.0f * s,
                  30.0f * s);
    if (screen_state(t) == SAVE_SCREEN_QUESTION) {
        draw_centred_line(LINE_QUESTION, z);
        winframe_draw(430.0f, 235.0f, z, 125.0f, 40.0f);
        // The chosen word is drawn in the reset colour and the other in black, with the turning
        // cursor just left of the chosen one.
        const bool yes = t->work[SAVE_SCREEN_WORK_CHOICE] == 1;
        if (yes)
            text_reset_colour();
        else
            text_set_colour(0, 0, 0, 0);
        draw_line(MENU_TEXT, LINE_YES, 459.0f, 250.0f, z, 21.0f);
        if (yes)
            text_set_colour(0, 0, 0, 0);
        else
            text_reset_colour();
        draw_line(MENU_TEXT, LINE_NO, 515.0f, 250.0f, z, 21.0f);
        text_draw_font02_frame_turned(t->work[SAVE_SCREEN_WORK_BLINK], yes ? 442.0f : 499.0f, 252.0f, z);
    } else if (screen_state(t) == SAVE_SCREEN_SAVED) {
        draw_centred_line(LINE_SAVED, z);
    }
}

}  // namespace

// Drops the cached summaries and paths too, so the next look at a slot reads its file afresh.
void save_screen_reset()
{
    save_cursor_slot = -1;
    for (SlotSummary& s : summaries)
        s = SlotSummary{};
    for (std::string& p : slot_paths)
        p.clear();
}

int32_t save_screen_picture(int32_t field, int32_t room)
{
    // Field 16 borrows picture 15, which leaves 16 free for field 7 from room 9 on.
    if (field == 16)
        return 15;
    if (field == 7 && room >= 9)
        return 16;
    return field;
}

bool save_screen_slot_used(int32_t slot)
{
    // The range comes first, because slot_summary indexes its arrays without a test of its own.
    return slot >= 0 && slot < SAVE_SLOT_COUNT && slot_summary(slot).used;
}

// Looks at the in-use byte alone, so a damaged image counts here although save_screen_slot_used
// refuses it. It goes past the cache, stops at the first hit, and leaves save_read_buffer and
// file_result as its last read set them.
bool save_any_slot_exists()
{
    for (int32_t slot = 0; slot < SAVE_SLOT_COUNT; slot++) {
        char name[SAVE_SLOT_NAME_SIZE];
        save_slot_name(name, slot);
        save_read_file(name);
        if (file_result == FILE_RESULT_DONE && save_read_buffer && save_read_buffer[SAVE_IN_USE] != 0)
            return true;
    }
    return false;
}

// The save point's slot screen runs on list 0.
static constexpr int16_t SAVE_SCREEN_LIST = 0;

void world_open_save_screen(float x)
{
    if (!system_flag(SYSF_SAVE_ENABLED))
        return;
    task_push_int(0);
    task_push_int(1);
    task_push_float(x);
    task_create(SAVE_SCREEN_LIST, save_screen_create);
    // Play stands still from here. The screen clears this bit and the scroll hold when it has
    // folded, unless its mode is 1.
    task_pause_bits |= TASK_PAUSE_TRANSITION;
    flag_words[0] |= FW0_SCROLL_HELD;
}

void save_screen_create(Task* task)
{
    flag_words[4] |= SAVE_SCREEN_FW4_OPEN;
    task->depth = -5;
    task->layer = 50;
    task->update_fn = save_screen_update;
    task->queue_draw_fn = drawq_enqueue_self;
    task->after_hit_fn = save_screen_save_slot;
    task->draw_fn = save_screen_draw;
    task->destroy_fn = save_screen_destroy;
    // An unset or out-of-range slot puts the highlight on slot 0.
    const int32_t cursor = save_cursor_slot < 0 || save_cursor_slot >= SAVE_SLOT_COUNT ? 0 : save_cursor_slot;
    task->work[SAVE_SCREEN_WORK_COLUMN] = cursor % SAVE_SCREEN_COLUMNS;
    task->work[SAVE_SCREEN_WORK_PAGE] = cursor / SAVE_SCREEN_COLUMNS;
    // Kept aside because the same int is about to hold the opening state; the screen goes on to
    // this one when the window is fully open.
    task->work[SAVE_SCREEN_WORK_START_STATE] = task->ints[SAVE_SCREEN_INT_STATE];
    // -1 means not answered yet, which is what save_screen_load_slot waits on.
    task->work[SAVE_SCREEN_WORK_ANSWER] = -1;
    // The rest of what its callbacks read: moving the highlight, "no" chosen when
    // the question opens, the window folded, and no play hold or overlay of its own.
    for (int32_t w : {SAVE_SCREEN_WORK_INPUT, SAVE_SCREEN_WORK_CHOICE, SAVE_SCREEN_WORK_BLINK,
                      SAVE_SCREEN_WORK_BLINK_FRAMES, SAVE_SCREEN_WORK_NOTE_STARTED, SAVE_SCREEN_WORK_BOX_ANSWER,
                      SAVE_SCREEN_WORK_HELD_PLAY, SAVE_SCREEN_WORK_OVERLAY_SERIAL})
        task->work[w] = 0;
    for (int32_t f : {SAVE_SCREEN_FLOAT_HEIGHT_ANGLE, SAVE_SCREEN_FLOAT_WIDTH_ANGLE, SAVE_SCREEN_FLOAT_QUESTION_ANGLE})
        task->floats[f] = 0.0f;
    task->ptrs[0] = nullptr;
    screen_state(task) = SAVE_SCREEN_OPENING_HEIGHT;
    task->state = 0;
    rect(task, 0) = 300.0f;
    rect(task, 1) = 200.0f;
    rect(task, 2) = 40.0f;
    rect(task, 3) = 40.0f;
    sprite_init_on_system_texture(&task->sprite, ITEM_SHEET);
    play(SOUND_OPEN);
    if (task->ints[SAVE_SCREEN_INT_MODE] == 1) {
        // The screen overlay is drawn just behind the screen.
        task_push_int(-6);
        Task* overlay = task_create(task->list, fade_overlay_create);
        // The serial is kept beside the pointer so the destroy callback can tell this overlay from
        // a later task in the same place. If creation fails, the pushed -6 is dropped, or the next
        // task created would take it.
        task->ptrs[0] = overlay;
        if (overlay)
            task->work[SAVE_SCREEN_WORK_OVERLAY_SERIAL] = int32_t(overlay->serial);
        else
            task_int_args.count = 0;
    } else if (!(flag_words[2] & SAVE_SCREEN_FW2_HELD)) {
        // The hold is taken just when it is not set already, and the work word records that, so
        // closing does not release a hold set elsewhere.
        flag_words[2] |= SAVE_SCREEN_FW2_HELD;
        task->work[SAVE_SCREEN_WORK_HELD_PLAY] = 1;
    }
}

bool save_screen_update(Task* task)
{
    if (flag_words[4] & SAVE_SCREEN_FW4_INPUT_OFF)
        return true;
    // 0 moves the highlight, 1 flips the answer, and other values take no key here.
    int32_t& input = task->work[SAVE_SCREEN_WORK_INPUT];
    if (input == 0 && selection_state(screen_state(task))) {
        int32_t& column = task->work[SAVE_SCREEN_WORK_COLUMN];
        int32_t& page = task->work[SAVE_SCREEN_WORK_PAGE];
        // Columns need a fresh press, while pages also follow a held key. Both wrap round at their
        // ends.
        if (action_test(KEY_PRESSED, ACTION_LEFT)) {
            column = column == 0 ? SAVE_SCREEN_COLUMNS - 1 : column - 1;
            play(SOUND_COLUMN);
        }
        if (action_test(KEY_PRESSED, ACTION_RIGHT)) {
            column = column == SAVE_SCREEN_COLUMNS - 1 ? 0 : column + 1;
            play(SOUND_COLUMN);
        }
        if (action_test(KEY_REPEAT, ACTION_DOWN)) {
            page = page == SAVE_SCREEN_PAGES - 1 ? 0 : page + 1;
            play(SOUND_PAGE);
        }
        if (action_test(KEY_REPEAT, ACTION_UP)) {
            page = page == 0 ? SAVE_SCREEN_PAGES - 1 : page - 1;
            play(SOUND_PAGE);
        }
    } else if (input == 1) {
        // With two answers, left and right do the same: 0 is no and 1 is yes.
        if (action_test(KEY_PRESSED, ACTION_LEFT) || action_test(KEY_PRESSED, ACTION_RIGHT))
            task->work[SAVE_SCREEN_WORK_CHOICE] ^= 1;
    }
    return true;
}

bool save_screen_save_slot(Task* task)
{
    // The first frame only opens: the press that opened the screen is not taken.
    if (task->state++ == 0)
        return true;
    int32_t& input = task->work[SAVE_SCREEN_WORK_INPUT];
    float& question = task->floats[SAVE_SCREEN_FLOAT_QUESTION_ANGLE];
    // Runs one step of the current state a frame; a state set here gets its own first step on the
    // next one.
    switch (screen_state(task)) {
    case SAVE_SCREEN_OPENING_HEIGHT:
        if (step_window(task, SAVE_SCREEN_FLOAT_HEIGHT_ANGLE, ANGLE_STEP))
            screen_state(task) = SAVE_SCREEN_OPENING_WIDTH;
        break;
    case SAVE_SCREEN_OPENING_WIDTH:
        if (step_window(task, SAVE_SCREEN_FLOAT_WIDTH_ANGLE, ANGLE_STEP)) {
            // The full rectangle is written outright, so it does not hang on the rounding of the
            // sine.
            rect(task, 0) = 110.0f;
            rect(task, 1) = 30.0f;
            rect(task, 2) = WINDOW_SIZE;
            rect(task, 3) = WINDOW_SIZE;
            screen_state(task) = task->work[SAVE_SCREEN_WORK_START_STATE];
        }
        break;
    case SAVE_SCREEN_LOAD_SELECT:
        if (closing(task))
            break;
        if (pressed(ACTION_CONFIRM) && save_screen_slot_used(slot_of(task))) {
            // The confirmation is given this work word for its answer. Until it comes,
            // save_screen_load_slot runs in place of this function, and the update callback is
            // swapped as well, so the highlight cannot leave the slot being asked about.
            task->work[SAVE_SCREEN_WORK_ANSWER] = -1;
            task->after_hit_fn = save_screen_load_slot;
            task->update_fn = obj_callback_true;
            menu_confirm_open(task, task->list, CONFIRM_TEXT, SAVE_SCREEN_WORK_ANSWER);
        }
        break;
    case SAVE_SCREEN_SAVE_SELECT:
        if (closing(task))
            break;
        if (!pressed(ACTION_CONFIRM))
            break;
        // The question is for a slot with a usable save in it; otherwise writing starts at once.
        if (!save_screen_slot_used(slot_of(task))) {
            start_save(task);
            break;
        }
        screen_state(task) = SAVE_SCREEN_QUESTION_OPENING;
        // 2 holds back the choice until the panel has fully unfolded, 6 frames later.
        input = 2;
        question = 0.0f;
        task->work[SAVE_SCREEN_WORK_BLINK] = 0;
        play(SOUND_QUESTION);
        break;
    case SAVE_SCREEN_QUESTION_OPENING:
        question += ANGLE_STEP;
        if (question >= 90.0f) {
            question = 90.0f;
            input = 1;
            screen_state(task) = SAVE_SCREEN_QUESTION;
        }
        break;
    case SAVE_SCREEN_QUESTION: {
        // The cursor moves on at each fourth frame through ten pictures, a cycle of 40 frames.
        if (++task->work[SAVE_SCREEN_WORK_BLINK_FRAMES] % 4 == 0)
            task->work[SAVE_SCREEN_WORK_BLINK] = (task->work[SAVE_SCREEN_WORK_BLINK] + 1) % 10;
        // Cancel wins when both are pressed, so the pair does not start a save.
        const bool cancel = pressed(ACTION_CANCEL);
        const bool confirm = !cancel && pressed(ACTION_CONFIRM);
        if (confirm && task->work[SAVE_SCREEN_WORK_CHOICE] == 1) {
            start_save(task);
        } else if (cancel || confirm) {
            // Cancel and a confirmed no fold the panel alike; cancel alone has a sound.
            screen_state(task) = SAVE_SCREEN_QUESTION_CLOSING;
            input = 2;
            question = 90.0f;
            if (cancel)
                play(SOUND_QUESTION_CANCEL);
        }
        break;
    }
    case SAVE_SCREEN_SAVING:
        // The result is judged once for each save; later frames just unfold the note.
        if (!task->work[SAVE_SCREEN_WORK_NOTE_STARTED]) {
            task->work[SAVE_SCREEN_WORK_NOTE_STARTED] = 1;
            // The save task has run by now (it froze everything else): a write
            // that failed says so instead of the saved note.
            if (file_result != FILE_RESULT_DONE) {
                screen_state(task) = SAVE_SCREEN_WRITE_FAILED;
                input = 2;
                msgbox_open(SAVE_SCREEN_WORK_BOX_ANSWER, task, WRITE_FAILED_BOX);
                // In front of the slot screen, not behind it.
                if (Task* box = static_cast<Task*>(task->ptrs[MSGBOX_OWNER_BOX_PTR]))
                    box->depth = task->depth + 1;
                break;
            }
            play(SOUND_DONE);
            // Kept after a successful write, so a failed one does not change where the screen next
            // opens.
            save_cursor_slot = int16_t(slot_of(task));
        }
        question += ANGLE_STEP;
        if (question >= 90.0f) {
            question = 90.0f;
            screen_state(task) = SAVE_SCREEN_SAVED;
        }
        break;
    case SAVE_SCREEN_WRITE_FAILED:
        // The box answers through this work word with a number above 0. Input 0 then lets the
        // highlight move again.
        if (task->work[SAVE_SCREEN_WORK_BOX_ANSWER] > 0) {
            input = 0;
            screen_state(task) = SAVE_SCREEN_SAVE_SELECT;
        }
        break;
    case SAVE_SCREEN_SAVED:
        if (action_any_pressed()) {
            screen_state(task) = SAVE_SCREEN_NOTE_CLOSING;
            question = 90.0f;
            task->work[SAVE_SCREEN_WORK_CHOICE] = 0;
        }
        break;
    // Both lead back to the save choice, since the question and the note come up just when saving.
    case SAVE_SCREEN_QUESTION_CLOSING:
    case SAVE_SCREEN_NOTE_CLOSING:
        question -= ANGLE_STEP;
        if (question <= 0.0f) {
            question = 0.0f;
            input = 0;
            screen_state(task) = SAVE_SCREEN_SAVE_SELECT;
        }
        break;
    // Folding reverses the opening: the width goes first, then the height.
    case SAVE_SCREEN_CLOSING_WIDTH:
        if (step_window(task, SAVE_SCREEN_FLOAT_WIDTH_ANGLE, -ANGLE_STEP))
            screen_state(task) = SAVE_SCREEN_CLOSING_HEIGHT;
        break;
    case SAVE_SCREEN_CLOSING_HEIGHT:
        if (!step_window(task, SAVE_SCREEN_FLOAT_HEIGHT_ANGLE, -ANGLE_STEP))
            break;
        // Mode 1 goes on to the title screen. The other branch undoes what world_open_save_screen
        // set; without it the pause bit would outlast the screen.
        if (task->ints[SAVE_SCREEN_INT_MODE] == 1) {
            flag_words[4] |= SAVE_SCREEN_FW4_TO_TITLE;
            task_push_int(0);
            if (!task_create(0, title_create))
                task_int_args.count = 0;
        } else {
            task_pause_bits &= ~TASK_PAUSE_TRANSITION;  // play goes on
            flag_words[0] &= ~FW0_SCROLL_HELD;
        }
        return false;
    default:
        break;
    }
    return true;
}

bool save_screen_load_slot(Task* task)
{
    int32_t& answer = task->work[SAVE_SCREEN_WORK_ANSWER];
    // -1 is still waiting, 0 is no, and another answer loads.
    if (answer == -1)
        return true;
    const int32_t slot = slot_of(task);
    if (answer != 0) {
        play(SOUND_DONE);
        // The new slot number is in place while the game is restored, and the old one comes back
        // if the load fails.
        const int16_t last = save_last_slot;
        save_last_slot = int16_t(slot);
        // A slot damaged since it was shown loads nothing and goes back to the choice.
        if (save_load_slot(slot)) {
            // Set after the load, because restoring copies the saved flags over the whole table
            // and would overwrite it.
            flag_op(1, FLAG_OP_SET, FLAG_GAME_LOADED);
            return false;
        }
        save_last_slot = last;
    }
    // A no and a failed load both end here. The two callbacks go back together, and the answer is
    // cleared for the next question.
    task->after_hit_fn = save_screen_save_slot;
    task->update_fn = save_screen_update;
    answer = -1;
    screen_state(task) = SAVE_SCREEN_LOAD_SELECT;
    return true;
}

void save_screen_draw(Task* task)
{
    const float z = float(task->depth + 20);
    // Black, not the colour the last text drawn (this screen's own, a frame ago) left.
    text_set_colour(0, 0, 0, 0);
    winframe_draw(rect(task, 0), rect(task, 1), z, rect(task, 2), rect(task, 3));
    const int32_t state = screen_state(task);
    // States numbered from OPENING_HEIGHT up show the bare window, so the order of the state
    // values matters here.
    if (state >= SAVE_SCREEN_OPENING_HEIGHT)
        return;
    // The page, "n / 3" between its arrows; the title label; the highlight.
    const uint16_t page_codes[3] = {world_script_shorts[(task->work[SAVE_SCREEN_WORK_PAGE] + 1) % 10],
                                    first_code(MENU_TEXT, LINE_PAGE_SLASH), world_script_shorts[3]};
    draw_glyphs(page_codes, 3, 446.0f, 32.0f, z);
    text_draw_font02_rect(1008.0f, 32.0f, 16.0f, 16.0f, 428.0f, 34.0f, z, 255);
    text_draw_font02_rect(1008.0f, 16.0f, 16.0f, 16.0f, 496.0f, 34.0f, z, 255);
    if (state == SAVE_SCREEN_LOAD_SELECT)
        text_draw_font02_rect(86.0f, 152.0f, 160.0f, 16.0f, 140.0f, 32.0f, z, 255);
    else
        text_draw_font02_rect(116.0f, 136.0f, 155.0f, 16.0f, 140.0f, 32.0f, z, 255);
    // The highlight and the pictures are cells of the screen's own sheet: the
    // labels above left the picture sheet bound.
    SpriteRecord* s = &task->sprite;
    sprite_bind_texture(s);
    sprite_set_colours(s, 0, 0, 0, 255);
    sprite_set_uv_rect(s, 0.0f, 486.0f, 368.0f, 76.0f);
    sprite_draw_quad(s, 138.0f, 52.0f + 80.0f * float(task->work[SAVE_SCREEN_WORK_COLUMN]), z, 0);
    // The pictures: the field's, or the empty slot's.
    for (int i = 0; i < SAVE_SCREEN_COLUMNS; i++) {
        const SlotSummary& slot = slot_summary(task->work[SAVE_SCREEN_WORK_PAGE] * SAVE_SCREEN_COLUMNS + i);
        if (slot.used) {
            const int32_t p = save_screen_picture(slot.field, slot.room);
            // Cells are 100 x 74, ten to a row from y 336: picture 12 is at x 200, y 410.
            sprite_set_uv_rect(s, float(100 * (p % 10)), float(336 + 74 * (p / 10)), 100.0f, 74.0f);
        } else {
            sprite_set_uv_rect(s, 460.0f, 260.0f, 100.0f, 76.0f);
        }
        sprite_draw_quad(s, 140.0f, 52.0f + 80.0f * float(i), z, 0);
    }
    // Labels and entry texts have loops of their own after the pictures, because drawing them
    // binds another sheet than the one the pictures need.
    for (int k = 0; k < SAVE_SCREEN_COLUMNS; k++)
        text_draw_font02_rect(246.0f, 224.0f, 260.0f, 24.0f, 240.0f, 102.0f + 80.0f * float(k), z, 255);
    for (int i = 0; i < SAVE_SCREEN_COLUMNS; i++)
        draw_entry(task, i, z);
    draw_panels(task, z + 1.0f);
    text_reset_colour();
}

void save_screen_destroy(Task* task)
{
    if (task->ints[SAVE_SCREEN_INT_MODE] == 1) {
        Task* overlay = static_cast<Task*>(task->ptrs[0]);
        // The overlay may have ended and its task been taken by another; active with the same
        // serial shows it is still the one created here.
        if (overlay && overlay->active && overlay->serial == uint32_t(task->work[SAVE_SCREEN_WORK_OVERLAY_SERIAL])) {
            if (overlay->destroy_fn)
                overlay->destroy_fn(overlay);
            task_kill(overlay);
        }
    }
    flag_words[4] &= ~SAVE_SCREEN_FW4_OPEN;
    // Released just when this screen set it.
    if (task->work[SAVE_SCREEN_WORK_HELD_PLAY])
        flag_words[2] &= ~SAVE_SCREEN_FW2_HELD;
}
