/*
 * Fades a caption banner in, holds it and fades it out, and runs a second kind of task that
 * replaces the caption lookup with a fixed text. The banner's alpha lives in its sprite's corner
 * colours: the update steps it, and the draw applies it to panel, picture and text. Override tasks
 * share one global text, an active mark and the holder's serial, which decides whether an ending
 * override may clear the lookup.
 */
#include "gimmicks/captions.h"

#include "core/drawq.h"
#include "core/task.h"
#include "data/caption.h"
#include "data/extra_pack.h"
#include "data/text_draw.h"
#include "player/progress.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "render/view.h"
#include "world/flags.h"
#include "world/objects.h"
#include "world/slot.h"
#include "world/world.h"

namespace {

enum : int { P_PICTURE = 0, P_TEXT = 0 };

constexpr int32_t FADE_IN_STEP = 17;
constexpr int32_t FADE_OUT_STEP = 5;
constexpr int32_t HOLD_FRAMES = 60;
constexpr int32_t QUAD_DEPTH_ABOVE_BASE = 30;
constexpr float TEXT_SIZE = 21.0f;
constexpr float TEXT_PITCH = 30.0f;
constexpr float TEXT_CENTRE_X = 320.0f, TEXT_Y = 188.0f;
constexpr int32_t TEXT_BOX_W = 1024, TEXT_BOX_H = 480;
constexpr float PICTURE_W = 160.0f, PICTURE_H = 40.0f;
constexpr float PICTURE_X = 240.0f, PICTURE_Y = 130.0f;

struct PanelCell {
    float u, v, w, h, x, y;
};
// Both cells are centred on x = 320, like the text and the picture: 149 + 342 / 2 and 224 + 192 /
// 2 both give 320.
constexpr PanelCell PANEL[2] = {
    {598.0f, 220.0f, 342.0f, 80.0f, 149.0f, 130.0f},
    {2.0f, 290.0f, 192.0f, 28.0f, 224.0f, 160.0f},
};

uint8_t banner_alpha(const Task* t)
{
    return t->sprite.corner_colours[0][3];
}

// Writes all four corners alike, since banner_alpha reads only the first. The value is cut to a
// byte, so callers keep it within 0..255.
void set_banner_alpha(Task* t, int32_t alpha)
{
    for (auto& corner : t->sprite.corner_colours)
        corner[3] = uint8_t(alpha);
}

// The lookup takes p0's text, held by this task until another override takes
// it or this one lets it go.
void override_take(Task* t)
{
    caption_override_text = uint16_t(t->ints[P_TEXT]);
    caption_override_active = 1;
    caption_override_holder = t->serial;
}

// Lets go of the lookup only where this task holds it: another override made
// later (the room scrolled into, a second one of the room) keeps its hold,
// whatever text the two carry.
void override_release(const Task* t)
{
    if (caption_override_active && caption_override_holder == t->serial)
        caption_override_clear();
}

}  // namespace

void gim_caption_picture_origin(int32_t picture, bool extra_pack, float* u, float* v)
{
    if (extra_pack) {
        *u = 0.0f;
        *v = 40.0f * float(picture);
        return;
    }
    // Pictures 0 and 1 sit in swapped order at the start of the top row. Otherwise the columns are
    // 160 texels apart: picture 8 gives (320, 40), 14 gives (320, 80) and 19 gives (160, 184).
    int32_t x = 0, y = 0;
    if (picture == 0)
        x = 160;
    else if (picture == 1)
        x = 0;
    else if (picture >= 2 && picture <= 5)
        x = 160 * picture;
    else if (picture >= 6 && picture <= 11)
        x = 160 * (picture - 6), y = 40;
    else if (picture >= 18 && picture <= 20)
        x = 160 * (picture - 18), y = 184;
    else  // 12..17, above 20 and negative numbers share the third row
        x = 160 * (picture - 12), y = 80;
    *u = float(x);
    *v = float(y);
}

// ---------------------------------------------------------------- banner

void gim_caption_create(Task* t)
{
    const int32_t picture = t->ints[P_PICTURE];
    // Fixed at creation, so the banner keeps its line even if cur_field changes while it shows.
    t->work[GIM_CAPTION_WORK_ROW] = extra_pack_active ? picture : int32_t(cur_field);
    gim_caption_picture_origin(picture, extra_pack_active != 0, &t->floats[GIM_CAPTION_FLOAT_U],
                               &t->floats[GIM_CAPTION_FLOAT_V]);
    t->work[GIM_CAPTION_WORK_HOLD] = 0;
    t->state = GIM_CAPTION_FADING_IN;
    t->depth = GIM_CAPTION_DEPTH;
    t->z = float(GIM_CAPTION_DEPTH);
    t->layer = 0;
    sprite_init_on_system_texture(&t->sprite, SYSTEM_TEXTURE_ITEM);
    set_banner_alpha(t, 0);
    t->pause_mask = 0;
    t->life = 1;
    t->update_fn = gim_caption_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = gim_caption_draw;
    t->destroy_fn = obj_destroy_release_slot;
}

// Each phase tests before it steps. Fifteen steps of 17 reach 255 and the 16th update starts the
// hold; the 61st hold update starts the fade-out; 51 steps of 5 reach 0 and the update after that
// returns false.
bool gim_caption_update(Task* t)
{
    const int32_t alpha = banner_alpha(t);
    switch (t->state) {
    case GIM_CAPTION_FADING_IN:
        if (alpha >= 255)
            t->state = GIM_CAPTION_HOLDING;
        else
            set_banner_alpha(t, alpha + FADE_IN_STEP > 255 ? 255 : alpha + FADE_IN_STEP);
        return true;
    case GIM_CAPTION_HOLDING:
        if (++t->work[GIM_CAPTION_WORK_HOLD] > HOLD_FRAMES)
            t->state = GIM_CAPTION_FADING_OUT;
        return true;
    default:
        if (alpha <= 0)
            return false;
        set_banner_alpha(t, alpha < FADE_OUT_STEP ? 0 : alpha - FADE_OUT_STEP);
        return true;
    }
}

void gim_caption_draw(Task* t)
{
    const uint8_t alpha = banner_alpha(t);
    const float depth = float(object_depth_base + QUAD_DEPTH_ABOVE_BASE);
    const TextLine* line = world_script_entry_text(t->work[GIM_CAPTION_WORK_ROW]);
    const float width = text_measure_line(line, TEXT_SIZE);
    const float x = TEXT_CENTRE_X - width / 2.0f;

    gx_set_blend_preset(2);
    sprite_bind_texture(&t->sprite);
    for (const PanelCell& c : PANEL) {
        sprite_set_uv_rect(&t->sprite, c.u, c.v, c.w, c.h);
        gx_begin(GX_QUADS, 4);
        sprite_emit_quad(&t->sprite, c.x, c.y, depth, alpha, 0);
        gx_end();
    }
    text_draw_font02_rect(t->floats[GIM_CAPTION_FLOAT_U], t->floats[GIM_CAPTION_FLOAT_V], PICTURE_W, PICTURE_H,
                          PICTURE_X, PICTURE_Y, depth, alpha);
    // Without a line for the row, the panel and the picture still show.
    if (!line)
        return;
    // The last argument runs against the banner's alpha: 0 when the banner is at 255, and 255 when
    // it is at 0.
    text_set_colour(0, 0, 0, uint8_t(255 - alpha));
    int32_t progress = 0;
    text_draw_lines(line, 0, 0, &progress, TEXT_BOX_W, TEXT_BOX_H, x, TEXT_Y, depth, TEXT_SIZE, TEXT_PITCH, 0.0f,
                    0.0f, 0, 0, nullptr, 0.0f, 0.0f, 0, 0, 0, 0);
    text_reset_colour();
}

// ---------------------------------------------------------------- override

void gim_caption_override_create(Task* t)
{
    const int32_t text = t->ints[P_TEXT];
    // A negative text clears the lookup whichever task holds it, and this task then ends at its
    // first update.
    if (text < 0) {
        caption_override_clear();
        t->state = GIM_CAPTION_OVERRIDE_FINISHED;
    } else {
        // Takes the lookup without testing the conditions; if they fail, the first update lets it
        // go again.
        override_take(t);
        t->state = GIM_CAPTION_OVERRIDE_HOLDING;
    }
    t->pause_mask = 0;
    t->life = 1;
    t->update_fn = gim_caption_override_update;
    t->destroy_fn = gim_caption_override_destroy;
}

// Acts only when the conditions change. While they stay true it does not take the lookup back from
// an override that took it later; it takes it again only after they have failed and then hold once
// more.
bool gim_caption_override_update(Task* t)
{
    switch (t->state) {
    case GIM_CAPTION_OVERRIDE_HOLDING:
        if (!flag_run_conditions(t)) {
            override_release(t);
            t->state = GIM_CAPTION_OVERRIDE_RELEASED;
        }
        return true;
    case GIM_CAPTION_OVERRIDE_RELEASED:
        if (flag_run_conditions(t)) {
            override_take(t);
            t->state = GIM_CAPTION_OVERRIDE_HOLDING;
        }
        return true;
    default:
        return false;
    }
}

void gim_caption_override_destroy(Task* t)
{
    // A room scrolled into makes its override before the room left ends (the
    // scroll ends the old room's list last): that override holds on.
    override_release(t);
    slot_release(t, t->life);
}
