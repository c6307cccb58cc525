#include "screens/title.h"

#include "audio/bgm.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/system.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "core/window_words.h"
#include "data/text_draw.h"
#include "data/userfiles.h"
#include "input/bindings.h"
#include "input/pad.h"
#include "platform/files.h"
#include "render/compose.h"
#include "render/fade.h"
#include "render/gx.h"
#include "render/view.h"
#include "save/options.h"
#include "save/save.h"
#include "save/save_screen.h"
#include "screens/attract.h"
#include "screens/exstage.h"
#include "screens/menu_config.h"
#include "screens/menu_draw.h"
#include "screens/opening.h"
#include "screens/title_intro.h"
#include "world/flags.h"
#include "world/objects.h"
#include "world/scriptdata.h"
#include "world/slot.h"
#include "world/wipe.h"

uint8_t title_entry_available[TITLE_ENTRY_COUNT] = {};

namespace {

constexpr int32_t ROOM_DEPTH = -65;
constexpr float CLOCK_STEP_MS = 16.66666666f;
constexpr int32_t MUSIC_TITLE = 1;
constexpr int32_t MUSIC_FADE_IN = 6, MUSIC_IDLE_FADE = 90, MUSIC_NEW_GAME_FADE = 120;
constexpr int32_t IDLE_FADE_STEP = 8;
constexpr float COVER_STEP = 2.5f;
constexpr float MENU_FADE_STEP = 0.1f;
constexpr int16_t FRAME_CLEAR_LIST = 59;
constexpr uint16_t FLAG_GAME_STARTED = 842;
constexpr int SOUND_CURSOR = 18, SOUND_NEW_GAME = 0, SOUND_CHOSEN = 120, SOUND_CONFIG_LEFT = 121;
constexpr float COVER_DEPTH = -5.0f;
constexpr uint8_t CONFIG_VEIL = 200;
constexpr int32_t CONFIG_VEIL_ABOVE_ROOM = 15;
constexpr int TITLE_WORK_QUIT_FIRST = 24;  // two words cleared on quitting
constexpr int TITLE_WORK_LAST = 25;        // work slots 20..25 start at 0
constexpr int TITLE_FLOAT_UNUSED = 11;

// The intro: when each child appears (title clock, whole milliseconds), and the
// menu after the last.
struct IntroStep {
    int32_t at_ms;
    int slot;
    TaskFn creator;
};
constexpr IntroStep intro_steps[TITLE_STAGE_MENU] = {
    {300, TITLE_PTR_LOGO1, title_logo1_create},
    {3600, TITLE_PTR_LOGO2, title_logo2_create},
    {3900, TITLE_PTR_SPARKLES, title_sparkle_spawner_create},
    {7000, -1, nullptr},
};

// The menu's pictures on the "font02" sheet: texel rectangle and place.
struct SheetPiece {
    float u, v, w, h, x, y;
};
constexpr SheetPiece entry_pieces[TITLE_ENTRY_COUNT] = {
    {494, 120, 73, 15, 284, 258},  {567, 120, 122, 15, 259, 286}, {689, 120, 63, 15, 289, 314},
    {521, 150, 161, 15, 240, 342}, {494, 135, 89, 15, 276, 370},  {583, 135, 136, 15, 252, 398},
};
constexpr SheetPiece heading_piece = {374, 144, 118, 16, 269, 206};
constexpr SheetPiece help_piece = {521, 169, 503, 15, 68, 428};
constexpr float ENTRY_DEPTH = -65.0f, HEADING_DEPTH = -50.0f, HELP_DEPTH = -65.0f;
constexpr float ENTRY_ALPHA = 255.0f, UNAVAILABLE_ALPHA = 77.0f, HELP_ALPHA = 128.0f;

void play(int id)
{
    se_play(id, 15);
}

// A child on the title's own list with the title as its pointer argument; left
// empty when no record is free, and the title goes on without it.
void make_child(Task* title, int slot, TaskFn creator)
{
    task_push_ptr(title);
    Task* child = task_create(title->list, creator);
    if (!child)
        slot_clear_args();
    title->ptrs[slot] = child;
    title->work[TITLE_WORK_SERIAL_FIRST + slot] = child ? int32_t(child->serial) : 0;
}

Task* child(const Task* title, int slot)
{
    return TaskRef(title->ptrs[slot], title->work[TITLE_WORK_SERIAL_FIRST + slot]).get();
}

// The slot saved last, by the files' last-write times (ties: the lower slot).
int16_t newest_slot()
{
    int16_t newest = -1;
    FileTime newest_time{0, 0};
    for (int32_t slot = 0; slot < SAVE_SLOT_COUNT; slot++) {
        FileTime t{};
        if (save_get_slot_time(&t, slot) && files_time_compare(t, newest_time) > 0) {
            newest_time = t;
            newest = int16_t(slot);
        }
    }
    return newest;
}

void set_grey_overlay(uint8_t level)
{
    fade_set_overlay_state(fade_state.overlay_x, fade_state.overlay_y, fade_state.overlay_width,
                           fade_state.overlay_height, 0, level, level, level, fade_state.overlay_alpha);
}

// The next available entry from the cursor in steps of `by`, wrapping round.
int32_t next_entry(int32_t cursor, int32_t by)
{
    for (int i = 0; i < TITLE_ENTRY_COUNT; i++) {
        cursor = (cursor + by + TITLE_ENTRY_COUNT) % TITLE_ENTRY_COUNT;
        if (title_entry_available[cursor])
            break;
    }
    return cursor;
}

void skip_intro(Task* t)
{
    int32_t& stage = t->work[TITLE_WORK_STAGE];
    flag_words[2] |= TITLE_FW2_INTRO_SKIPPED;
    for (int s = stage; s < TITLE_STAGE_MENU; s++)
        if (intro_steps[s].creator)
            make_child(t, intro_steps[s].slot, intro_steps[s].creator);
    if (stage == 0)
        flag_words[4] &= ~TITLE_FW4_SKIP_INTRO;
    stage = TITLE_STAGE_MENU;
    t->work[TITLE_WORK_MENU] = TITLE_MENU_SHOWN;
    t->work[TITLE_WORK_WAIT_RELEASE] = 1;
}

void run_intro(Task* t)
{
    int32_t& stage = t->work[TITLE_WORK_STAGE];
    const bool skip_asked = action_any_pressed() || (stage == 0 && (flag_words[4] & TITLE_FW4_SKIP_INTRO));
    if (!(flag_words[2] & TITLE_FW2_INTRO_SKIPPED) && skip_asked) {
        skip_intro(t);
        return;
    }
    const IntroStep& step = intro_steps[stage];
    if (t->work[TITLE_WORK_CLOCK] < step.at_ms)
        return;
    if (step.creator)
        make_child(t, step.slot, step.creator);
    if (++stage == TITLE_STAGE_MENU)
        t->work[TITLE_WORK_MENU] = TITLE_MENU_SHOWN;
}

void run_menu(Task* t)
{
    int32_t& idle = t->work[TITLE_WORK_IDLE];
    int32_t& cursor = t->work[TITLE_WORK_CURSOR];
    if (++idle > TITLE_IDLE_FRAMES) {
        t->work[TITLE_WORK_STAGE] = TITLE_STAGE_IDLE_FADE;
        t->work[TITLE_WORK_FADE] = 0;
        bgm_request(-1, BGM_MODE_STOP, MUSIC_IDLE_FADE);
        return;
    }
    int32_t by = 0;
    if (action_test_system(1, SYSTEM_DOWN))
        by = 1;
    else if (action_test_system(1, SYSTEM_UP))
        by = -1;
    if (by == 0)
        return;
    play(SOUND_CURSOR);
    idle = 0;
    cursor = next_entry(cursor, by);
}

// False when no record was free (the pushed arguments are dropped).
bool create_on(int16_t list, TaskFn creator)
{
    if (task_create(list, creator))
        return true;
    slot_clear_args();
    return false;
}

// False once the attract sequence has taken over.
bool run_idle_fade(Task* t)
{
    int32_t& level = t->work[TITLE_WORK_FADE];
    if (level < 255) {
        level += IDLE_FADE_STEP;
        if (level < 255) {
            set_grey_overlay(uint8_t(level));
            return true;
        }
    }
    if (title_music_may_stop() && bgm_current_track != -1)
        return true;
    set_grey_overlay(0);
    if (create_on(ATTRACT_LIST, demo_attract_create))
        return false;
    // No sequence to hand over to: the menu comes back with its music, as the
    // sequence's end would bring it.
    t->work[TITLE_WORK_STAGE] = TITLE_STAGE_MENU;
    t->work[TITLE_WORK_IDLE] = 0;
    bgm_request(MUSIC_TITLE, BGM_MODE_PLAY, MUSIC_FADE_IN);
    return true;
}

// Flag 842 marks a game begun from the title; its message goes into the log.
void mark_game_started()
{
    game_flags[FLAG_GAME_STARTED] = 1;
    scriptdata_log_flag(FLAG_GAME_STARTED);
}

// The entry under the cursor; false when the title ends.
bool choose(Task* t)
{
    // The configuration page starts afresh from any choice.
    restart_prompt_state = 0;
    restart_choice = 0;
    menu_restart_on = 0;
    menu_restart_fade = 0.0f;
    filter_available = gx_effect != nullptr;

    switch (t->work[TITLE_WORK_CURSOR]) {
    case TITLE_ENTRY_NEW_GAME:
        t->state = TITLE_NEW_GAME;
        play(SOUND_NEW_GAME);
        t->floats[TITLE_FLOAT_COVER] = 0.0f;
        bgm_request(-1, BGM_MODE_STOP, MUSIC_NEW_GAME_FADE);
        flag_words[4] |= TITLE_FW4_NEW_GAME;
        return true;
    case TITLE_ENTRY_CONTINUE:
        if (!save_image_ready)
            return true;
        create_on(FRAME_CLEAR_LIST, game_frame_clear_create);
        flag_words[0] &= ~TITLE_FW0_CLEARED_ON_CONTINUE;
        flag_words[1] |= FW1_RESTORING;
        save_restore_image(save_build_buffer);
        flag_words[4] &= ~TITLE_FW4_CLEARED_ON_CHOICE;
        flag_words[1] &= ~FW1_RESTORING;
        mark_game_started();
        play(SOUND_CHOSEN);
        return false;
    case TITLE_ENTRY_LOAD:
        task_push_int(1);
        task_push_int(0);
        task_push_ptr(t);
        flag_words[4] &= ~TITLE_FW4_CLEARED_ON_CHOICE;
        play(SOUND_CHOSEN);
        // A slot screen that could not be made is closed at once: the menu stays.
        return !create_on(TITLE_LIST, save_screen_create);
    case TITLE_ENTRY_EXTRA:
        t->state = TITLE_LEAVING_FOR_EXTRA;
        flag_words[4] &= ~TITLE_FW4_CLEARED_ON_CHOICE;
        play(SOUND_CHOSEN);
        return true;
    case TITLE_ENTRY_CONFIG:
        t->state = TITLE_CONFIGURING;
        task_push_ptr(t);
        // Nothing would hand the title back from a page that could not be made.
        if (!create_on(TITLE_LIST, title_config_create))
            t->state = TITLE_RUNNING;
        flag_words[4] &= ~TITLE_FW4_CLEARED_ON_CHOICE;
        play(SOUND_CHOSEN);
        return true;
    default:
        play(SOUND_CHOSEN);
        t->state = TITLE_QUITTING;
        t->work[TITLE_WORK_QUIT_FIRST] = t->work[TITLE_WORK_QUIT_FIRST + 1] = 0;
        flag_words[4] &= ~TITLE_FW4_CLEARED_ON_CHOICE;
        return true;
    }
}

// The new game's cover darkens to black over 103 frames; then the opening demo.
bool run_new_game(Task* t)
{
    float& cover = t->floats[TITLE_FLOAT_COVER];
    cover += COVER_STEP;
    if (cover <= 255.0f)
        return true;
    if (!create_on(OPENING_LIST, demo_opening_create)) {
        // No opening to hand over to: the new game never began, and the menu
        // comes back uncovered with its music.
        t->state = TITLE_RUNNING;
        cover = 0.0f;
        flag_words[4] &= ~TITLE_FW4_NEW_GAME;
        bgm_request(MUSIC_TITLE, BGM_MODE_PLAY, MUSIC_FADE_IN);
        return true;
    }
    create_on(FRAME_CLEAR_LIST, game_frame_clear_create);
    flag_words[4] &= ~(TITLE_FW4_CLEARED_ON_CHOICE | TITLE_FW4_CLEARED_ON_PLAY);
    mark_game_started();
    return false;
}

}  // namespace

void title_reset()
{
    for (uint8_t& a : title_entry_available)
        a = 0;
}

// The idle fade-out waits for the music to stop, unless no music can play or the
// requests are held to their track: then it would wait for ever.
bool title_music_may_stop()
{
    return !(flag_words[4] & BGM_FW4_HOLD) && bgm_tracks.count > 0;
}

Task* title_open()
{
    task_push_int(0);
    Task* t = task_create(TITLE_LIST, title_create);
    if (!t)
        slot_clear_args();
    return t;
}

void title_create(Task* t)
{
    // No tint: nothing added to the picture.
    fade_set_overlay_state(fade_state.overlay_x, fade_state.overlay_y, fade_state.overlay_width,
                           fade_state.overlay_height, 1, 0, 0, 0, fade_state.overlay_alpha);
    task_pause_bits &= ~TASK_PAUSE_TRANSITION;
    object_depth_base = ROOM_DEPTH;

    t->update_fn = title_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->after_hit_fn = title_confirm;
    t->draw_fn = title_draw;
    t->destroy_fn = title_destroy;
    t->depth = TITLE_DEPTH;
    t->work[TITLE_WORK_CURSOR] = 0;
    t->work[TITLE_WORK_MENU] = 0;
    t->work[TITLE_WORK_WAIT_RELEASE] = 0;

    title_entry_available[TITLE_ENTRY_NEW_GAME] = 1;
    title_entry_available[TITLE_ENTRY_CONTINUE] = save_image_ready;
    title_entry_available[TITLE_ENTRY_EXTRA] = 1;
    title_entry_available[TITLE_ENTRY_CONFIG] = 1;
    title_entry_available[TITLE_ENTRY_QUIT] = 1;
    save_cursor_slot = -1;
    title_entry_available[TITLE_ENTRY_LOAD] = 0;
    // Loading needs the save folder, which only a usable options file opens.
    if (system_flag(SYSF_SAVE_ENABLED)) {
        save_cursor_slot = newest_slot();
        title_entry_available[TITLE_ENTRY_LOAD] = save_cursor_slot != -1;
    }
    if (title_entry_available[TITLE_ENTRY_CONTINUE])
        t->work[TITLE_WORK_CURSOR] = TITLE_ENTRY_CONTINUE;
    else if (title_entry_available[TITLE_ENTRY_LOAD] && save_any_slot_exists())
        t->work[TITLE_WORK_CURSOR] = TITLE_ENTRY_LOAD;

    // The overlay drawer's depth is its int argument: given, not left to the record.
    task_push_int(0);
    make_child(t, TITLE_PTR_OVERLAY, fade_overlay_create);
    for (int slot = TITLE_PTR_BACKDROP; slot < TITLE_CHILDREN; slot++) {
        t->ptrs[slot] = nullptr;
        t->work[TITLE_WORK_SERIAL_FIRST + slot] = 0;
    }
    flag_words[2] &= ~TITLE_FW2_ATTRACT_BITS;

    t->floats[TITLE_FLOAT_CLOCK] = 0.0f;
    t->floats[TITLE_FLOAT_MENU_ALPHA] = 1.0f;
    t->floats[TITLE_FLOAT_UNUSED] = 0.0f;
    t->floats[TITLE_FLOAT_COVER] = 0.0f;
    for (int w = TITLE_WORK_CLOCK; w <= TITLE_WORK_LAST; w++)
        t->work[w] = 0;
}

bool title_update(Task* t)
{
    switch (t->state) {
    case TITLE_STARTING:
        make_child(t, TITLE_PTR_BACKDROP, title_backdrop_create);
        t->state = TITLE_RUNNING;
        bgm_request(MUSIC_TITLE, BGM_MODE_PLAY, MUSIC_FADE_IN);
        return true;
    case TITLE_RUNNING: {
        float& clock = t->floats[TITLE_FLOAT_CLOCK];
        clock += CLOCK_STEP_MS;
        t->work[TITLE_WORK_CLOCK] = int32_t(clock);
        const int32_t stage = t->work[TITLE_WORK_STAGE];
        if (stage < TITLE_STAGE_MENU)
            run_intro(t);
        else if (stage == TITLE_STAGE_MENU)
            run_menu(t);
        else
            return run_idle_fade(t);
        return true;
    }
    case TITLE_QUITTING:
        // Asked every frame: the window thread carries out one request at a time.
        app_post_window_request(WINDOW_REQUEST_DESTROY);
        return true;
    case TITLE_LEAVING_FOR_EXTRA: {
        float& alpha = t->floats[TITLE_FLOAT_MENU_ALPHA];
        alpha -= MENU_FADE_STEP;
        if (alpha > 0.0f)
            return true;
        alpha = 0.0f;
        if (create_on(t->list, exstage_select_create))
            return false;
        // No select to hand over to: the menu comes back.
        alpha = 1.0f;
        t->state = TITLE_RUNNING;
        return true;
    }
    default:
        return true;
    }
}

bool title_confirm(Task* t)
{
    if (t->state == TITLE_NEW_GAME)
        return run_new_game(t);
    if (t->state != TITLE_RUNNING || t->work[TITLE_WORK_STAGE] != TITLE_STAGE_MENU)
        return true;
    // The press that skipped the intro is not a choice: a frame without one comes first.
    if (t->work[TITLE_WORK_WAIT_RELEASE]) {
        if (!action_any_pressed())
            t->work[TITLE_WORK_WAIT_RELEASE] = 0;
        return true;
    }
    if (flag_words[0] & TITLE_FW0_CONFIRM_TAKEN) {
        flag_words[0] &= ~TITLE_FW0_CONFIRM_TAKEN;
        return true;
    }
    if (action_confirm_pressed() && !choose(t))
        return false;
    flag_words[0] &= ~TITLE_FW0_CONFIRM_TAKEN;
    return true;
}

void title_draw(Task* t)
{
    if (t->state == TITLE_CONFIGURING)
        return;
    gx_set_blend_preset(2);
    const float fade = t->floats[TITLE_FLOAT_MENU_ALPHA];
    if (t->work[TITLE_WORK_MENU] == TITLE_MENU_SHOWN) {
        // The sheet's pictures with their colour taken away: black keeps them as they are.
        gx_set_texture_stage_preset(4);
        for (int i = 0; i < TITLE_ENTRY_COUNT; i++) {
            if (i == t->work[TITLE_WORK_CURSOR])
                text_reset_colour();
            else
                text_set_colour(0, 0, 0, 0);
            const float base = i == TITLE_ENTRY_NEW_GAME || title_entry_available[i] ? ENTRY_ALPHA : UNAVAILABLE_ALPHA;
            const SheetPiece& p = entry_pieces[i];
            text_draw_font02_rect(p.u, p.v, p.w, p.h, p.x, p.y, ENTRY_DEPTH, uint8_t(int32_t(base * fade)));
        }
        text_set_colour(0, 0, 0, 0);
        text_draw_font02_rect(help_piece.u, help_piece.v, help_piece.w, help_piece.h, help_piece.x, help_piece.y,
                              HELP_DEPTH, uint8_t(int32_t(HELP_ALPHA * fade)));
        text_draw_font02_rect(heading_piece.u, heading_piece.v, heading_piece.w, heading_piece.h, heading_piece.x,
                              heading_piece.y, HEADING_DEPTH, uint8_t(int32_t(ENTRY_ALPHA * fade)));
    }
    const float cover = t->floats[TITLE_FLOAT_COVER];
    if (cover > 0.0f) {
        // The cover lies on the screen plane in both eyes.
        const bool two_eye = gx_two_eye_output();
        const float kept = gx_parallax_scale;
        if (two_eye)
            gx_parallax_scale = 0.0f;
        wipe_draw_black_screen(uint8_t(int32_t(cover)), COVER_DEPTH);
        if (two_eye)
            gx_parallax_scale = kept;
        gx_set_texture_stage_preset(2);
        gx_set_blend_preset(2);
    }
}

void title_destroy(Task* t)
{
    for (int slot = 0; slot < TITLE_CHILDREN; slot++) {
        if (Task* c = child(t, slot))
            task_kill_with_destroy(c);
        t->ptrs[slot] = nullptr;
    }
    flag_words[2] &= ~TITLE_FW2_INTRO_SKIPPED;
}

// ---- the configuration screen ----

void title_config_create(Task* t)
{
    for (int w = 0; w <= CONFIG_WORK_SUB_OPEN; w++)
        t->work[w] = 0;
    for (int f = CONFIG_FLOAT_ROW_RECT; f <= CONFIG_FLOAT_SCALE; f++)
        t->floats[f] = 0.0f;
    const Task* title = static_cast<const Task*>(t->ptrs[0]);
    t->work[TITLE_CONFIG_WORK_TITLE_SERIAL] = title ? int32_t(title->serial) : 0;
    t->depth = TITLE_CONFIG_DEPTH;
    t->update_fn = title_config_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = title_config_draw;
    config_key_device = input_device_kind.load();
}

bool title_config_update(Task* t)
{
    if (menu_config_input(t, 1))
        return true;
    if (Task* title = TaskRef(t->ptrs[0], t->work[TITLE_CONFIG_WORK_TITLE_SERIAL]).get())
        title->state = TITLE_RUNNING;
    play(SOUND_CONFIG_LEFT);
    // The press that closed the page is not the title's confirm.
    flag_words[0] |= TITLE_FW0_CONFIRM_TAKEN;
    options_pack();
    options_save(options_buffer);
    return false;
}

void title_config_draw(Task* t)
{
    wipe_draw_black_screen(CONFIG_VEIL, float(object_depth_base + CONFIG_VEIL_ABOVE_ROOM));
    gx_set_texture_factor(0);
    menu_config_draw(t);
}
