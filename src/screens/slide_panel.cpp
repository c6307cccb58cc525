/*
 * Slides a one-line hint bar in from the right edge of the screen and out again. Creation puts the
 * bar just off screen; the update moves an angle between 90 and 0 degrees, and place turns it into
 * the x from which every drawn piece is offset. The update does not leave the shown state by
 * itself: the bar goes once its state reads SLIDE_PANEL_LEAVING. On destruction the panel removes
 * itself from its parent's pointer slot.
 */
#include "screens/slide_panel.h"

#include "core/drawq.h"
#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "data/text.h"
#include "data/text_draw.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/flags.h"
#include "render/view.h"

namespace {

constexpr float ANGLE_OUT = 90.0f;
constexpr float ANGLE_STEP = 10.0f;
// x = 364 + 276 sin(angle): 640, just off the right edge, at 90; 364 at 0, where
// the 276-pixel bar ends at the right edge.
constexpr float X_IN = 364.0f, SLIDE_WIDTH = 276.0f;
constexpr int32_t DEPTH_IN_MENU = -3;
constexpr int32_t DEPTH = -7;
constexpr int32_t STEREO_DEPTH = 47;
constexpr float BAR_Y = 418.0f;
constexpr float BAR_U = 602.0f, BAR_V = 306.0f, BAR_W = 276.0f, BAR_H = 28.0f;
// The last 10 units of the bar's own cell: 602 + 276 - 10 = 868.
constexpr float END_U = 868.0f, END_W = 10.0f;
constexpr float LABEL_U = 960.0f, LABEL_V = 32.0f, LABEL_W = 50.0f, LABEL_H = 20.0f;
constexpr float LABEL_DX = 5.0f, LABEL_Y = 422.0f;
constexpr float LINE_DX = 59.0f, LINE_Y = 421.0f;
constexpr int HINT_TEXT = 4;
constexpr int BLEND_NORMAL = 2;
constexpr int STAGE_ADD = 2;
constexpr int STAGE_SUBTRACT = 4;

void place(Task* t)
{
    // At 30 degrees x is 364 + 276 * 0.5 = 502. The sine makes the bar start slowly, about 4
    // pixels in the first step, and arrive fast, about 48 in the last.
    t->floats[SLIDE_PANEL_FLOAT_X] = X_IN + SLIDE_WIDTH * math_sin_deg(t->floats[SLIDE_PANEL_FLOAT_ANGLE]);
}

}  // namespace

void menu_slide_panel_create(Task* t)
{
    // The line number is adjusted once, here; the draw function uses it as it stands.
    if (t->ints[SLIDE_PANEL_INT_KIND] != SLIDE_PANEL_SHOWN_AS_GIVEN)
        t->ints[SLIDE_PANEL_INT_LINE] += SLIDE_PANEL_LINE_OFFSET;
    t->ints[SLIDE_PANEL_INT_KIND] = 0;
    sprite_init_on_system_texture3(&t->sprite);
    t->floats[SLIDE_PANEL_FLOAT_ANGLE] = ANGLE_OUT;
    place(t);
    t->state = SLIDE_PANEL_SLIDING_IN;
    // Chosen at creation only: a later change of the flag does not move an existing panel.
    t->depth = (flag_words[4] & SLIDE_PANEL_FW4_IN_MENU) ? DEPTH_IN_MENU : DEPTH;
    const Task* parent = static_cast<const Task*>(t->ptrs[SLIDE_PANEL_PTR_PARENT]);
    t->work[SLIDE_PANEL_WORK_PARENT_SERIAL] = parent ? int32_t(parent->serial) : 0;
    t->update_fn = menu_slide_panel_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = menu_slide_panel_draw;
    t->destroy_fn = menu_slide_panel_destroy;
}

bool menu_slide_panel_update(Task* t)
{
    float& angle = t->floats[SLIDE_PANEL_FLOAT_ANGLE];
    if (t->state == SLIDE_PANEL_SLIDING_IN) {
        // Nine updates take 90 to 0. The place is computed before the angle is clamped, so the
        // step must divide 90 evenly or the bar would come to rest off its mark.
        angle -= ANGLE_STEP;
        place(t);
        if (angle <= 0.0f) {
            angle = 0.0f;
            t->state = SLIDE_PANEL_SHOWN;
        }
    } else if (t->state == SLIDE_PANEL_LEAVING) {
        // Leaving continues from the current angle, so a panel told to go while still sliding in
        // turns back without a jump.
        angle += ANGLE_STEP;
        place(t);
        if (angle >= ANGLE_OUT) {
            angle = ANGLE_OUT;
            return false;
        }
    }
    return true;
}

void menu_slide_panel_draw(Task* t)
{
    const float x = t->floats[SLIDE_PANEL_FLOAT_X];
    const float z = float(object_depth_base + STEREO_DEPTH);
    SpriteRecord* s = &t->sprite;
    gx_set_blend_preset(BLEND_NORMAL);
    sprite_bind_texture(s);
    // Eight vertices are two quads: the bar and the end piece that continues it from x + 276.
    gx_begin(GX_QUADS, 8);
    sprite_set_uv_rect(s, BAR_U, BAR_V, BAR_W, BAR_H);
    sprite_emit_quad_snapped(s, x, BAR_Y, z, 0);
    sprite_set_uv_rect(s, END_U, BAR_V, END_W, BAR_H);
    sprite_emit_quad_snapped(s, x + BAR_W, BAR_Y, z, 0);
    gx_end();
    // Set after the bar's batch is closed, so it applies to the two texts only. The last two calls
    // put back a zero factor and STAGE_ADD, or later drawing would inherit the subtracting stage.
    gx_set_texture_stage_preset(STAGE_SUBTRACT);
    text_set_colour(200, 200, 200, 0);
    text_draw_font02_rect(LABEL_U, LABEL_V, LABEL_W, LABEL_H, x + LABEL_DX, LABEL_Y, z, 255);
    text_set_colour(0, 0, 0, 0);
    text_draw_in_box(text_get_line(HINT_TEXT, t->ints[SLIDE_PANEL_INT_LINE]), nullptr, 1024, 480, x + LINE_DX,
                     LINE_Y, z, 21.0f);
    gx_set_texture_factor(0);
    gx_set_texture_stage_preset(STAGE_ADD);
}

void menu_slide_panel_destroy(Task* t)
{
    // A parent that has ended, or whose record holds another task now, is left alone.
    Task* parent = TaskRef(t->ptrs[SLIDE_PANEL_PTR_PARENT], t->work[SLIDE_PANEL_WORK_PARENT_SERIAL]).get();
    const int32_t k = t->ints[SLIDE_PANEL_INT_PARENT_SLOT];
    // The slot may hold a newer panel by now: only this panel's own entry goes.
    if (parent && k >= 0 && k < 16 && parent->ptrs[k] == t)
        parent->ptrs[k] = nullptr;
}
