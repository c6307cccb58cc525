/*
 * Runs the menu as one task whose work, float and pointer slots hold its state, which the page
 * code reads and writes too. menu_create enters the asked page and makes the frame task; each
 * menu_update then handles the close key, moves the phase from created through opening, open and
 * closing to closed, switches pages and passes input to the page in t->state. menu_draw shows a
 * page only in the open phase. menu_close merely clears the open flag and marks the menu as
 * moving; the phases play the zoom out, menu_hit ends the run once they reach closed, and
 * menu_destroy releases what the menu owns. Leaving a page must come before t->state changes,
 * because the clean-up looks at the old page.
 */
#include "screens/menu.h"

#include <algorithm>

#include "audio/bgm.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "core/subslot.h"
#include "core/system.h"
#include "core/task.h"
#include "data/userfiles.h"
#include "input/bindings.h"
#include "input/pad.h"
#include "render/compose.h"
#include "render/fade.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "save/options.h"
#include "screens/hud_panel.h"
#include "screens/menu_config.h"
#include "screens/menu_draw.h"
#include "screens/menu_equip.h"
#include "screens/menu_items.h"
#include "screens/menu_log.h"
#include "screens/menu_memo.h"
#include "screens/menu_music.h"
#include "screens/menu_notices.h"
#include "screens/menu_viewer.h"
#include "world/flags.h"
#include "world/scriptdata.h"
#include "world/slot.h"

uint8_t menu_veil_alpha = 0;
Task* menu_cursor = nullptr;
Task* menu_page5_task = nullptr;
SubSlotPool* menu_weightbars = nullptr;
SubSlot* menu_weightbar_head = nullptr;

namespace {

constexpr int INPUT_BANK = 0;
constexpr int SOUND_PRIORITY = 15;
constexpr int SOUND_OPENS = 33;
constexpr int SOUND_PAGE = 58;
constexpr int ACTION_PAGE_PREVIOUS = 16;
constexpr int ACTION_PAGE_NEXT = 17;
constexpr int ACTION_CLOSE = 22;
constexpr int ACTION_PAGE_FIRST = 23;  // 23..30 open pages 0..7
constexpr int32_t PAGE4_NO_TRACK = -1;

constexpr float ZOOM_FOLDED = 1.15f;
constexpr float ZOOM_OPEN = 1.0f;
constexpr float ZOOM_STEP = 0.03f;
constexpr float BACKDROP_STEP = 0.01f;
constexpr int32_t DARKNESS_STEP = 5;
constexpr int32_t MARK_AFTER = 45;
constexpr int32_t SLOW_BLINK_EVERY = 10;
constexpr int32_t FAST_BLINK_EVERY = 3;
constexpr int32_t BLINK_TOP = 4;
constexpr int32_t PULSE_STEP = 5;
constexpr int32_t PULSE_TOP = 255;

// The veil: its update step while the menu opens or shows, and its after-hit steps.
constexpr int32_t VEIL_UPDATE_STEP = 16, VEIL_UPDATE_TOP = 160;
constexpr int32_t VEIL_HIT_RISE = 7, VEIL_HIT_TOP = 180, VEIL_HIT_FALL = 20;

constexpr int32_t HEADER_DEPTH = 15;
constexpr int BLEND_NORMAL = 2;
constexpr int BLEND_ADD = 4;
constexpr int STAGE_ADD = 2;
constexpr int STAGE_FLAT = 3;

// The angle runs from 0 to 90 degrees, so a cursor move takes nine steps after the update that
// starts it, fast at first and slowing toward the target as the sine flattens.
constexpr float CURSOR_ANGLE_STEP = 10.0f;
constexpr float CURSOR_ANGLE_END = 90.0f;
constexpr float CURSOR_CELL_X = 530.0f, CURSOR_CELL_Y = 110.0f, CURSOR_CELL = 30.0f;
constexpr float CURSOR_TWIN_DX = 14.0f, CURSOR_TWIN_DY = 12.0f;

bool pressed(int action)
{
    return action_pressed(INPUT_BANK, action) != 0;
}

bool any_fw(int word, uint32_t bits)
{
    return (flag_words[word] & bits) != 0;
}

// Kills a task this menu made, its destroy first; null does nothing.
void end_task(Task* t)
{
    if (t && t->active)
        task_kill_with_destroy(t);
}

// The kill runs menu_cursor_destroy, which already clears the pointer; clearing it here as well
// covers a cursor that was no longer active.
void end_cursor()
{
    end_task(menu_cursor);
    menu_cursor = nullptr;
}

// The hold flag goes with the task, so a page that held the keys cannot leave closing and page
// switching blocked on the next one.
void end_page5_task()
{
    end_task(menu_page5_task);
    menu_page5_task = nullptr;
    flag_words[2] &= ~MENU_FW2_PAGE_HOLDS;
}

// Both pointers are dropped together, since the head names a bar of the pool just freed.
void end_weightbars()
{
    if (menu_weightbars)
        task_subslot_pool_free(menu_weightbars);
    menu_weightbars = nullptr;
    menu_weightbar_head = nullptr;
}

// The frame task, while it is still this menu's.
Task* frame_of(Task* t)
{
    Task* frame = static_cast<Task*>(t->ptrs[MENU_PTR_FRAME]);
    if (!frame || !frame->active || frame->create_fn != menu_frame_create || frame->ptrs[MENU_FRAME_PTR_MENU] != t)
        return nullptr;
    return frame;
}

// options_pack must come first, as options_save is given the packed buffer. The changed flag stays
// set here; config_page_enter clears it.
void save_changed_options()
{
    if (menu_options_changed == 1 && system_flag(SYSF_SAVE_ENABLED)) {
        options_pack();
        options_save(options_buffer);
    }
}

// Page 4 goes back to the track it found.
void restore_page4_track(const Task* t)
{
    if (t->state == 4 && t->work[MENU_WORK_PAGE4_TRACK] != PAGE4_NO_TRACK)
        bgm_request(t->work[MENU_WORK_PAGE4_TRACK], 1, 6);
}

// Steps a counter 0..top..0 one toward its current end, turning there.
void step_bounce(int32_t& value, int32_t& falling, int32_t step, int32_t top)
{
    if (falling == 0) {
        value += step;
        if (value >= top) {
            value = top;
            falling = 1;
        }
    } else {
        value -= step;
        if (value <= 0) {
            value = 0;
            falling = 0;
        }
    }
}

// The close key: action 22 through the device's own binding.
bool close_key_allowed(const Task* t)
{
    if (t->state == MENU_PAGE_CONFIG && t->work[MENU_WORK_CONFIG_SUBPAGE] != 0)
        return false;
    return !any_fw(2, MENU_FW2_PAGE_HOLDS) && !any_fw(4, MENU_FW4_VIEWER_HOLDS) && menu_restart_on == 0 &&
           !any_fw(0, MENU_FW0_MOVING);
}

// Close to the rule for the close key, but it tests the viewer's screen flag instead of its hold
// flag, and leaves the restart prompt and the moving flag to the callers.
bool switching_allowed(const Task* t)
{
    if (t->state == MENU_PAGE_CONFIG && t->work[MENU_WORK_CONFIG_SUBPAGE] != 0)
        return false;
    return !any_fw(2, MENU_FW2_PAGE_HOLDS) && !any_fw(4, MENU_FW4_VIEWER_SCREEN);
}

// The previous or next available page, leaving the current one.
void step_page(Task* t, int32_t direction)
{
    if (t->state == MENU_PAGE_CONFIG)
        save_changed_options();
    menu_page_leave(t);
    menu_update_tabs();
    int32_t page = t->state;
    // Adding the page count keeps the remainder from going negative: from page 0 backward, (0 - 1
    // + 8) % 8 gives 7. Unavailable tabs are skipped, and the search can come back round to the
    // current page. At least one tab must be available, or the loop would not end.
    do
        page = (page + direction + MENU_PAGE_COUNT) % MENU_PAGE_COUNT;
    while (!menu_tabs[page]);
    t->state = page;
    menu_page_enter(t, page);
    se_play(SOUND_PAGE, SOUND_PRIORITY);
}

// At most one switch happens in a call, as each handled key returns at once.
void switch_pages(Task* t)
{
    if (!switching_allowed(t))
        return;
    // This key is read through its binding, so the moving flag is tested here; the other page keys
    // go through action_pressed, which reads as not pressed while that flag is set.
    if (!any_fw(0, MENU_FW0_MOVING) && action_bound_pressed(ACTION_PAGE_PREVIOUS) && menu_restart_on == 0) {
        step_page(t, -1);
        return;
    }
    if (pressed(ACTION_PAGE_NEXT) && menu_restart_on == 0) {
        step_page(t, +1);
        return;
    }
    menu_update_tabs();
    // The lowest-numbered available page wins when several keys are pressed together, and keys of
    // unavailable pages are passed over. The key of the page already shown closes the menu: on
    // page 3 that is action 23 + 3 = 26.
    for (int32_t page = 0; page < MENU_PAGE_COUNT; page++) {
        if (!pressed(ACTION_PAGE_FIRST + page) || !menu_tabs[page])
            continue;
        if (page == t->state) {
            menu_close(t);
        } else {
            menu_page_leave(t);
            t->state = page;
            menu_page_enter(t, page);
        }
        return;
    }
}

// The configuration page starts afresh: its sub-page words, the return to the
// title, the device its keys sub-page shows.
void config_page_enter(Task* t)
{
    for (int w = 20; w <= 22; w++)
        t->work[w] = 0;
    menu_restart_fade = 0.0f;
    config_key_device = input_device_kind.load();
    restart_prompt_state = 0;
    restart_choice = 0;
    menu_restart_on = 0;
    menu_options_changed = 0;
    filter_available = gx_effect != nullptr;
}

}  // namespace

// Only forgets the pointers; it ends no task and frees no pool, so those must already be gone.
void menu_reset()
{
    menu_veil_alpha = 0;
    menu_cursor = nullptr;
    menu_page5_task = nullptr;
    menu_weightbars = nullptr;
    menu_weightbar_head = nullptr;
    menu_options_changed = 0;
}

void menu_create(Task* t)
{
    // Gives the configuration page its way to close the menu.
    menu_config_close_menu = menu_close;
    menu_weightbars = nullptr;
    menu_weightbar_head = nullptr;
    sprite_init_on_system_texture3(&t->sprite);
    t->state = t->ints[MENU_INT_PAGE];
    t->depth = MENU_DEPTH;
    t->pause_mask = 0;
    menu_veil_alpha = 0;
    t->update_fn = menu_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = menu_draw;
    t->after_hit_fn = menu_hit;
    t->destroy_fn = menu_destroy;
    t->post_update_fn = nullptr;
    // These must be null before menu_page_enter below, which ends whatever task menu_cursor names.
    menu_page5_task = nullptr;
    menu_cursor = nullptr;
    // A page outside 0..7 (no caller asks for one) opens the first.
    if (t->state < 0 || t->state >= MENU_PAGE_COUNT)
        t->state = MENU_PAGE_ITEMS;
    menu_page_enter(t, t->state);

    // The zoom starts at its folded size and the phase at created, set after the page is entered.
    // The first update only advances the phase, so the zoom begins on the second.
    t->floats[MENU_FLOAT_ZOOM] = ZOOM_FOLDED;
    t->work[MENU_WORK_PHASE] = MENU_CREATED;
    t->work[MENU_WORK_DARKNESS] = 0;
    t->floats[MENU_FLOAT_OPEN_SCALE] = 0.0f;
    t->work[MENU_WORK_MARK] = 0;
    t->work[MENU_WORK_OPEN_FRAMES] = 0;
    t->floats[MENU_FLOAT_BACKDROP_SCALE] = 1.0f;

    // The fade is copied before menu_draw replaces the overlay's colour, which it does once a page
    // shows.
    menu_saved_fade = fade_state;
    flag_words[1] |= MENU_FW1_SHOWN;
    se_play(SOUND_OPENS, SOUND_PRIORITY);

    // The pushed pointer becomes the frame's pointer slot 0, through which it reads this menu's
    // zoom and which frame_of checks. If creation fails, the pushed argument is cleared so that it
    // does not wait for a later task, and the menu runs on without a frame.
    task_push_ptr(t);
    Task* frame = task_create(int16_t(t->list + 1), menu_frame_create);
    if (!frame)
        slot_clear_args();
    t->ptrs[MENU_PTR_FRAME] = frame;
    flag_words[3] |= MENU_FW3_SHOWN;

    menu_restart_on = 0;
    menu_light_on = 1;
    menu_frame_on = 1;
}

bool menu_update(Task* t)
{
    // Handled before the phase switch, so a close from the open phase moves to closing in this
    // same update; the zoom out then starts on the next one.
    if (close_key_allowed(t) && action_bound_pressed(ACTION_CLOSE))
        menu_close(t);

    // Works together with menu_hit. With both run once a frame while open, the veil gains 16 + 7 =
    // 23 a frame until it passes 160, after which this limit pulls it back to 160 and menu_hit
    // lifts it to 167. While closing, 16 up and 20 down leave it falling by 4.
    if (any_fw(0, MENU_FW0_OPEN | MENU_FW0_MOVING))
        menu_veil_alpha = uint8_t(std::min<int32_t>(menu_veil_alpha + VEIL_UPDATE_STEP, VEIL_UPDATE_TOP));
    else
        menu_veil_alpha = uint8_t(std::max<int32_t>(menu_veil_alpha - VEIL_UPDATE_STEP, 0));

    // Keeps the screen from shaking behind the menu. The item slot is also emptied each update,
    // before the page input below, so that no choice carries over from the last frame.
    screen_shake_offset = ShakeOffset{0.0f, 0.0f};
    t->work[MENU_ITEMS_WORK_ITEM] = MENU_ITEMS_NONE;

    float& zoom = t->floats[MENU_FLOAT_ZOOM];
    float& backdrop = t->floats[MENU_FLOAT_BACKDROP_SCALE];
    switch (t->work[MENU_WORK_PHASE]) {
    case MENU_CREATED:
        t->work[MENU_WORK_PHASE] = MENU_OPENING;
        break;
    case MENU_OPENING:
        t->work[MENU_WORK_DARKNESS] += DARKNESS_STEP;
        zoom -= ZOOM_STEP;
        backdrop -= BACKDROP_STEP;
        // The zoom is snapped to its end, as the steps need not land on it. The backdrop is not
        // snapped: the scale it reached is remembered so that menu_close can start the way back
        // from the same value. Clearing the moving flag is what lets the keys work.
        if (zoom < ZOOM_OPEN) {
            zoom = ZOOM_OPEN;
            t->work[MENU_WORK_PHASE] = MENU_OPEN;
            menu_light_on = 1;
            t->floats[MENU_FLOAT_OPEN_SCALE] = backdrop;
            flag_words[0] &= ~MENU_FW0_MOVING;
        }
        break;
    case MENU_OPEN:
        // The count is raised before the test, so the mark appears on the 46th open update.
        if (++t->work[MENU_WORK_OPEN_FRAMES] > MARK_AFTER)
            t->work[MENU_WORK_MARK] = 1;
        // menu_close does not touch the phase; the cleared open flag is its signal, picked up
        // here.
        if (!any_fw(0, MENU_FW0_OPEN))
            t->work[MENU_WORK_PHASE] = MENU_CLOSING;
        break;
    case MENU_CLOSING:
        t->work[MENU_WORK_DARKNESS] -= DARKNESS_STEP;
        zoom += ZOOM_STEP;
        backdrop += BACKDROP_STEP;
        if (zoom > ZOOM_FOLDED) {
            t->work[MENU_WORK_PHASE] = MENU_CLOSED;
            backdrop = 1.0f;
        }
        break;
    default:
        break;
    }

    // The slow blink takes 8 steps of 10 frames, so it repeats every 80 frames, and the fast one
    // every 24. The pulse needs 255 / 5 = 51 steps each way, 102 in all.
    const int32_t clock = ++t->work[MENU_WORK_BLINK_CLOCK];
    if (clock % SLOW_BLINK_EVERY == 0)
        step_bounce(t->work[MENU_WORK_BLINK_SLOW], t->work[MENU_WORK_BLINK_SLOW_DIR], 1, BLINK_TOP);
    if (clock % FAST_BLINK_EVERY == 0)
        step_bounce(t->work[MENU_WORK_BLINK_FAST], t->work[MENU_WORK_BLINK_FAST_DIR], 1, BLINK_TOP);
    step_bounce(t->work[MENU_WORK_PULSE], t->work[MENU_WORK_PULSE_DIR], PULSE_STEP, PULSE_TOP);

    // Switching comes before the input, so a newly entered page gets its first input call in the
    // same update. Input is passed on in every phase, including the zoom.
    switch_pages(t);
    switch (t->state) {
    case MENU_PAGE_ITEMS:
        menu_items_input(t);
        break;
    case MENU_PAGE_EQUIPMENT:
        menu_equip_input(t);
        break;
    case MENU_PAGE_CONFIG:
        menu_config_input(t, 0);
        break;
    case MENU_PAGE_LOG:
        menu_log_input(t);
        break;
    case MENU_PAGE_MEMO:
        menu_memo_input(t);
        break;
    case MENU_PAGE_MUSIC:
        menu_music_input(t);
        break;
    case MENU_PAGE_NOTICES:
        menu_notices_input(t);
        break;
    case MENU_PAGE_VIEWER:
        menu_viewer_input(t);
        break;
    default:
        break;
    }
    return true;
}

// Slots 0 to 4 and 12 to 17 restart the blinks and the pulse with each page. Slots 5 to 8 are left
// alone on purpose: they hold the phase, darkness, mark and open count, which must survive a page
// switch.
void menu_page_enter(Task* t, int32_t page)
{
    end_cursor();
    for (int f = 7; f <= 11; f++)
        t->floats[f] = 0.0f;
    for (int w = 0; w <= 4; w++)
        t->work[w] = 0;
    for (int w = 12; w <= 17; w++)
        t->work[w] = 0;
    switch (page) {
    case MENU_PAGE_ITEMS:
        menu_items_enter(t);
        break;
    case MENU_PAGE_EQUIPMENT:
        menu_equip_enter(t);
        break;
    case MENU_PAGE_CONFIG:
        config_page_enter(t);
        break;
    case MENU_PAGE_LOG:
        menu_log_enter(t);
        break;
    case MENU_PAGE_MEMO:
        menu_memo_enter(t);
        break;
    case MENU_PAGE_MUSIC:
        menu_music_enter(t);
        break;
    case MENU_PAGE_NOTICES:
        menu_notices_enter(t);
        break;
    case MENU_PAGE_VIEWER:
        menu_viewer_enter(t);
        break;
    default:
        break;
    }
    t->state = page;
    menu_page_current = uint8_t(page);
}

// Call it before t->state is changed, or the track of page 4 would not be restored. The cursor is
// not ended here; menu_page_enter does that.
void menu_page_leave(Task* t)
{
    se_play(SOUND_PAGE, SOUND_PRIORITY);
    restore_page4_track(t);
    end_weightbars();
    end_page5_task();
}

// Does nothing once the open flag is gone, so repeated calls are harmless. During the opening zoom
// the flag is still set but the moving flag stops the close itself, and only the notice call at
// the end runs.
void menu_close(Task* t)
{
    if (!any_fw(0, MENU_FW0_OPEN))
        return;
    if (!any_fw(0, MENU_FW0_MOVING)) {
        end_cursor();
        save_changed_options();
        restore_page4_track(t);
        end_page5_task();
        // Open off with moving on is the state that means closing; the phase code and both veil
        // steps read it. The task lives on until the zoom out has finished.
        flag_words[0] &= ~MENU_FW0_OPEN;
        flag_words[0] |= MENU_FW0_MOVING;
        t->floats[MENU_FLOAT_BACKDROP_SCALE] = t->floats[MENU_FLOAT_OPEN_SCALE];
        task_request_run_window(MENU_RUN_FIRST, MENU_RUN_END);
    }
    scriptdata_log_notice();
}

void menu_draw(Task* t)
{
    const float z = float(object_depth_base + HEADER_DEPTH);
    gx_bind_main_target();
    if (!any_fw(4, MENU_FW4_VIEWER_SCREEN))
        menu_draw_backdrop(0.0f, 0.0f, z, 640.0f, 480.0f, t->floats[MENU_FLOAT_BACKDROP_SCALE],
                           uint8_t(t->work[MENU_WORK_DARKNESS] & 255));

    // The veil is a plain black quad over the 640 by 480 screen, with menu_veil_alpha as its only
    // varying part. It lies over the backdrop and under the page, and the stage preset is put back
    // afterwards for the textured drawing.
    gx_set_texture_stage_preset(STAGE_FLAT);
    gx_set_blend_preset(BLEND_NORMAL);
    gx_begin(GX_QUADS, 4);
    const float xs[4] = {0.0f, 640.0f, 640.0f, 0.0f};
    const float ys[4] = {0.0f, 0.0f, 480.0f, 480.0f};
    for (int i = 0; i < 4; i++) {
        gx_vertex_pos(xs[i], ys[i], z);
        gx_vertex_colour(menu_veil_alpha, 0, 0, 0);
        gx_vertex_uv(0.0f, 0.0f);
    }
    gx_end();
    gx_set_texture_stage_preset(STAGE_ADD);

    // During the zoom only the backdrop and the veil are drawn here; the frame task draws the
    // window itself.
    if (t->work[MENU_WORK_PHASE] != MENU_OPEN)
        return;
    // No screen tint while a page shows.
    fade_set_overlay_state(fade_state.overlay_x, fade_state.overlay_y, fade_state.overlay_width,
                           fade_state.overlay_height, 1, 0, 0, 0, 255);
    switch (t->state) {
    case MENU_PAGE_ITEMS:
        menu_page0_draw(t->work[MENU_WORK_BLINK_SLOW], t);
        break;
    case MENU_PAGE_EQUIPMENT:
        menu_page1_draw(t);
        break;
    case MENU_PAGE_LOG:
        menu_page2_draw(t);
        break;
    case MENU_PAGE_MEMO:
        menu_page3_draw(t);
        break;
    case MENU_PAGE_MUSIC:
        menu_page4_draw(t->floats[MENU_MUSIC_FLOAT_ANGLE], t->work[MENU_MUSIC_WORK_BEAT],
                        t->floats[MENU_MUSIC_FLOAT_THUMB], float(t->work[MENU_MUSIC_WORK_ROW]),
                        t->work[MENU_MUSIC_WORK_MODE], t->work[MENU_MUSIC_WORK_FIRST]);
        break;
    case MENU_PAGE_NOTICES:
        menu_page6_draw(t);
        break;
    case MENU_PAGE_VIEWER:
        menu_page5_draw(t);
        break;
    case MENU_PAGE_CONFIG:
        menu_config_draw(t);
        break;
    default:
        break;
    }
    // An open memo entry and the viewer's screen take the place of the tab header, so it is left
    // out for both.
    const bool entry_open = t->state == MENU_PAGE_MEMO && t->work[MENU_MEMO_WORK_OPEN] != 0;
    if (!any_fw(4, MENU_FW4_VIEWER_SCREEN) && !entry_open && menu_frame_on)
        menu_draw_tab_header();
}

// The closed phase is noticed here, after the update that reached it: the run window goes back to
// the field's lists and the result turns false. Otherwise this is the second veil step of the
// frame, paired with the one in menu_update.
bool menu_hit(Task* t)
{
    if (t->work[MENU_WORK_PHASE] == MENU_CLOSED) {
        task_request_run_window(PLAY_RUN_FIRST, PLAY_RUN_END);
        return false;
    }
    if (any_fw(0, MENU_FW0_OPEN))
        menu_veil_alpha = uint8_t(std::min<int32_t>(menu_veil_alpha + VEIL_HIT_RISE, VEIL_HIT_TOP));
    else
        menu_veil_alpha = uint8_t(std::max<int32_t>(menu_veil_alpha - VEIL_HIT_FALL, 0));
    return true;
}

// The frame is looked up before its pointer is cleared, since frame_of needs it. Clearing the
// moving flag ends the closing that menu_close began and gives the game its keys back.
void menu_destroy(Task* t)
{
    end_weightbars();
    end_page5_task();
    end_task(frame_of(t));
    t->ptrs[MENU_PTR_FRAME] = nullptr;
    end_cursor();
    flag_words[1] &= ~MENU_FW1_SHOWN;
    flag_words[0] &= ~MENU_FW0_MOVING;
    flag_words[3] &= ~MENU_FW3_SHOWN;
    hud_panel_task_stop();
}

// The frame has no update of its own; it follows the menu's slots at draw time.
void menu_frame_create(Task* t)
{
    t->depth = MENU_FRAME_DEPTH;
    t->pause_mask = 0;
    t->update_fn = nullptr;
    t->after_hit_fn = nullptr;
    t->destroy_fn = nullptr;
    t->post_update_fn = nullptr;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = menu_frame_draw;
}

void menu_frame_draw(Task* t)
{
    const Task* menu = static_cast<const Task*>(t->ptrs[MENU_FRAME_PTR_MENU]);
    if (menu_frame_on && menu)
        menu_draw_window_frame(menu->floats[MENU_FLOAT_ZOOM], menu->work[MENU_WORK_MARK]);
    // The drawing state is put back even when no frame was drawn, so what follows can count on it.
    gx_set_texture_stage_preset(STAGE_ADD);
    gx_set_blend_preset(BLEND_NORMAL);
}

// The order of the pushes is the order of the slots: the three floats land in angle, start x and
// start y, where menu_cursor_create reads the position. The old cursor is ended first, so one
// exists at a time.
void menu_cursor_spawn(Task* menu, float x, float y)
{
    end_cursor();
    task_push_ptr(menu);
    task_push_float(0.0f);
    task_push_float(x);
    task_push_float(y);
    menu_cursor = task_create(int16_t(menu->list + 1), menu_cursor_create);
    if (!menu_cursor)
        slot_clear_args();
}

bool menu_cursor_idle()
{
    return menu_cursor && menu_cursor->state == MENU_CURSOR_IDLE;
}

// The move starts from where the cursor is now, even in the middle of another move. Halfway from x
// 100 to 200 it stands at 150 when the angle is 30; sent to 300 then, it starts again from 150
// with a span of 150.
void menu_cursor_move_to(float x, float y)
{
    Task* c = menu_cursor;
    if (!c)
        return;
    c->state = MENU_CURSOR_START;
    c->floats[MENU_CURSOR_FLOAT_ANGLE] = 0.0f;
    c->floats[MENU_CURSOR_FLOAT_START_X] = c->x;
    c->floats[MENU_CURSOR_FLOAT_START_Y] = c->y;
    c->floats[MENU_CURSOR_FLOAT_TARGET_X] = x;
    c->floats[MENU_CURSOR_FLOAT_TARGET_Y] = y;
}

void menu_cursor_create(Task* t)
{
    // The spawn point comes as the start of a move that has ended.
    t->x = t->floats[MENU_CURSOR_FLOAT_START_X];
    t->y = t->floats[MENU_CURSOR_FLOAT_START_Y];
    t->state = MENU_CURSOR_IDLE;
    t->depth = MENU_CURSOR_DEPTH;
    t->pause_mask = 0;
    for (int f = MENU_CURSOR_FLOAT_TARGET_X; f <= MENU_CURSOR_FLOAT_SPAN_Y; f++)
        t->floats[f] = 0.0f;
    sprite_init_on_system_texture4(&t->sprite);
    t->update_fn = menu_cursor_update;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = menu_cursor_draw;
    t->destroy_fn = menu_cursor_destroy;
}

bool menu_cursor_update(Task* t)
{
    // The cursor holds its place and its angle while the menu zooms, and carries on afterwards.
    if (any_fw(0, MENU_FW0_MOVING))
        return true;
    float* f = t->floats;
    // The starting update only fixes the span and the start; the angle first advances on the next
    // one.
    if (t->state == MENU_CURSOR_START) {
        t->state = MENU_CURSOR_MOVING;
        f[MENU_CURSOR_FLOAT_SPAN_X] = f[MENU_CURSOR_FLOAT_TARGET_X] - f[MENU_CURSOR_FLOAT_START_X];
        f[MENU_CURSOR_FLOAT_SPAN_Y] = f[MENU_CURSOR_FLOAT_TARGET_Y] - f[MENU_CURSOR_FLOAT_START_Y];
        t->x = f[MENU_CURSOR_FLOAT_START_X];
        t->y = f[MENU_CURSOR_FLOAT_START_Y];
    } else if (t->state == MENU_CURSOR_MOVING) {
        f[MENU_CURSOR_FLOAT_ANGLE] += CURSOR_ANGLE_STEP;
        // At 90 degrees the target is copied instead of computed, so the cursor rests exactly on
        // it without rounding error.
        if (f[MENU_CURSOR_FLOAT_ANGLE] >= CURSOR_ANGLE_END) {
            t->x = f[MENU_CURSOR_FLOAT_TARGET_X];
            t->y = f[MENU_CURSOR_FLOAT_TARGET_Y];
            t->state = MENU_CURSOR_IDLE;
        } else {
            const float s = math_sin_deg(f[MENU_CURSOR_FLOAT_ANGLE]);
            t->x = f[MENU_CURSOR_FLOAT_START_X] + s * f[MENU_CURSOR_FLOAT_SPAN_X];
            t->y = f[MENU_CURSOR_FLOAT_START_Y] + s * f[MENU_CURSOR_FLOAT_SPAN_Y];
        }
    }
    return true;
}

void menu_cursor_draw(Task* t)
{
    if (any_fw(0, MENU_FW0_MOVING))
        return;
    const Task* menu = static_cast<const Task*>(t->ptrs[MENU_CURSOR_PTR_MENU]);
    const int32_t frame = menu ? menu->work[MENU_WORK_BLINK_FAST] : 0;
    const float z = float(object_depth_base + HEADER_DEPTH);
    // The five blink frames lie under one another in the texture: frame 0 at v 110, frame 4 at 110
    // + 4 * 30 = 230.
    sprite_set_uv_rect(&t->sprite, CURSOR_CELL_X, CURSOR_CELL_Y + CURSOR_CELL * float(frame), CURSOR_CELL,
                       CURSOR_CELL);
    sprite_bind_texture(&t->sprite);
    gx_set_blend_preset(BLEND_ADD);
    // Eight vertices make two quads: the same cell drawn twice, the second moved by 14 and 12 and
    // turned by half, so the pair forms opposite corners. The additive blend is undone afterwards.
    gx_begin(GX_QUADS, 8);
    sprite_emit_quad_snapped(&t->sprite, t->x, t->y, z, 0);
    sprite_emit_quad_snapped(&t->sprite, t->x + CURSOR_TWIN_DX, t->y + CURSOR_TWIN_DY, z, SPRITE_TURN_HALF);
    gx_end();
    gx_set_blend_preset(BLEND_NORMAL);
}

// Clears the shared pointer only when it still names this task, so that a late end of an old
// cursor cannot drop a newer one.
void menu_cursor_destroy(Task* t)
{
    if (menu_cursor == t)
        menu_cursor = nullptr;
}
