// The result screen of a cleared extra stage.
#include <cmath>

#include "audio/bgm.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/task.h"
#include "data/extra_pack.h"
#include "data/text.h"
#include "data/text_draw.h"
#include "input/bindings.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "screens/exstage.h"
#include "world/objects.h"
#include "world/slot.h"
#include "world/wipe.h"

namespace {

constexpr int SOUND_LEAVE = 120;
constexpr int32_t MUSIC_FADE = 60;
constexpr int32_t DARKNESS_STEP = 4, DARKNESS_END = 120;
constexpr int32_t HEADINGS_STEP = 25;
constexpr float TITLE_SLIDE = 60.0f, SLIDE_STEP = 3.0f;
constexpr int32_t HIDDEN_STEP = 13;
constexpr float LABELS_START = 265.0f, LABELS_END = 205.0f;
constexpr int32_t SHRINK_FULL = 36, SHRINK_STEP = 2;
constexpr int32_t FADE_STEP = 8;
constexpr float TITLE_SIZE = 21.0f, LABEL_SIZE = 18.0f;
constexpr int SYSTEM_TEXT = 4, LINE_BEST = 277, LINE_CLEAR = 278, LINE_NEW_RECORD = 279;
constexpr float FADE_Z = -90.0f;
constexpr int BLEND_NORMAL = 2, STAGE_ADD = 2, STAGE_SUBTRACT = 4;

// The waits before phases 0..5 do their work.
constexpr int32_t phase_waits[6] = {10, 18, 8, 40, 50, 60};

// The active pack's title; an empty line without a pack.
const TextLine* pack_title()
{
    static const TextLine none{};
    return extra_pack_active && extra_pack_current ? text_table_line(extra_pack_current->title, 0, 0) : &none;
}

// Puts the whole screen in its final layout at once. Both a skipped and a fully played
// presentation end here, so a new animated value needs its end value set here too.
void finish_presentation(Task* t)
{
    t->floats[EXSTAGE_RESULT_FLOAT_TITLE_X] = t->floats[EXSTAGE_RESULT_FLOAT_TITLE_END];
    t->work[EXSTAGE_RESULT_WORK_DARKNESS] = DARKNESS_END;
    t->work[EXSTAGE_RESULT_WORK_HEADINGS] = 255;
    t->floats[EXSTAGE_RESULT_FLOAT_LABELS_X] = LABELS_END;
    // Relies on the hidden and shrink slots having consecutive indices between these two names.
    // Zero is the end value for them; a slot added in between would be zeroed as well.
    for (int w = EXSTAGE_RESULT_WORK_TITLE_HIDDEN; w <= EXSTAGE_RESULT_WORK_BEST_SHRINK; w++)
        t->work[w] = 0;
    // The record line is switched on only here, so it appears once the presentation is over or
    // skipped.
    if (t->ints[EXSTAGE_RESULT_INT_NEW_RECORD] == 1)
        t->work[EXSTAGE_RESULT_WORK_RECORD_LINE] = 1;
    t->state = EXSTAGE_RESULT_WAITING;
}

// One frame of the presentation's phases.
void present(Task* t)
{
    int32_t& phase = t->ints[EXSTAGE_RESULT_INT_PHASE];
    // A press during the presentation jumps to the end on this same frame. Leaving the screen is
    // handled in the waiting state, which is first looked at on the next update.
    if (action_any_pressed())
        phase = EXSTAGE_RESULT_LAST_PHASE;
    if (phase >= EXSTAGE_RESULT_LAST_PHASE) {
        finish_presentation(t);
        return;
    }
    int32_t& timer = t->work[EXSTAGE_RESULT_WORK_TIMER];
    // The timer counts up to the wait and then stays there, so the phase's work runs on each
    // following frame until next() zeroes it. Phase 0 spends 10 updates counting and starts its
    // work on the 11th. The last-phase constant must not exceed 6, the size of phase_waits.
    if (phase < 0 || timer < phase_waits[phase]) {
        timer++;
        return;
    }
    auto next = [&] {
        timer = 0;
        phase++;
    };
    switch (phase) {
    case 0: {
        int32_t& headings = t->work[EXSTAGE_RESULT_WORK_HEADINGS];
        headings += HEADINGS_STEP;
        // Ten steps of 25 give 250; the 11th gives 275, which is cut to 255 before the draw
        // narrows it to 8 bits.
        if (headings > 255) {
            headings = 255;
            next();
        }
        break;
    }
    case 1: {
        float& x = t->floats[EXSTAGE_RESULT_FLOAT_TITLE_X];
        const float end = t->floats[EXSTAGE_RESULT_FLOAT_TITLE_END];
        x = std::fmin(x + SLIDE_STEP, end);
        int32_t& hidden = t->work[EXSTAGE_RESULT_WORK_TITLE_HIDDEN];
        hidden -= HIDDEN_STEP;
        // Slide and reveal are timed to end together: 60 units at 3 take 20 frames, and 255 less
        // 19 steps of 13 is 8, so the 20th step goes below zero. If rounding leaves x just short
        // of its end, hidden drops below zero again on the next frame and the test is repeated.
        if (hidden < 0) {
            hidden = 0;
            if (x >= end)
                next();
        }
        break;
    }
    case 2: {
        float& x = t->floats[EXSTAGE_RESULT_FLOAT_LABELS_X];
        // The labels move left, from 265 to 205, so the clamp and the end test are the reverse of
        // the title's. They too need 20 frames.
        x = std::fmax(x - SLIDE_STEP, LABELS_END);
        int32_t& hidden = t->work[EXSTAGE_RESULT_WORK_LABELS_HIDDEN];
        hidden -= HIDDEN_STEP;
        if (hidden < 0) {
            hidden = 0;
            if (x <= LABELS_END)
                next();
        }
        break;
    }
    case 3:
    case 4: {
        // Phase 3 works on the clear time and phase 4 on the best time, one after the other. From
        // 36 in steps of 2 the value reaches 0 on the 18th frame, and the 19th goes below zero and
        // moves on.
        int32_t& shrink = t->work[phase == 3 ? EXSTAGE_RESULT_WORK_CLEAR_SHRINK : EXSTAGE_RESULT_WORK_BEST_SHRINK];
        shrink -= SHRINK_STEP;
        if (shrink < 0) {
            shrink = 0;
            next();
        }
        break;
    }
    // Phase 5 animates nothing; its wait of 60 frames is a pause before the final layout.
    default:
        next();
        break;
    }
}

}  // namespace

void exstage_result_create(Task* t)
{
    t->depth = EXSTAGE_RESULT_DEPTH;
    t->update_fn = exstage_result_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = exstage_result_draw;
    t->destroy_fn = obj_destroy_release_slot;
    se_stop_all();
    t->floats[EXSTAGE_RESULT_FLOAT_DEPTH] = float(foreground_depth);
    // Both times are copied into the task, so the draw does not depend on the globals afterwards.
    const int32_t clear = exstage_clear_frames;
    t->ints[EXSTAGE_RESULT_INT_CLEAR] = clear;
    t->ints[EXSTAGE_RESULT_INT_BEST] = exstage_best_frames;
    t->ints[EXSTAGE_RESULT_INT_PHASE] = 0;
    t->ints[EXSTAGE_RESULT_INT_NEW_RECORD] = 0;
    // Without an active pack there is no record to beat or keep.
    const int32_t best = exstage_best_frames;
    // A best of 0 stands for no time yet, so a first clear counts as a record. An equal time does
    // not: with a best of 3000 frames, 2999 is a record and 3000 is not.
    if (extra_pack_active && (clear < best || best == 0)) {
        t->ints[EXSTAGE_RESULT_INT_NEW_RECORD] = 1;
        record_write(clear);
        // The best line then shows the new time, not the one read above.
        t->ints[EXSTAGE_RESULT_INT_BEST] = clear;
    }
    const float width = text_measure_line(pack_title(), TITLE_SIZE);
    t->floats[EXSTAGE_RESULT_FLOAT_TITLE_WIDTH] = width;
    // Centres the title on the 640-wide screen: a width of 200 ends at x 220 and, 60 further left,
    // starts at 160.
    t->floats[EXSTAGE_RESULT_FLOAT_TITLE_END] = (640.0f - width) / 2.0f;
    t->floats[EXSTAGE_RESULT_FLOAT_TITLE_X] = t->floats[EXSTAGE_RESULT_FLOAT_TITLE_END] - TITLE_SLIDE;
    t->floats[EXSTAGE_RESULT_FLOAT_LABELS_X] = LABELS_START;
    // These count how much of the text is taken away: 255 hides it and 0 shows it in full.
    t->work[EXSTAGE_RESULT_WORK_TITLE_HIDDEN] = 255;
    t->work[EXSTAGE_RESULT_WORK_LABELS_HIDDEN] = 255;
    t->work[EXSTAGE_RESULT_WORK_DARKNESS] = 0;
    t->work[EXSTAGE_RESULT_WORK_HEADINGS] = 0;
    t->work[EXSTAGE_RESULT_WORK_RECORD_LINE] = 0;
    t->work[EXSTAGE_RESULT_WORK_CLEAR_SHRINK] = SHRINK_FULL;
    t->work[EXSTAGE_RESULT_WORK_BEST_SHRINK] = SHRINK_FULL;
    // Read by the draw from the first frame: set here, not left to the record.
    t->work[EXSTAGE_RESULT_WORK_TIMER] = 0;
    t->work[EXSTAGE_RESULT_WORK_FADE] = 0;
    t->state = EXSTAGE_RESULT_DARKENING;
}

// Runs through darkening, presenting, waiting, fading and leaving in that order, with at most one
// change of state per update. Returning false in the last state ends the task.
bool exstage_result_update(Task* t)
{
    switch (t->state) {
    case EXSTAGE_RESULT_DARKENING: {
        int32_t& darkness = t->work[EXSTAGE_RESULT_WORK_DARKNESS];
        darkness += DARKNESS_STEP;
        // The test is for passing the end, not reaching it: 30 steps of 4 make 120, and the 31st
        // gives 124, is cut back and starts the presentation.
        if (darkness > DARKNESS_END) {
            darkness = DARKNESS_END;
            t->state = EXSTAGE_RESULT_PRESENTING;
            t->ints[EXSTAGE_RESULT_INT_PHASE] = 0;
            t->work[EXSTAGE_RESULT_WORK_TIMER] = 0;
        }
        return true;
    }
    case EXSTAGE_RESULT_PRESENTING:
        present(t);
        return true;
    case EXSTAGE_RESULT_WAITING:
        if (action_any_pressed()) {
            se_play(SOUND_LEAVE, 15);
            bgm_request(EXSTAGE_MUSIC, BGM_MODE_PLAY, MUSIC_FADE);
            t->state = EXSTAGE_RESULT_FADING;
        }
        return true;
    case EXSTAGE_RESULT_FADING: {
        int32_t& fade = t->work[EXSTAGE_RESULT_WORK_FADE];
        fade += FADE_STEP;
        // The 32nd step of 8 makes 256, which would wrap to 0 as an 8-bit alpha and show the
        // screen again, so it is cut to 255. Leaving waits for the next update.
        if (fade > 255) {
            fade = 255;
            t->state = EXSTAGE_RESULT_LEAVING;
        }
        return true;
    }
    case EXSTAGE_RESULT_LEAVING:
        if (!task_create(t->list, exstage_select_create))
            slot_clear_args();
        return false;
    default:
        return true;
    }
}

void exstage_result_draw(Task* t)
{
    const float z = t->floats[EXSTAGE_RESULT_FLOAT_DEPTH] - 10.0f;
    {
        // Lives until the closing brace, so it covers the background picture and its darkening but
        // not the texts drawn afterwards.
        GxFlatInTwoEyes flat;
        // Static, but set up anew on each draw, so nothing carries over between frames.
        static SpriteRecord screen;
        sprite_init_on_screen_texture1(&screen);
        sprite_set_uv_rect(&screen, 0.0f, 0.0f, 640.0f, 480.0f);
        screen.width = 640.0f;
        screen.height = 480.0f;
        sprite_bind_texture(&screen);
        gx_set_blend_preset(BLEND_NORMAL);
        gx_begin(GX_QUADS, 4);
        sprite_emit_quad_snapped(&screen, 0.0f, 0.0f, FADE_Z, 0);
        gx_end();
        // Drawn after the picture at the same depth, so the order of the two calls matters.
        wipe_draw_black_screen(uint8_t(t->work[EXSTAGE_RESULT_WORK_DARKNESS]), FADE_Z);
        gx_set_texture_factor(0);
    }
    const uint8_t headings = uint8_t(t->work[EXSTAGE_RESULT_WORK_HEADINGS]);
    text_draw_font02_rect_ex(246.0f, 224.0f, 190.0f, 24.0f, 0.0f, 61.0f, z, headings, 1.0f, 0);
    text_draw_font02_rect_ex(246.0f, 224.0f, 260.0f, 24.0f, 190.0f, 61.0f, z, headings, 1.0f, 0);
    text_draw_font02_rect_ex(316.0f, 224.0f, 190.0f, 24.0f, 450.0f, 61.0f, z, headings, 1.0f, 0);
    text_draw_font02_rect_ex(0.0f, 224.0f, 245.0f, 18.0f, 8.0f, 5.0f, z, headings, 1.0f, 0);

    // Under this preset the text colour is subtracted: black leaves the letters as they are, and
    // the fourth value takes away their opacity. That is why the hidden amounts are passed
    // straight in as alpha.
    gx_set_texture_stage_preset(STAGE_SUBTRACT);
    int32_t progress = 0;
    text_set_colour(0, 0, 0, uint8_t(t->work[EXSTAGE_RESULT_WORK_TITLE_HIDDEN]));
    text_draw_in_width(pack_title(), &progress, 640, t->floats[EXSTAGE_RESULT_FLOAT_TITLE_X], 65.0f, z, TITLE_SIZE,
                       30.0f);
    const float labels_x = t->floats[EXSTAGE_RESULT_FLOAT_LABELS_X];
    text_set_colour(0, 0, 0, uint8_t(t->work[EXSTAGE_RESULT_WORK_LABELS_HIDDEN]));
    // The draw call gets progress by pointer, so it is set back to 0 before another line is drawn.
    progress = 0;
    text_draw_in_width(text_get_line(SYSTEM_TEXT, LINE_CLEAR), &progress, 640, labels_x, 144.0f, z, LABEL_SIZE, 30.0f);
    progress = 0;
    text_draw_in_width(text_get_line(SYSTEM_TEXT, LINE_BEST), &progress, 640, labels_x, 252.0f, z, LABEL_SIZE, 30.0f);

    // Drops the labels' hidden amount, so it does not carry over to the times.
    text_set_colour(0, 0, 0, 0);
    exstage_draw_time(t->ints[EXSTAGE_RESULT_INT_CLEAR], EXSTAGE_TIME_RESULT_CLEAR,
                      t->work[EXSTAGE_RESULT_WORK_CLEAR_SHRINK]);
    exstage_draw_time(t->ints[EXSTAGE_RESULT_INT_BEST], EXSTAGE_TIME_RESULT_BEST,
                      t->work[EXSTAGE_RESULT_WORK_BEST_SHRINK]);
    if (t->work[EXSTAGE_RESULT_WORK_RECORD_LINE] == 1) {
        text_reset_colour();
        progress = 0;
        text_draw_in_width(text_get_line(SYSTEM_TEXT, LINE_NEW_RECORD), &progress, 640, 353.0f, 324.0f, z,
                           LABEL_SIZE, 30.0f);
    }
    gx_set_texture_factor(0);
    // Ends the subtracting preset set above, so that later drawing does not inherit it.
    gx_set_texture_stage_preset(STAGE_ADD);
    // Comes last so that it covers the texts as well as the picture.
    if (t->work[EXSTAGE_RESULT_WORK_FADE] > 0)
        exstage_draw_fade(uint8_t(t->work[EXSTAGE_RESULT_WORK_FADE]));
}
