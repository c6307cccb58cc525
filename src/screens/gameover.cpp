/*
 * Runs the screen shown after a lost play: it darkens the picture on the screen, lets the player
 * choose and hands over to what follows. The create callback sets up the task and its callbacks;
 * from then on the update moves the veil and the choice, the draw reads both, and the confirm
 * callback acts on the choice. Whether a save image is ready is tested in all three, so that
 * continuing is neither selectable, drawn nor carried out without one. An active extra pack
 * overrides the choice on confirm. The destroy callback lifts the transition pause.
 */
#include "screens/gameover.h"

#include "audio/bgm.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/pacing.h"
#include "core/task.h"
#include "data/extra_pack.h"
#include "data/text_draw.h"
#include "data/userfiles.h"
#include "input/bindings.h"
#include "input/keyboard.h"
#include "render/compose.h"
#include "render/fade.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "render/view.h"
#include "save/save.h"
#include "screens/exstage.h"
#include "screens/title.h"
#include "world/flags.h"
#include "world/objects.h"
#include "world/slot.h"

namespace {

constexpr int32_t MUSIC_GAMEOVER = 44, MUSIC_FADE_IN = 6;
// Twenty steps of 7.65 make 153, so the veil is full after about 20 frames and stays at 60 percent
// of 255, with the picture still visible beneath it.
constexpr float VEIL_STEP = 7.65f, VEIL_FULL = 153.0f;
constexpr int16_t FRAME_CLEAR_LIST = 59;
constexpr int32_t CHOICE_COUNT = 2;
constexpr float SCREEN_W = 640.0f, SCREEN_H = 480.0f;
constexpr int32_t PICTURES_ABOVE_ROOM = 20;

// The pictures on the "font02" sheet: texel rectangle and place.
struct SheetPiece {
    float u, v, w, h, x, y;
};
constexpr SheetPiece gameover_piece = {271, 120, 223, 24, 209, 155};
constexpr SheetPiece choice_pieces[CHOICE_COUNT] = {
    {719, 135, 122, 15, 259, 265},  // continue
    {752, 120, 66, 15, 287, 295},   // title
};

void draw_piece(const SheetPiece& p, float z)
{
    text_draw_font02_rect(p.u, p.v, p.w, p.h, p.x, p.y, z, 255);
}

// A whole-screen quad of one colour under texture-stage preset 3.
void screen_quad(uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue)
{
    // The corners run round the screen from the top left: top right, bottom right, bottom left.
    // Pairing xs and ys in another order would cross the quad.
    const float xs[4] = {0.0f, SCREEN_W, SCREEN_W, 0.0f};
    const float ys[4] = {0.0f, 0.0f, SCREEN_H, SCREEN_H};
    gx_begin(GX_QUADS, 4);
    for (int i = 0; i < 4; i++) {
        gx_vertex_pos(xs[i], ys[i], float(GAMEOVER_DEPTH));
        gx_vertex_colour(alpha, red, green, blue);
        gx_vertex_uv(0.0f, 0.0f);
    }
    gx_end();
}

// Leaving for the title or for the save image: the dying mark goes and the
// per-frame flag clearer starts anew.
void leave_play()
{
    flag_words[0] &= ~GAMEOVER_FW0_DYING;
    if (!task_create(FRAME_CLEAR_LIST, game_frame_clear_create))
        slot_clear_args();
}

}  // namespace

void menu_gameover_create(Task* t)
{
    SpriteRecord* s = &t->sprite;
    // The sprite takes the screen texture at its full 640 by 480 size, which the draw shows as the
    // frozen picture.
    sprite_init_on_screen_texture1(s);
    sprite_set_uv_keep_size(s, 0.0f, 0.0f, SCREEN_W, SCREEN_H);
    s->width = SCREEN_W;
    s->height = SCREEN_H;

    t->work[GAMEOVER_WORK_CHOICE] = GAMEOVER_CONTINUE;
    t->floats[GAMEOVER_FLOAT_VEIL] = 0.0f;
    t->floats[GAMEOVER_FLOAT_VEIL_STEP] = VEIL_STEP;
    t->update_fn = menu_gameover_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = menu_gameover_draw;
    t->after_hit_fn = menu_gameover_confirm;
    t->destroy_fn = menu_gameover_destroy;
    t->depth = GAMEOVER_DEPTH;

    bgm_request(MUSIC_GAMEOVER, BGM_MODE_PLAY, MUSIC_FADE_IN);
    se_stop_all();
    // No tint left from the play: nothing taken from the picture.
    fade_set_overlay_state(fade_state.overlay_x, fade_state.overlay_y, fade_state.overlay_width,
                           fade_state.overlay_height, 0, 0, 0, 0, 255);
    // The counter is reached through a pointer that may be null, hence the test.
    if (slow_motion_frames)
        *slow_motion_frames = 0;
}

bool menu_gameover_update(Task* t)
{
    float& veil = t->floats[GAMEOVER_FLOAT_VEIL];
    veil += t->floats[GAMEOVER_FLOAT_VEIL_STEP];
    if (veil > VEIL_FULL)
        veil = VEIL_FULL;

    int32_t& choice = t->work[GAMEOVER_WORK_CHOICE];
    // Repeated on each update while there is no image, so the choice cannot leave the title and
    // the keys below are not read.
    if (!save_image_ready) {
        choice = GAMEOVER_TITLE;
        return true;
    }
    // Both directions wrap. Moving up adds the count before subtracting one, because from choice 0
    // a plain -1 % 2 would give -1 in C++, not 1.
    if (action_test_system(KEY_PRESSED, SYSTEM_DOWN))
        choice = (choice + 1) % CHOICE_COUNT;
    else if (action_test_system(KEY_PRESSED, SYSTEM_UP))
        choice = (choice + CHOICE_COUNT - 1) % CHOICE_COUNT;
    return true;
}

void menu_gameover_draw(Task* t)
{
    gx_set_blend_preset(2);
    {
        // The frozen picture and its veil lie on the screen plane in two-eye output.
        const bool two_eye = gx_two_eye_output();
        // Kept so that it can be put back after the veil; left at zero it would flatten the texts
        // drawn next as well.
        const float kept = gx_parallax_scale;
        if (two_eye)
            gx_parallax_scale = 0.0f;
        sprite_bind_texture(&t->sprite);
        sprite_draw_quad(&t->sprite, 0.0f, 0.0f, float(GAMEOVER_DEPTH), 0);
        gx_set_texture_stage_preset(3);
        // After the player's end sequence neither branch applies, and the frozen picture itself
        // stays as the ground.
        if (t->ints[GAMEOVER_INT_MODE] == GAMEOVER_AFTER_RESTART)
            screen_quad(255, 255, 255, 255);
        else if (t->ints[GAMEOVER_INT_MODE] == GAMEOVER_AFTER_RUN)
            screen_quad(255, 0, 0, 0);
        // Drawn after the ground, so it darkens whichever one is there. The alpha is at most 153
        // and fits in 8 bits.
        screen_quad(uint8_t(int32_t(t->floats[GAMEOVER_FLOAT_VEIL])), 0, 0, 0);
        if (two_eye)
            gx_parallax_scale = kept;
    }

    // The sheet's white pictures with their colour taken away: black keeps them
    // white, cyan leaves them red.
    gx_set_texture_stage_preset(2);
    gx_set_texture_stage_preset(4);
    gx_set_blend_preset(2);
    const float z = float(object_depth_base + PICTURES_ABOVE_ROOM);
    text_set_colour(0, 0, 0, 0);
    draw_piece(gameover_piece, z);
    if (!(flag_words[4] & GAMEOVER_FW4_NO_CHOICES)) {
        const int32_t choice = t->work[GAMEOVER_WORK_CHOICE];
        // Without a save image the loop starts at the title, so the continue picture is left out
        // and the title keeps its place.
        for (int32_t c = save_image_ready ? GAMEOVER_CONTINUE : GAMEOVER_TITLE; c < CHOICE_COUNT; c++) {
            if (c == choice)
                text_set_colour(0, 255, 255, 0);
            else
                text_set_colour(0, 0, 0, 0);
            draw_piece(choice_pieces[c], z);
        }
        gx_set_texture_stage_preset(2);
    }
    gx_hand_over_overlay();
}

// Returning true keeps the screen open and false ends it. The order of the tests matters: an extra
// pack is left whatever the choice, then the title is handled, and only then the save image.
bool menu_gameover_confirm(Task* t)
{
    if (flag_words[0] & FW0_ACTIONS_OFF)
        return true;
    if (!action_pressed(0, ACTION_CONFIRM))
        return true;
    if (extra_pack_active) {
        // The pack is left before the select screen is created, so that screen starts without it.
        data_leave_pack();
        if (!task_create(GAMEOVER_LIST, exstage_select_create))
            slot_clear_args();
        return false;
    }
    if (t->work[GAMEOVER_WORK_CHOICE] == GAMEOVER_TITLE) {
        leave_play();
        title_open();
        return false;
    }
    // The create callback starts on continue even when there is no image, and only an update moves
    // the choice to the title, so the image is tested again here.
    if (!save_image_ready)
        return true;
    leave_play();
    // The bit is set only for the length of the restore call, so code running inside it can tell a
    // restore from normal play.
    flag_words[1] |= FW1_RESTORING;
    save_restore_image(save_build_buffer);
    flag_words[1] &= ~FW1_RESTORING;
    return false;
}

// Undoes the transition pause whichever way the screen is left, since the ways out of the confirm
// callback do not do it themselves. The window is first requested and then applied at once.
void menu_gameover_destroy(Task*)
{
    task_pause_bits &= ~TASK_PAUSE_TRANSITION;
    task_request_run_window(0, 26);
    task_apply_pending_window();
}
