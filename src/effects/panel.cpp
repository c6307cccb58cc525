/*
 * Draws one picture between two upright edges that slide at different speeds, so that it narrows,
 * passes edge-on and opens again the other way round. Creation turns the pushed travel into a
 * starting gap and two steps per frame. The update advances the frame count and the picture, and
 * the draw works out both edges afresh from that count, so no rounding error builds up from frame
 * to frame.
 */
#include "effects/panel.h"

#include "core/drawq.h"
#include "world/objects.h"
#include "core/task.h"
#include "effects/fx.h"
#include "effects/fx_internal.h"
#include "render/sprite.h"

namespace {

constexpr int32_t PICTURES = 3;
constexpr float PICTURE_WIDTH = 80.0f, PICTURE_HEIGHT = 120.0f;
constexpr float PICTURE_TOP = 240.0f;  // texels of "01effect.png"
constexpr int32_t SECOND_COLUMN = 240;
constexpr int32_t FIRST_LAYER = 102, SECOND_LAYER = 101;

}  // namespace

void fx_quad_effect_create(Task* t)
{
    const int32_t a = t->ints[FX_PANEL_INT_TRAVEL_A], b = t->ints[FX_PANEL_INT_TRAVEL_B];
    // n + 1 frames of travel from pushed data: none (or fewer) would divide by zero.
    const int64_t frames = int64_t(t->ints[FX_PANEL_INT_LENGTH]) + 1;
    const float divisor = float(frames > 0 ? frames : 1);
    // The gap starts at half the difference of the travels and closes halfway through. With A 80,
    // B 40 and n 19, E1 runs from 0 to 80 by 4 and E2 from 20 to 60 by 2; both stand at 40 on
    // frame 10.
    t->floats[FX_PANEL_FLOAT_E2_START] = float(int16_t(a - b)) * 0.5f;
    t->floats[FX_PANEL_FLOAT_E1_STEP] = float(a) / divisor;
    t->floats[FX_PANEL_FLOAT_E2_STEP] = float(b) / divisor;
    const bool first = t->ints[FX_PANEL_INT_VARIANT] == 0;
    t->work[FX_PANEL_WORK_FRAMES] = 0;
    t->work[FX_PANEL_WORK_COLUMN] = first ? 0 : SECOND_COLUMN;
    t->layer = first ? FIRST_LAYER : SECOND_LAYER;
    t->anim_seq = 0;
    sprite_init_on_system_texture1(&t->sprite);
    t->depth = foreground_depth;
    t->z = fx_depth_z(t->depth);
    t->pause_mask = FX_PAUSE_HELD_OR_STOPPED;
    t->update_fn = fx_quad_effect_update;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->draw_fn = fx_quad_effect_draw;
    t->destroy_fn = obj_destroy_release_slot;
}

bool fx_quad_effect_update(Task* t)
{
    int32_t& h = t->work[FX_PANEL_WORK_FRAMES];
    // Tested before counting, so h reaches n + 1 and the edges cover their whole travel before the
    // task ends.
    if (h > t->ints[FX_PANEL_INT_LENGTH])
        return false;
    const int32_t period = t->ints[FX_PANEL_INT_PICTURE_FRAMES];
    if (++h % (period > 0 ? period : 1) == 0)
        t->anim_seq = uint16_t(t->anim_seq + 1 >= PICTURES ? 0 : t->anim_seq + 1);
    return true;
}

void fx_quad_effect_draw(Task* t)
{
    float sx, sy;
    fx_view_scroll(t, sx, sy);
    const float px = t->x - sx, py = t->y - sy;
    const float h = float(t->work[FX_PANEL_WORK_FRAMES]);
    const float e1 = px + h * t->floats[FX_PANEL_FLOAT_E1_STEP];
    const float e2 = px + t->floats[FX_PANEL_FLOAT_E2_START] + h * t->floats[FX_PANEL_FLOAT_E2_STEP];
    const float top = py + float(t->ints[FX_PANEL_INT_TOP]);
    const float bottom = top + float(t->ints[FX_PANEL_INT_HEIGHT]);
    // Three pictures of 80 texels fill 240, where the second variant begins: its picture 1 starts
    // at 240 + 80 = 320.
    sprite_set_uv_keep_size(&t->sprite, PICTURE_WIDTH * float(t->anim_seq) + float(t->work[FX_PANEL_WORK_COLUMN]),
                            PICTURE_TOP, PICTURE_WIDTH, PICTURE_HEIGHT);
    // The picture's left column on E2 and its right on E1: mirrored while E2 lies right of E1.
    const SpriteUvCorners uv = sprite_pick_uv_corners(&t->sprite, 0);
    const float xs[4] = {e2, e1, e1, e2};
    const float ys[4] = {top, top, bottom, bottom};
    sprite_bind_texture(&t->sprite);
    gx_set_blend_preset(FX_BLEND_ADDITIVE);
    gx_begin(GX_QUADS, 4);
    for (int i = 0; i < 4; i++) {
        gx_vertex_pos(xs[i], ys[i], t->z);
        gx_vertex_colour(255, 0, 0, 0);
        gx_vertex_uv(uv.u[i], uv.v[i]);
    }
    gx_end();
}
