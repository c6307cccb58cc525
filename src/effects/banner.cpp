/*
 * Shows a dark banner whose three text lines appear one after the other, and a small notice that
 * blinks eight times. The banner's update is a chain of states: the band opens, then each message
 * window is created once the one before has set its done word. Those done words lie in the
 * banner's own work slots and the windows hold pointers to them, so the destroy callback ends the
 * remaining windows along with the banner. Drawing only reads what the updates left: the opening
 * fraction for the band, the alpha for the notice.
 */
#include "effects/banner.h"

#include <cmath>

#include "audio/se.h"
#include "core/drawq.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "data/text.h"
#include "data/text_draw.h"
#include "events/msgwin.h"
#include "render/fade.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/stereo.h"
#include "save/options.h"
#include "world/scriptdata.h"

namespace {

constexpr float BANNER_PI = 3.14159265358979f;
constexpr float BANNER_Y = 170.0f, BANNER_HALF = 100.0f;
// The heights add up to 200, twice BANNER_HALF, so the fully open band runs from y 70 to 270.
constexpr float TOP_FADE = 20.0f, SOLID = 160.0f, BOTTOM_FADE = 20.0f;
// Degrees per update: ten steps reach 90.
constexpr float OPEN_STEP = 9.0f;
constexpr float TEXT_SIZE = 21.0f;

enum : int {
    BANNER_OPENING = 0,
    BANNER_HEADING = 1,
    BANNER_NAME = 2,
    BANNER_CLOSING = 3,
    BANNER_COMPLETE = 4,
    INT_DEPTH = 0,
    INT_NAME = 1,
    FLOAT_OPEN = 0,
    FLOAT_ANGLE = 4,
    FLOAT_TEXT_X = 5,
    WORK_THIRD_LINE = 1,
    TEXT_BANNER = 4,
    LINE_HEADING = 205,
    LINE_OPEN = 206,
    LINE_ALL_DONE = 207,
    LINE_NAMES = 208,
    EDGE_ALPHA = 10,
    BAND_ALPHA = 157,
    // Notice blink.
    BLINK_SOUND = 34,
    BLINK_STEP = 20,
    BLINK_COUNT = 8,
    BLINK_DEPTH = -8,
    BLINK_QUAD_DEPTH = -11,
    // These index the notice's own task, so they do not clash with the banner's slots of the same
    // numbers.
    WORK_ALPHA = 0,
    WORK_BLINKS = 1,
};

// The three windows in order: the line's y, the done word, the window's slot.
struct Window {
    float y;
    int done_word;
};
// The done words skip work[1], which holds the number of the third line.
constexpr Window windows[3] = {{123.0f, 0}, {161.0f, 2}, {199.0f, 3}};

// Creates window n for a line of text, centred on the 640 wide screen, and keeps its pointer and
// serial for the destroy callback.
void open_window(Task* t, int n, int32_t line)
{
    const TextLine* text = text_get_line(TEXT_BANNER, line);
    // Measured at the size the text is meant to have: a width of 200 gives x 220. A missing line
    // counts as width 0 and starts at 320.
    const float w = text && text->first ? text_measure_span(text->first, text->first + text->code_count, TEXT_SIZE)
                                        : 0.0f;
    t->floats[FLOAT_TEXT_X] = 320.0f - w / 2.0f;
    // The pushes are the window's creation arguments, so their order and types must stay in step
    // with what msgwin_banner_create takes.
    for (int32_t v : {640, 480, int32_t(TEXT_BANNER), line, -1, 0, 0})
        task_push_int(v);
    task_push_float(t->floats[FLOAT_TEXT_X]);
    task_push_float(windows[n].y);
    task_push_float(float(t->ints[INT_DEPTH] + 1));
    // The window reports through this address inside the banner's task, so it must not outlive the
    // banner.
    task_push_ptr(&t->work[windows[n].done_word]);
    Task* window = task_create(t->list, msgwin_banner_create);
    t->ptrs[n] = window;
    t->work[4 + n] = window ? int32_t(window->serial) : 0;
}

bool window_done(const Task* t, int n)
{
    return t->work[windows[n].done_word] != 0;
}

}  // namespace

bool fx_guardian_banner_all_done()
{
    // Reading a flag that holds 1 logs its message, as every script read does.
    for (int32_t flag = 246; flag <= 255; flag++)
        if (scriptdata_read_flag(flag) < 3)
            return false;
    return true;
}

void fx_guardian_banner_create(Task* t)
{
    t->depth = t->ints[INT_DEPTH];
    t->z = float(int16_t(t->ints[INT_DEPTH]));
    t->x = 0.0f;
    t->y = BANNER_Y;
    t->floats[FLOAT_OPEN] = 0.0f;
    t->floats[1] = TOP_FADE;
    t->floats[2] = SOLID;
    t->floats[3] = BOTTOM_FADE;
    t->floats[FLOAT_ANGLE] = 0.0f;
    t->floats[FLOAT_TEXT_X] = 0.0f;
    // The done words must start at 0, since window_done takes anything else as finished and the
    // banner would skip ahead.
    for (int i = 0; i < 8; i++)
        t->work[i] = 0;
    for (int i = 0; i < 3; i++)
        t->ptrs[i] = nullptr;
    t->state = BANNER_OPENING;
    t->update_fn = fx_guardian_banner_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = fx_guardian_banner_draw;
    t->destroy_fn = fx_guardian_banner_destroy;
}

// Takes at most one step of the chain per call and always returns true, so the banner stays up
// after the last line until something else ends it.
bool fx_guardian_banner_update(Task* t)
{
    switch (t->state) {
    case BANNER_OPENING: {
        float& angle = t->floats[FLOAT_ANGLE];
        // The sine makes the band open fast and settle slowly: 0.16 after one update, 0.71 after
        // five, and exactly 1 at the tenth, which also opens the first window.
        angle += OPEN_STEP;
        if (angle < 90.0f) {
            t->floats[FLOAT_OPEN] = std::sin(angle * BANNER_PI / 180.0f);
            break;
        }
        angle = 90.0f;
        t->floats[FLOAT_OPEN] = 1.0f;
        t->state = BANNER_HEADING;
        open_window(t, 0, LINE_HEADING);
        break;
    }
    case BANNER_HEADING:
        if (window_done(t, 0)) {
            open_window(t, 1, LINE_NAMES + t->ints[INT_NAME]);
            t->state = BANNER_NAME;
        }
        break;
    case BANNER_NAME:
        if (window_done(t, 1)) {
            // The flags are read only now, so the third line reflects their values at the moment
            // the name has been shown.
            t->work[WORK_THIRD_LINE] = fx_guardian_banner_all_done() ? LINE_ALL_DONE : LINE_OPEN;
            open_window(t, 2, t->work[WORK_THIRD_LINE]);
            t->state = BANNER_CLOSING;
        }
        break;
    case BANNER_CLOSING:
        if (window_done(t, 2))
            t->state = BANNER_COMPLETE;
        break;
    default:
        break;
    }
    return true;
}

void fx_guardian_banner_draw(Task* t)
{
    const float s = t->floats[FLOAT_OPEN];
    // Each edge is built on the truncated one before it, so the bands meet on whole pixels without
    // gaps. Half open, the edges are 120, 130, 210 and 220.
    const float y0 = std::trunc(BANNER_Y - BANNER_HALF * s);
    const float y1 = std::trunc(y0 + TOP_FADE * s);
    const float y2 = std::trunc(y1 + SOLID * s);
    const float y3 = std::trunc(y2 + BOTTOM_FADE * s);
    // Flat on the screen when two eyes are shown.
    const float z = gx_two_eye_output() ? gx_screen_depth : t->z;
    const struct {
        float top, bottom;
        uint8_t top_alpha, bottom_alpha;
    } bands[3] = {{y0, y1, EDGE_ALPHA, BAND_ALPHA}, {y1, y2, BAND_ALPHA, BAND_ALPHA}, {y2, y3, BAND_ALPHA, EDGE_ALPHA}};
    gx_set_blend_preset(2);
    gx_set_texture_stage_preset(3);
    // Four vertices for each of the three bands; the count must match the loop below.
    gx_begin(GX_QUADS, 12);
    for (const auto& b : bands) {
        const float xs[4] = {0.0f, 640.0f, 640.0f, 0.0f}, ys[4] = {b.top, b.top, b.bottom, b.bottom};
        for (int v = 0; v < 4; v++) {
            gx_vertex_pos(xs[v], ys[v], z);
            gx_vertex_colour(v < 2 ? b.top_alpha : b.bottom_alpha, 0, 0, 0);
        }
    }
    gx_end();
    // Keeps the preset used for the band from carrying over into later drawing.
    gx_set_texture_stage_preset(2);
}

void fx_guardian_banner_destroy(Task* t)
{
    for (int i = 0; i < 3; i++) {
        Task* w = static_cast<Task*>(t->ptrs[i]);
        // A window may have ended by itself and its task may now serve something else; the serial
        // check keeps that one from being killed.
        if (w && TaskRef(w, t->work[4 + i]).alive())
            task_kill_with_destroy(w);
        t->ptrs[i] = nullptr;
    }
}

// ---- notice blink ----

void fx_notice_blink_create(Task* t)
{
    t->depth = BLINK_DEPTH;
    t->z = float(BLINK_DEPTH);
    t->sprite.valid = 0;
    sprite_init_on_system_texture3(&t->sprite);
    sprite_set_uv_rect(&t->sprite, 262.0f, 62.0f, 24.0f, 16.0f);
    t->work[WORK_ALPHA] = 0;
    t->work[WORK_BLINKS] = 0;
    t->state = 0;
    t->update_fn = fx_notice_blink_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = fx_notice_blink_draw;
    t->destroy_fn = nullptr;
    se_play(BLINK_SOUND, 15);
}

// Thirteen updates up and thirteen down make one blink, so the eighth ends, and the task with it,
// after 208 updates.
bool fx_notice_blink_update(Task* t)
{
    int32_t& alpha = t->work[WORK_ALPHA];
    if (t->state == 0) {
        alpha += BLINK_STEP;
        if (alpha >= 255) {
            // The thirteenth step would give 260, which the draw's cast to uint8_t would wrap to
            // 4.
            alpha = 255;
            t->state = 1;
        }
        return true;
    }
    alpha -= BLINK_STEP;
    if (alpha > 0)
        return true;
    alpha = 0;
    t->state = 0;
    return ++t->work[WORK_BLINKS] < BLINK_COUNT;
}

void fx_notice_blink_draw(Task* t)
{
    const float margin = gx_two_eye_output() ? float(gx_eye_shift) : 0.0f;
    const float z = gx_two_eye_output() ? gx_screen_depth : float(BLINK_QUAD_DEPTH);
    gx_set_blend_preset(4);
    sprite_bind_texture(&t->sprite);
    gx_begin(GX_QUADS, 4);
    sprite_emit_quad(&t->sprite, fade_state.overlay_x + 220.0f + margin,
                     fade_state.overlay_y + 2.0f + options_panel_offset(), z, uint8_t(t->work[WORK_ALPHA]), 0);
    gx_end();
}
