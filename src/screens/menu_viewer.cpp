/*
 * Runs a scan page of the in-game menu as a chain of tasks. A blinking prompt waits until confirm
 * replaces it with the viewer, whose state goes from scanning to the result, then to waiting and,
 * where allowed, to recording into the memo store. The viewer keeps its blip or text window in one
 * slot and a slide panel in another; a window without text has a glyph block that can give an
 * item. A flag set on opening holds the page until a window, the block or the return to the prompt
 * clears it.
 */
#include "screens/menu_viewer.h"

#include <algorithm>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/game_flags.h"
#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "data/text.h"
#include "data/text_draw.h"
#include "core/drawq.h"
#include "events/popup.h"
#include "gimmicks/map_marker.h"
#include "player/inventory.h"
#include "player/progress.h"
#include "render/gx.h"
#include "render/view.h"
#include "screens/dialog.h"
#include "screens/memo_list.h"
#include "screens/menu.h"
#include "screens/menu_draw.h"
#include "screens/menu_memo.h"
#include "screens/menu_pages.h"
#include "screens/slide_panel.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/world.h"

// The voice of the scan sound, or -1 when there is none to stop.
int32_t menu_viewer_voice = -1;

namespace {

constexpr int32_t STEREO_DEPTH = 15;
constexpr int BLEND_NORMAL = 2;
constexpr int BLEND_ADD = 4;
constexpr int STAGE_ADD = 2;
constexpr int STAGE_SUBTRACT = 4;
constexpr int SYSTEM_TEXT = 4;
constexpr int SOUND_SCAN = 155;
constexpr int SOUND_GIVEN = 39;
constexpr int32_t LINE_PAGE = 69, LINE_PROMPT = 70, LINE_CAPTION = 71, LINE_SCANNING = 72, LINE_FOUND = 73;
constexpr int32_t LINE_GLYPH_EVEN = 75, LINE_GLYPH_ODD = 76, LINE_SCRIPT_COLOUR = 68;
constexpr int32_t LINE_NO_MARKER = 120, LINE_ASK_OVERWRITE = 197, LINE_ASK_EMPTY = 198;
constexpr int32_t PROMPT_BLINK = 10, WINDOW_BLINK = 3, BLIP_CYCLE = 58, LARGE_AFTER = 60, GIVE_ON = 121;
// At 0.5 a frame the scan takes 200 frames to reach 100.
constexpr float PROGRESS_STEP = 0.5f, PROGRESS_END = 100.0f;
constexpr int32_t VIEWER_DEPTH = -8, WINDOW_DEPTH = -7, BLOCK_DEPTH = -6;
constexpr int32_t GLYPH_COLUMNS = 25, GLYPH_ROWS = 10;
constexpr int32_t ITEM_MEMO = 89;
constexpr int32_t PANEL_KIND = 2;

constexpr MenuCell SCAN_BAR = {760, 542, 108, 12};
constexpr MenuCell BLIP = {918, 536, 40, 40};
constexpr MenuCell FILL = {560, 60, 20, 20};

float depth()
{
    return float(object_depth_base + STEREO_DEPTH);
}

// Keys count as not pressed while MENU_FW0_MOVING is set, so the viewer cannot change state in
// that time.
bool action(int a)
{
    return (flag_words[0] & MENU_FW0_MOVING) == 0 && menu_key_action(a);
}

void play(int id)
{
    se_play(id, MENU_SOUND_PRIORITY);
}

// Accepts null and a task that is no longer active, so the result of held can be passed straight
// in.
void end_task(Task* t)
{
    if (t && t->active)
        task_kill_with_destroy(t);
}

// Looks a child up by its pointer and the serial that hold stored with it. The serial tells the
// child from another task that later uses the same record, so callers must be ready for null and
// should not follow the pointer slot directly.
Task* held(const Task* t, int ptr, int serial_word)
{
    return TaskRef(t->ptrs[ptr], t->work[serial_word]).get();
}

// Pointer and serial are written together, because held needs both to match. A null child clears
// both.
void hold(Task* t, int ptr, int serial_word, Task* child)
{
    t->ptrs[ptr] = child;
    t->work[serial_word] = child ? int32_t(child->serial) : 0;
}

// Turns a failed creation into null. The pushed arguments are dropped as well, so that they do not
// reach the next task created.
Task* made(Task* t)
{
    if (!t || task_is_inert(t)) {
        slot_clear_args();
        return nullptr;
    }
    return t;
}

void stop_scan_sound()
{
    if (menu_viewer_voice >= 0)
        se_voice_stop(menu_viewer_voice);
    // Forgetting the voice keeps a second call from stopping a voice that has since gone to
    // another sound.
    menu_viewer_voice = -1;
}

Task* menu_of(const Task* viewer)
{
    return held(viewer, VIEWER_PTR_MENU, VIEWER_WORK_MENU_SERIAL);
}

// The viewer ends and the prompt comes back as the page's task.
void back_to_prompt(Task* viewer)
{
    // The menu and the list number are read before the viewer is ended, because its slots cannot
    // be relied on afterwards.
    Task* menu = menu_of(viewer);
    const int16_t list = viewer->list;
    flag_words[2] &= ~MENU_FW2_PAGE_HOLDS;
    end_task(viewer);
    if (menu_page5_task == viewer)
        menu_page5_task = nullptr;
    Task* prompt = made(task_create(int16_t(list + 1), menu_viewer_idle_create));
    menu_page5_task = prompt;
    if (menu) {
        menu->work[MENU_VIEWER_WORK_OPEN] = 0;
        menu->floats[MENU_VIEWER_FLOAT_OPEN] = 0.0f;
    }
}

Task* make_panel(Task* viewer)
{
    task_push_int(PANEL_KIND);
    task_push_int(0);
    task_push_ptr(viewer);
    task_push_int(VIEWER_PTR_PANEL);
    return made(task_create(viewer->list, menu_slide_panel_create));
}

// A text window at (x, y) on the viewer's list.
Task* make_window(Task* viewer, float x, float y, const float (&f)[9], const TextLine* text, const int32_t (&ints)[5])
{
    // The pushes fill the window's slots by kind: five ints, nine floats and the text pointer.
    // Their order here is the order in which menu_textwin_create and its fellows index them.
    for (int32_t i : ints)
        task_push_int(i);
    for (float v : f)
        task_push_float(v);
    // The cast is only for the push; the window reads the text back through a const pointer.
    task_push_ptr(const_cast<TextLine*>(text));
    task_spawn_pos.x = x;
    task_spawn_pos.y = y;
    return made(task_create(viewer->list, menu_textwin_create));
}

void open_result(Task* t)
{
    const bool marker = map_marker_active != 0;
    const TextLine* text =
        marker ? text_get_line(map_marker_kind, 0) : text_get_line(SYSTEM_TEXT, LINE_NO_MARKER);
    const float w = text_measure_line(text, 19.0f);
    t->floats[2] = t->floats[1] = w;
    // Its lines as they break (the widest sets the window, so none wraps).
    int32_t breaks = 0;
    text_layout_lines(text, nullptr, 640, 480, 0.0f, 0.0f, depth(), 19.0f, 21.0f, 0.0f, 0.0f, &breaks);
    const int32_t n = breaks + 1;
    t->work[1] = n;
    // Without a marker the window is centred on 320. It is 8 wider than the text, so a text 100
    // wide gives x 266 and a right edge of 374. The height is 21 * n + 8, so the bottom edge stays
    // at 423 whatever the number of lines.
    const float x = marker ? map_marker_x : 320.0f - w / 2.0f - 4.0f;
    const float y = marker ? map_marker_y : 415.0f - 21.0f * float(n);
    // The size starts at 0 x 0, which the window raises to 20 x 20, and then come the target width
    // and height. The 19 is both the text size and the growth per frame.
    const float f[9] = {0, 0, w + 8.0f, 21.0f * float(n) + 8.0f, 19.0f, 0, 0, 0, 0};
    const int32_t with_marker[5] = {1, 0, 0, 0, 1}, without[5] = {0, 1, 1, 0, 1};
    hold(t, VIEWER_PTR_WINDOW, VIEWER_WORK_WINDOW_SERIAL, make_window(t, x, y, f, text, marker ? with_marker : without));
    t->work[VIEWER_WORK_SHOWS] = 1;
    // Without a window nothing could close the viewer or release the keys.
    if (!t->ptrs[VIEWER_PTR_WINDOW])
        flag_words[2] &= ~MENU_FW2_PAGE_HOLDS;
}

void open_large_window(Task* t)
{
    end_task(held(t, VIEWER_PTR_WINDOW, VIEWER_WORK_WINDOW_SERIAL));
    // Starts at full width and 20 high, and grows to 324 in steps of 21, which takes 15 frames.
    // Boxed text starts at (50, 86) with a line pitch of 30, the same corner and pitch the glyph
    // block uses.
    const float f[9] = {564, 20, 564, 324, 21, 50, 86, 540, 30};
    const bool gives = map_marker_value_a != 0;
    const int32_t text_ints[5] = {1, 0, 0, 1, 1}, block_ints[5] = {1, 0, 0, 1, 0};
    // A null text makes the window create the glyph block for map_marker_value_a.
    hold(t, VIEWER_PTR_WINDOW, VIEWER_WORK_WINDOW_SERIAL,
         make_window(t, 38.0f, 78.0f, f, gives ? nullptr : text_get_line(map_marker_kind, 1),
                     gives ? block_ints : text_ints));
    t->work[VIEWER_WORK_SHOWS] = 2;
    if (!t->ptrs[VIEWER_PTR_WINDOW])
        flag_words[2] &= ~MENU_FW2_PAGE_HOLDS;
    // Recording is offered for a marker that shows text, and only with item 89 equipped. The flag
    // set here is what lets the waiting state accept the item key.
    if (!gives && !held(t, VIEWER_PTR_PANEL, VIEWER_WORK_PANEL_SERIAL) && menu_item_equipped(ITEM_MEMO)) {
        flag_words[4] |= MENU_FW4_VIEWER_HOLDS;
        hold(t, VIEWER_PTR_PANEL, VIEWER_WORK_PANEL_SERIAL, make_panel(t));
    }
}

// The viewer's list slots while the memo list is open over it.
struct ListSlots {
    float thumb;
    int32_t work[11];  // 20..30
} stashed{};

// The memo list works in slots 20..30 and the thumb float of the viewer's own task, so their
// values are put aside while it is open. There is one copy for the whole file, and a second stash
// before the restore would overwrite it.
void stash_list(const Task* t)
{
    stashed.thumb = t->floats[MEMO_FLOAT_THUMB_Y];
    for (int w = 0; w < 11; w++)
        stashed.work[w] = t->work[20 + w];
}

void restore_list(Task* t)
{
    t->floats[MEMO_FLOAT_THUMB_Y] = stashed.thumb;
    for (int w = 0; w < 11; w++)
        t->work[20 + w] = stashed.work[w];
}

// Gives the memo list a fresh start with no question pending. The loops pass over slots 26 and 27.
void reset_list(Task* t)
{
    t->floats[MEMO_FLOAT_THUMB_Y] = 74.0f;
    t->work[VIEWER_WORK_OVERWRITE] = t->work[VIEWER_WORK_RECORDING] = -1;
    for (int w = 20; w <= 25; w++)
        t->work[w] = 0;
    for (int w = 28; w <= 30; w++)
        t->work[w] = 0;
}

// One frame of the open memo list. The recording slot tells what is going on: at -1 the list takes
// keys, at -2 an overwrite question waits, at -3 an emptying question waits. The early returns
// keep the cursor still while a question waits, so the entry computed here is still the one the
// question was about.
void record_step(Task* t)
{
    int32_t* w = t->work;
    const int32_t e = w[MEMO_WORK_FIRST_ROW] + w[MEMO_WORK_CURSOR_ROW];
    const bool in_store = e >= 0 && e < MARKER_RECORD_COUNT;
    const int32_t field = cur_field;
    const int32_t v = world_script_value(field);
    // Gives false for an entry outside the store. Without force, a refused write is what brings up
    // the overwrite question; force is used once the answer is 1.
    const auto write = [&](bool force) {
        return in_store && world_set_marker_entry(e, 0, 1, uint16_t(map_marker_kind), uint16_t(v), uint16_t(v),
                                                  uint16_t(world_screen_base_index(uint8_t(field), cur_room, cur_screen) + 3),
                                                  force);
    };
    if (w[VIEWER_WORK_RECORDING] == -2) {
        if (w[VIEWER_WORK_OVERWRITE] == 1)
            write(true);
        // Any value but 1 or 0 leaves the question waiting for another frame. Both slots return to
        // -1, so the next question does not find an old answer.
        if (w[VIEWER_WORK_OVERWRITE] == 1 || w[VIEWER_WORK_OVERWRITE] == 0)
            w[VIEWER_WORK_OVERWRITE] = w[VIEWER_WORK_RECORDING] = -1;
        return;
    }
    if (w[VIEWER_WORK_RECORDING] == -3) {
        if (w[VIEWER_WORK_EMPTYING] == 1 && in_store)
            marker_records[e].id = MARKER_FREE;
        if (w[VIEWER_WORK_EMPTYING] == 1 || w[VIEWER_WORK_EMPTYING] == 0)
            w[VIEWER_WORK_RECORDING] = w[VIEWER_WORK_EMPTYING] = -1;
        return;
    }
    int32_t& option = w[MEMO_WORK_OPTION];
    if (menu_key_just(SYSTEM_RIGHT) && option == 0) {
        option = 1;
        play(MENU_SOUND_MOVE);
    } else if (menu_key_just(SYSTEM_LEFT) && option == 1) {
        option = 0;
        play(MENU_SOUND_MOVE);
    }
    menu_memo_move(t);
    if (action(ACTION_CONFIRM)) {
        if (option == 0) {
            if (!write(false)) {
                menu_confirm_open(t, 0, LINE_ASK_OVERWRITE, VIEWER_WORK_OVERWRITE);
                w[VIEWER_WORK_RECORDING] = -2;
            }
        } else if (in_store && marker_records[e].id != MARKER_FREE) {
            menu_confirm_open(t, 0, LINE_ASK_EMPTY, VIEWER_WORK_EMPTYING);
            w[VIEWER_WORK_RECORDING] = -3;
            // Marks the answer as outstanding. A 0 or 1 left in the slot would be taken as the
            // reply in the next frame.
            w[VIEWER_WORK_EMPTYING] = -1;
        }
    }
    // Leaving the list creates a new panel in the same slot, so the one sent away on entry has to
    // be gone first. The first test keeps the list open in the frame a question is asked.
    if (w[VIEWER_WORK_RECORDING] != -1 || held(t, VIEWER_PTR_PANEL, VIEWER_WORK_PANEL_SERIAL))
        return;
    if (action(ACTION_ITEM) || action(ACTION_CANCEL)) {
        // Back to the large window. MENU_FW4_VIEWER_HOLDS stays set, so the item key can open the
        // list again.
        t->state = VIEWER_WAITING;
        flag_words[4] &= ~MENU_FW4_VIEWER_SCREEN;
        restore_list(t);
        w[VIEWER_WORK_SHOWS] = 2;
        hold(t, VIEWER_PTR_PANEL, VIEWER_WORK_PANEL_SERIAL, make_panel(t));
        menu_light_on = 1;
    }
}

// The glyph a block place shows: line 75's first code when s is even, else line 76's.
void set_glyph_cell(SpriteRecord* s, uint32_t value)
{
    const TextLine* line = text_get_line(SYSTEM_TEXT, (value & 1u) == 0 ? LINE_GLYPH_EVEN : LINE_GLYPH_ODD);
    // Codes count from 256, and a missing line or a lower code falls back to cell 0. The sheet has
    // 48 cells of 21 x 21 in a row, so code 306 is cell 50, at (42, 21).
    const int32_t k = line->first && line->code_count > 0 ? int32_t(line->first[0]) - 256 : 0;
    const int32_t cell = std::max(k, 0);
    sprite_set_uv_rect(s, 21.0f * float(cell % 48), 21.0f * float(cell / 48), 21.0f, 21.0f);
}

// Results stay below 8000, so from the second step on the product is far from overflowing. The
// sequence depends only on its start value, which lets the glyph block draw the same rows again
// from a stored number.
uint32_t glyph_step(uint32_t s)
{
    return ((s * 109u + 1021u) % 32767u) % 8000u;
}

}  // namespace

// Forgets the voice without stopping it, unlike stop_scan_sound.
void menu_viewer_reset()
{
    menu_viewer_voice = -1;
}

// The argument is what is taken off full alpha: 0 gives 255, 40 gives 215 and 180 gives 75. The
// alpha is written after the line colour so that it has the last word.
void menu_set_script_colour(int32_t transparency)
{
    menu_set_line_colour(LINE_SCRIPT_COLOUR);
    text_colour[3] = uint8_t(255 - transparency);
}

void menu_viewer_enter(Task* t)
{
    // A task still stored from before is ended first, because its pointer is about to be
    // overwritten.
    end_task(menu_page5_task);
    menu_page5_task = made(task_create(int16_t(t->list + 1), menu_viewer_idle_create));
    t->floats[MENU_VIEWER_FLOAT_OPEN] = 0.0f;
    t->work[MENU_VIEWER_WORK_OPEN] = 0;
}

void menu_viewer_input(Task* t)
{
    // While the viewer is open it reads the keys itself. back_to_prompt clears this slot again.
    if (t->work[MENU_VIEWER_WORK_OPEN] != 0)
        return;
    if (menu_key_confirm()) {
        end_task(menu_page5_task);
        task_push_ptr(t);
        menu_page5_task = made(task_create(int16_t(t->list + 1), menu_viewer_create));
        t->work[MENU_VIEWER_WORK_OPEN] = 1;
        flag_words[2] |= MENU_FW2_PAGE_HOLDS;
    } else if (menu_key_cancel()) {
        menu_close(t);
    }
}

void menu_page5_draw(Task* t)
{
    const float z = depth();
    gx_set_texture_stage_preset(STAGE_SUBTRACT);
    menu_set_script_colour(180);
    text_draw_lines(text_get_line(SYSTEM_TEXT, LINE_PAGE), 0, 0, nullptr, 640, 480, 20.0f, 58.0f, z, 21.0f, 30.0f,
                    0.0f, 0.0f, 1, 0, nullptr, 0.0f, 0.0f, BLEND_ADD, 0, 0, 0);
    if (t->work[MENU_VIEWER_WORK_OPEN] == 0) {
        menu_set_script_colour(40);
        text_draw_on_screen(text_get_line(SYSTEM_TEXT, LINE_PROMPT), nullptr, 0, 38.0f, 88.0f, z, 21.0f);
    }
    gx_set_texture_stage_preset(STAGE_ADD);
}

// ---- the prompt ----

void menu_viewer_idle_create(Task* t)
{
    t->depth = VIEWER_DEPTH;
    t->pause_mask = 0;
    t->work[0] = 0;
    t->work[1] = 1;
    t->update_fn = menu_viewer_idle_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = menu_viewer_idle_draw;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
    t->destroy_fn = nullptr;
}

bool menu_viewer_idle_update(Task* t)
{
    // The prompt is on for 10 frames and off for 10, starting with on.
    if (++t->work[0] >= PROMPT_BLINK) {
        t->work[0] = 0;
        t->work[1] ^= 1;
    }
    return true;
}

void menu_viewer_idle_draw(Task* t)
{
    if (t->work[1] == 0)
        return;
    const float z = depth();
    menu_set_script_colour(0);
    gx_set_texture_stage_preset(STAGE_SUBTRACT);
    text_draw_font02_rect_ex(960.0f, 0.0f, 16.0f, 16.0f, 46.0f, 128.0f, z, 255, 1.0f, SPRITE_TURN_THREE_QUARTERS);
    text_draw_lines(text_get_line(SYSTEM_TEXT, LINE_CAPTION), 0, 0, nullptr, 640, 480, 67.0f, 127.0f, z, 18.0f,
                    30.0f, 0.0f, 0.0f, 1, 0, nullptr, 0.0f, 0.0f, BLEND_NORMAL, 0, 0, 0);
    gx_set_texture_stage_preset(STAGE_ADD);
}

// ---- the viewer ----

void menu_viewer_create(Task* t)
{
    // The menu pushed by menu_viewer_input arrives in pointer slot 0. It is read out before the
    // hold calls below write to the pointer slots.
    Task* menu = static_cast<Task*>(t->ptrs[0]);
    t->update_fn = menu_viewer_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = menu_viewer_draw;
    t->destroy_fn = menu_viewer_destroy;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
    t->depth = VIEWER_DEPTH;
    t->pause_mask = 0;
    t->state = VIEWER_SCANNING;
    sprite_init_on_system_texture(&t->sprite, 4);
    hold(t, VIEWER_PTR_MENU, VIEWER_WORK_MENU_SERIAL, menu);
    hold(t, VIEWER_PTR_PANEL, VIEWER_WORK_PANEL_SERIAL, nullptr);
    hold(t, VIEWER_PTR_WINDOW, VIEWER_WORK_WINDOW_SERIAL, nullptr);
    const bool marker = map_marker_active != 0;
    // Tells the blip whether there is a marker to settle on; the marker's place goes along as the
    // spawn position.
    task_push_int(marker ? 1 : 0);
    if (marker) {
        task_spawn_pos.x = map_marker_x;
        task_spawn_pos.y = map_marker_y;
    }
    // The blip uses the window's slot, so the end of the scan or of the viewer removes it with the
    // same call that removes a window.
    hold(t, VIEWER_PTR_WINDOW, VIEWER_WORK_WINDOW_SERIAL, made(task_create(t->list, menu_viewer_blip_create)));
    for (int f = 0; f <= 2; f++)
        t->floats[f] = 0.0f;
    // This comes after the hold calls, so the serial words must lie outside 0..3 or they would be
    // wiped here.
    for (int w = 0; w <= 3; w++)
        t->work[w] = 0;
    stop_scan_sound();
    menu_viewer_voice = se_play_entry(se_entry_for_id(SOUND_SCAN), SOUND_SCAN, MENU_SOUND_PRIORITY, 100.0f / 127.0f,
                                      0.0f, 0.5f);
}

// One frame of the viewer. back_to_prompt ends the viewer's own task, so the branches that call it
// return at once and do not touch t again.
bool menu_viewer_update(Task* t)
{
    switch (t->state) {
    case VIEWER_SCANNING:
        if (action(ACTION_CANCEL)) {
            play(MENU_SOUND_BACK);
            back_to_prompt(t);
            return true;
        }
        t->floats[VIEWER_FLOAT_PROGRESS] += PROGRESS_STEP;
        if (t->floats[VIEWER_FLOAT_PROGRESS] >= PROGRESS_END) {
            stop_scan_sound();
            t->floats[VIEWER_FLOAT_PROGRESS] = PROGRESS_END;
            t->state = VIEWER_RESULT;
            end_task(held(t, VIEWER_PTR_WINDOW, VIEWER_WORK_WINDOW_SERIAL));
            hold(t, VIEWER_PTR_WINDOW, VIEWER_WORK_WINDOW_SERIAL, nullptr);
            open_result(t);
        }
        // Kept at 0 through the scan, so the result state counts its frames from the start.
        t->work[VIEWER_WORK_FRAMES] = 0;
        break;
    case VIEWER_RESULT:
        // On the 61st frame a marker gets its large window. Without a marker the message window
        // stays open and only the state moves on.
        if (++t->work[VIEWER_WORK_FRAMES] > LARGE_AFTER) {
            if (map_marker_active)
                open_large_window(t);
            t->state = VIEWER_WAITING;
        }
        break;
    case VIEWER_WAITING: {
        const Task* window = held(t, VIEWER_PTR_WINDOW, VIEWER_WORK_WINDOW_SERIAL);
        // Without its window (no record was free) the keys close the viewer at once.
        const bool ready = !window || window->work[TEXTWIN_WORK_READY] == 1;
        if (ready && (action(ACTION_CONFIRM) || action(ACTION_CANCEL))) {
            play(MENU_SOUND_CONFIRM);
            back_to_prompt(t);
            return true;
        }
        if ((flag_words[4] & MENU_FW4_VIEWER_HOLDS) && action(ACTION_ITEM)) {
            t->state = VIEWER_RECORDING;
            t->work[VIEWER_WORK_SHOWS] = 3;
            flag_words[4] |= MENU_FW4_VIEWER_SCREEN;
            // The stash has to come before the reset, or the reset values would be what is saved.
            // The panel is told to leave but stays in its slot, so record_step can tell when it
            // has gone.
            stash_list(t);
            reset_list(t);
            if (Task* panel = held(t, VIEWER_PTR_PANEL, VIEWER_WORK_PANEL_SERIAL))
                panel->state = SLIDE_PANEL_LEAVING;
            menu_light_on = 0;
        }
        break;
    }
    case VIEWER_RECORDING:
        record_step(t);
        break;
    default:
        break;
    }
    return true;
}

void menu_viewer_draw(Task* t)
{
    const float z = depth();
    // The picture follows this slot and not the state. At 2 nothing is drawn here, because the
    // large window is a task that draws itself.
    switch (t->work[VIEWER_WORK_SHOWS]) {
    case 0:
        menu_set_script_colour(0);
        gx_set_texture_stage_preset(STAGE_SUBTRACT);
        text_draw_in_box(text_get_line(SYSTEM_TEXT, LINE_SCANNING), nullptr, 640, 480, 291.0f, 181.0f, z, 18.0f);
        gx_set_texture_stage_preset(STAGE_ADD);
        sprite_bind_texture(&t->sprite);
        gx_set_blend_preset(BLEND_ADD);
        gx_begin(GX_QUADS, 8);
        menu_piece(&t->sprite, SCAN_BAR, 266.0f, 204.0f, z);
        // The fill is as wide as the progress, 0 to 100. It starts 4 inside the bar, which is 108
        // wide, so 4 remain on the right when it is full.
        menu_stretched(&t->sprite, MenuCell{760, 556, 1, 4}, t->floats[VIEWER_FLOAT_PROGRESS], 4.0f, 270.0f, 208.0f,
                       z);
        gx_end();
        gx_set_blend_preset(BLEND_NORMAL);
        break;
    case 1:
        menu_set_script_colour(0);
        gx_set_texture_stage_preset(STAGE_SUBTRACT);
        text_draw_in_box(text_get_line(SYSTEM_TEXT, LINE_CAPTION), nullptr, 640, 480, 291.0f, 181.0f, z, 18.0f);
        text_draw_in_box(text_get_line(SYSTEM_TEXT, LINE_FOUND), nullptr, 640, 480, 278.0f, 201.0f, z, 18.0f);
        gx_set_texture_stage_preset(STAGE_ADD);
        break;
    case 3:
        gx_set_texture_stage_preset(STAGE_ADD);
        gx_set_blend_preset(BLEND_NORMAL);
        menu_draw_entry_list(t, MEMO_LIST_RECORDING);
        menu_draw_status_header();
        break;
    default:
        break;
    }
}

// Clears up from whatever state the viewer ends in. The window is killed, but the panel is only
// told to leave. The light is turned on again if the viewer ends with the memo list open, since
// opening the list turned it off.
void menu_viewer_destroy(Task* t)
{
    end_task(held(t, VIEWER_PTR_WINDOW, VIEWER_WORK_WINDOW_SERIAL));
    hold(t, VIEWER_PTR_WINDOW, VIEWER_WORK_WINDOW_SERIAL, nullptr);
    if (Task* panel = held(t, VIEWER_PTR_PANEL, VIEWER_WORK_PANEL_SERIAL))
        panel->state = SLIDE_PANEL_LEAVING;
    flag_words[4] &= ~(MENU_FW4_VIEWER_HOLDS | MENU_FW4_VIEWER_SCREEN);
    if (t->state == VIEWER_RECORDING)
        menu_light_on = 1;
    stop_scan_sound();
}

// ---- the blip ----

void menu_viewer_blip_create(Task* t)
{
    // The spawn position is kept apart because x and y are overwritten with random places.
    t->floats[1] = t->x;
    t->floats[2] = t->y;
    t->work[0] = 0;
    t->work[1] = 0;
    t->work[2] = 0;
    t->work[3] = 0;
    t->state = 0;
    t->depth = VIEWER_DEPTH;
    t->pause_mask = 0;
    sprite_init_on_system_texture(&t->sprite, 4);
    t->update_fn = menu_viewer_blip_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = menu_viewer_blip_draw;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
    t->destroy_fn = nullptr;
}

bool menu_viewer_blip_update(Task* t)
{
    // work 0 the cycle, 1 shown, 2 the bar's length, 3 the flip counter.
    if (t->state == 0) {
        // With a marker the first three cycles show random places and the fourth shows the real
        // one. Three cycles of 58 frames take 174 of the scan's 200, so the blip is on the marker
        // when the scan ends.
        if (t->ints[0] != 0)
            t->work[0]++;
        if (t->ints[0] != 0 && t->work[0] == 4) {
            t->x = t->floats[1];
            t->y = t->floats[2];
        } else {
            // Random places lie on a 9 x 9 grid, with x from 69 to 461 and y from 96 to 344.
            t->x = 69.0f + 49.0f * float(rng_below(9));
            t->y = 96.0f + 31.0f * float(rng_hash_mod(int(rng_state), 9));
        }
        t->work[1] = 1;
        t->work[2] = 0;
        t->work[3] = 0;
        t->state = 1;
    }
    if (++t->work[3] >= 2) {
        t->work[3] = 0;
        t->work[1] ^= 1;
    }
    // The bar grows by one a frame. At 58 the state goes back to 0, and the next update picks a
    // new place and restarts the bar.
    if (++t->work[2] >= BLIP_CYCLE)
        t->state = 0;
    return true;
}

void menu_viewer_blip_draw(Task* t)
{
    if (t->work[1] == 0)
        return;
    const float z = depth();
    sprite_bind_texture(&t->sprite);
    gx_set_blend_preset(BLEND_ADD);
    gx_begin(GX_QUADS, 8);
    menu_piece(&t->sprite, BLIP, t->x, t->y, z);
    menu_stretched(&t->sprite, MenuCell{826, 560, 1, 10}, float(t->work[2]), 10.0f, t->x + 30.0f, t->y + 40.0f, z);
    gx_end();
    gx_set_blend_preset(BLEND_NORMAL);
}

// ---- the text window ----

void menu_textwin_create(Task* t)
{
    t->update_fn = menu_textwin_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = menu_textwin_draw;
    t->destroy_fn = menu_textwin_destroy;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
    t->depth = WINDOW_DEPTH;
    t->pause_mask = 0;
    t->state = 0;
    sprite_init_on_system_texture(&t->sprite, 4);
    // The frame is built from 20 x 20 corners, so neither the starting size nor the target size
    // may be smaller than 20.
    for (int f = 0; f <= 3; f++)
        t->floats[f] = std::max(t->floats[f], 20.0f);
    t->work[0] = 0;
    t->work[1] = 1;
    for (int w = 2; w <= 5; w++)
        t->work[w] = 0;
    hold(t, TEXTWIN_PTR_BLOCK, TEXTWIN_WORK_BLOCK_SERIAL, nullptr);
    // A window made without text shows a glyph block instead, and ends it in its own destroy
    // function.
    if (!t->ptrs[TEXTWIN_PTR_TEXT]) {
        task_push_int(map_marker_value_a);
        task_push_int(t->ints[TEXTWIN_INT_ATLAS]);
        hold(t, TEXTWIN_PTR_BLOCK, TEXTWIN_WORK_BLOCK_SERIAL, made(task_create(t->list, menu_glyphs_create)));
    }
}

bool menu_textwin_update(Task* t)
{
    float* f = t->floats;
    int32_t* w = t->work;
    // Taken as done, then withdrawn if a side still grew in this frame. The contents therefore
    // appear one frame after the full size is reached.
    w[TEXTWIN_WORK_GROWN] = 1;
    for (int i = 0; i < 2; i++) {
        if (f[i] < f[i + 2]) {
            f[i] = std::min(f[i] + f[4], f[i + 2]);
            w[TEXTWIN_WORK_GROWN] = 0;
        }
    }
    // With a glyph block the window becomes ready when the block reaches state 1, which is after
    // its item has been handled. Once set, ready is not cleared here.
    const Task* block = held(t, TEXTWIN_PTR_BLOCK, TEXTWIN_WORK_BLOCK_SERIAL);
    if (t->ptrs[TEXTWIN_PTR_BLOCK] ? (block && block->state == 1) : w[TEXTWIN_WORK_GROWN] == 0)
        w[TEXTWIN_WORK_READY] = 1;
    // The left end, length and right end of the horizontal edges. A width of 108 gives x + 20, 68
    // and x + 88. At a width of 30 the length is 0 and the right corner sits at x + 10,
    // overlapping the left one. The three values after these do the same for the height.
    f[10] = t->x + std::min(f[0] - 20.0f, 20.0f);
    f[11] = std::max(f[0] - 40.0f, 0.0f);
    f[12] = f[10] + f[11];
    f[13] = t->y + std::min(f[1] - 20.0f, 20.0f);
    f[14] = std::max(f[1] - 40.0f, 0.0f);
    f[15] = f[13] + f[14];
    if (t->ints[TEXTWIN_INT_BLINKS] != 0 && ++w[0] >= WINDOW_BLINK) {
        w[0] = 0;
        w[TEXTWIN_WORK_SHOWN] ^= 1;
    }
    return true;
}

void menu_textwin_draw(Task* t)
{
    // Nothing below runs while the memo list has the screen or in the off phase of a blink, so the
    // first-draw step at the end waits for a visible frame.
    if ((flag_words[4] & MENU_FW4_VIEWER_SCREEN) || t->work[TEXTWIN_WORK_SHOWN] == 0)
        return;
    const float z = depth();
    const float* f = t->floats;
    const float x = t->x, y = t->y, l = f[10], h = f[11], r = f[12], top = f[13], v = f[14], b = f[15];
    SpriteRecord* s = &t->sprite;
    sprite_bind_texture(s);
    gx_set_blend_preset(BLEND_ADD);
    gx_begin(GX_QUADS, 4 * 8);
    menu_piece(s, MenuCell{918, 536, 20, 20}, x, y, z);
    menu_piece(s, MenuCell{918, 556, 20, 20}, x, b, z);
    menu_piece(s, MenuCell{938, 536, 20, 20}, r, y, z);
    menu_piece(s, MenuCell{938, 556, 20, 20}, r, b, z);
    menu_stretched(s, MenuCell{928, 536, 20, 20}, h, 20.0f, l, y, z);
    menu_stretched(s, MenuCell{918, 546, 20, 20}, 20.0f, v, x, top, z);
    menu_stretched(s, MenuCell{928, 556, 20, 20}, h, 20.0f, l, b, z);
    menu_stretched(s, MenuCell{938, 546, 20, 20}, 20.0f, v, r, top, z);
    gx_end();
    if (t->ints[TEXTWIN_INT_FILLED] != 0) {
        gx_set_blend_preset(BLEND_NORMAL);
        gx_begin(GX_QUADS, 4);
        // Leaves a margin of 2 inside the frame: it runs from x + 2 to r + 18, and the right
        // corner ends at r + 20.
        menu_stretched(s, FILL, r + 16.0f - x, b + 16.0f - y, x + 2.0f, y + 2.0f, z);
        gx_end();
    }
    gx_set_blend_preset(BLEND_NORMAL);
    if (t->work[TEXTWIN_WORK_GROWN] != 1)
        return;
    if (const TextLine* text = static_cast<const TextLine*>(t->ptrs[TEXTWIN_PTR_TEXT])) {
        menu_set_script_colour(0);
        gx_set_texture_stage_preset(STAGE_SUBTRACT);
        if (t->ints[TEXTWIN_INT_BOXED] == 0)
            text_draw_with_layout(text, nullptr, 640, 480, x + 4.0f, y + 4.0f, z, f[4], f[4] + 2.0f, 0.0f, 0.0f, 0,
                                  t->ints[TEXTWIN_INT_ATLAS], nullptr, 0.0f, 0.0f);
        else
            text_draw_with_layout(text, nullptr, int32_t(f[7]), 480, f[5], f[6], z, f[4], f[8], 0.0f, 0.0f, 0,
                                  t->ints[TEXTWIN_INT_ATLAS], nullptr, 0.0f, 0.0f);
        gx_set_texture_stage_preset(STAGE_ADD);
    }
    // Runs once, in the first frame that draws the contents. A window created with the release int
    // gives up the page hold here; a glyph block clears the same flag itself when it settles.
    if (t->work[TEXTWIN_WORK_DRAWN] == 0) {
        t->work[TEXTWIN_WORK_DRAWN] = 1;
        if (map_marker_active)
            flag_words[2] |= MAP_MARKER_FW2_SHOWN;
        if (t->ints[TEXTWIN_INT_RELEASES] != 0)
            flag_words[2] &= ~MENU_FW2_PAGE_HOLDS;
    }
}

void menu_textwin_destroy(Task* t)
{
    end_task(held(t, TEXTWIN_PTR_BLOCK, TEXTWIN_WORK_BLOCK_SERIAL));
    hold(t, TEXTWIN_PTR_BLOCK, TEXTWIN_WORK_BLOCK_SERIAL, nullptr);
}

// ---- the glyph block ----

void menu_glyphs_create(Task* t)
{
    t->update_fn = menu_glyphs_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = menu_glyphs_draw;
    t->destroy_fn = menu_glyphs_destroy;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
    t->depth = BLOCK_DEPTH;
    t->pause_mask = 0;
    t->state = 0;
    t->ptrs[0] = nullptr;
    const int32_t item = t->ints[0];
    t->work[GLYPHS_WORK_ITEM] = item;
    t->work[GLYPHS_WORK_SEED] = t->work[GLYPHS_WORK_FRAMES] = t->work[GLYPHS_WORK_ROWS] = 0;
    // Derived from the item number, so the same item gets the same cut. A cut of 0..22 leaves at
    // least 3 of the 25 glyphs in the last row.
    t->work[GLYPHS_WORK_LAST_ROW_CUT] = rng_hash_mod(item, 23);
    t->work[5] = item;  // the seed the draw starts from
    text_font_sprite_init_ex(&t->sprite, t->ints[1] != 0 ? 1 : 0);
    menu_set_line_colour(LINE_SCRIPT_COLOUR);
    sprite_set_colours(&t->sprite, text_colour[0], text_colour[1], text_colour[2], 255);
}

// Frames 1 to 10 add a row each and restart from the item number, so the rows already visible do
// not change. From frame 11 the start is the value the draw saved after its first row; the second
// row becomes the first, and the block scrolls up a row a frame. Frame 121 sets state 1, after
// which the saved value no longer changes and the picture stands still.
bool menu_glyphs_update(Task* t)
{
    int32_t* w = t->work;
    if (t->state != 0) {
        w[5] = w[GLYPHS_WORK_SEED];
        return true;
    }
    const int32_t frame = ++w[GLYPHS_WORK_FRAMES];
    if (frame <= GLYPH_ROWS) {
        w[GLYPHS_WORK_ROWS] = frame;
        w[5] = w[GLYPHS_WORK_ITEM];
    } else {
        w[GLYPHS_WORK_ROWS] = GLYPH_ROWS;
        w[5] = w[GLYPHS_WORK_SEED];
    }
    if (frame == GIVE_ON) {
        t->state = 1;
        const int32_t item = w[GLYPHS_WORK_ITEM];
        // An item number from outside the store's range gives nothing.
        if (t->ints[1] == 0 && item >= 0 && item <= 254) {
            // Read before inv_add raises the count. An item already owned gets a different popup
            // argument and no sound.
            const bool new_one = inv_count(item) == 0;
            task_push_int(item);
            task_push_int(1);
            task_push_int(new_one ? 0 : 1);
            task_push_ptr(t);
            t->ptrs[0] = made(task_create(t->list, popup_pickup_create));
            inv_add(item, 1, 0);
            if (new_one)
                play(SOUND_GIVEN);
        }
        // Cleared whether or not an item was given, since the page would otherwise stay held.
        flag_words[2] &= ~MENU_FW2_PAGE_HOLDS;
    }
    return true;
}

void menu_glyphs_draw(Task* t)
{
    const float z = depth();
    SpriteRecord* s = &t->sprite;
    sprite_bind_texture(s);
    gx_set_blend_preset(BLEND_NORMAL);
    gx_set_texture_stage_preset(STAGE_SUBTRACT);
    const int32_t rows = std::clamp(t->work[GLYPHS_WORK_ROWS], 0, GLYPH_ROWS);
    // There are no rows before the first update, and the maximum keeps the batch size above zero.
    gx_begin(GX_QUADS, 4 * GLYPH_COLUMNS * std::max(rows, 1));
    uint32_t v = uint32_t(t->work[5]);
    for (int32_t r = 0; r < rows; r++) {
        int32_t columns = GLYPH_COLUMNS;
        // The short last row appears only once the block has settled; while it scrolls, the rows
        // have their full 25 glyphs.
        if (t->state != 0 && r == GLYPH_ROWS - 1)
            columns = GLYPH_COLUMNS - t->work[GLYPHS_WORK_LAST_ROW_CUT];
        for (int32_t k = 0; k < columns; k++) {
            v = glyph_step(v);
            set_glyph_cell(s, v);
            sprite_emit_quad(s, 50.0f + 21.6f * float(k), 86.0f + 30.0f * float(r), z, 255, 0);
        }
        // After 25 steps v is where the second row begins, and the next update starts from it. The
        // scroll thus depends on a draw between updates. In state 1 the value is left alone, which
        // holds the picture.
        if (r == 0 && t->state == 0)
            t->work[GLYPHS_WORK_SEED] = int32_t(v);
    }
    gx_end();
    gx_set_texture_stage_preset(STAGE_ADD);
}

void menu_glyphs_destroy(Task* t)
{
    // The popup is kept without a serial, so its active flag and create function are checked
    // first. The record may have gone to another task by now, and that one must not be killed.
    if (Task* popup = static_cast<Task*>(t->ptrs[0]); popup && popup->active &&
                                                       popup->create_fn == popup_pickup_create)
        task_kill_with_destroy(popup);
    t->ptrs[0] = nullptr;
}
