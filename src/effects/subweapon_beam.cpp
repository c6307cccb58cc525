// Kind 15, the beam: traced across the screen at the launch height in its first
// update, in 10-pixel steps, to the first solid cell or solid box; one box over
// the traced length strikes everything on it once, in that frame only. Where it
// met something an impact picture plays for nine frames while the beam fades;
// where it reached the screen edge the beam shows for one frame.
#include <cstdint>

#include "core/maths.h"
#include "core/task.h"
#include "effects/fx_internal.h"
#include "effects/subweapon.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/coll.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/solid.h"

namespace {

enum : int32_t {
    BEAM_TRACE = 0,
    BEAM_IMPACT = 1,
    BEAM_MISSED = 2,
};

constexpr int16_t STEP = 10;
constexpr int16_t SCREEN_W = 640;
constexpr int32_t ALPHA_STEP = 64;
constexpr int32_t CELL_FRAMES = 3;
constexpr uint16_t LAST_CELL = 9;
constexpr float BEAM_HEIGHT = 20.0f;
// The beam's strip on system texture 0, and the quad it is drawn as.
constexpr float STRIP_X = 762.0f, STRIP_Y = 134.0f, STRIP_W = 26.0f, STRIP_H = 6.0f;
constexpr float QUAD_H = 6.0f;

const SubweaponValues beam_values = {
    7, 4, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -10.0f, {12, 12}, {255, 255}, {0.0f, 0.0f}, {255, 255},
    subweapon_k15_update,
};

bool stops(int16_t p, float h, Task* t)
{
    return (coll_cell_at(p, h) & COLL_TERRAIN_BIT) || coll_solidbox_hit_point(p, h, t);
}

// Positions are 16-bit: the scan starts in the middle of the 10-pixel column
// holding the launch point. Going right the box runs from the launch point to
// the struck column's far face; going left from 10 pixels past the struck
// column's far face to 10 pixels behind the launch point.
void trace(Task* t)
{
    const float at = t->x - t->draw_x, h = t->y - t->draw_y;
    t->floats[SW_FLOAT_BOX_H] = BEAM_HEIGHT;
    const int32_t c = fx_whole(at);
    int16_t p = int16_t(c - c % STEP + 5);
    bool hit = false;
    if (t->work[SW_WORK_DIRECTION] == 1) {
        for (; p < SCREEN_W; p = int16_t(p + STEP))
            if ((hit = stops(p, h, t)))
                break;
        if (p > SCREEN_W)
            p = SCREEN_W + 5;
        const int16_t e = int16_t(p - 5);
        t->floats[SW_FLOAT_BOX_X] = at;
        t->floats[SW_FLOAT_BOX_W] = float(e) - at + 10.0f;
        t->x = hit ? float(e) + t->draw_x : t->draw_x + SCREEN_W;
    } else {
        for (; p > 0; p = int16_t(p - STEP))
            if ((hit = stops(p, h, t)))
                break;
        if (p < 5)
            p = 5;
        const int16_t e = int16_t(p - 5);
        t->floats[SW_FLOAT_BOX_X] = float(e - 10);
        t->floats[SW_FLOAT_BOX_W] = at - float(e - 10) + 10.0f;
        t->x = hit ? float(p + 5) + t->draw_x : t->draw_x;
    }
    t->state = hit ? BEAM_IMPACT : BEAM_MISSED;
    t->floats[SW_FLOAT_BOX_Y] = h - 10.0f;
}

}  // namespace

void subweapon_k15_create(Task* t)
{
    subweapon_frame_start(t, 15, beam_values, true);
    const bool right = t->work[SW_WORK_DIRECTION] == 1;
    t->orient = right ? SPRITE_MIRROR : 0;
    t->floats[SW_FLOAT_DRAW_X] = right ? -16.0f : 0.0f;
    t->after_hit_fn = nullptr;
    t->post_update_fn = subweapon_k15_post_update;
    t->draw_fn = subweapon_k15_draw;
}

bool subweapon_k15_update(Task* t)
{
    if (subweapon_frozen())
        return true;
    obj_refresh_scroll(t);
    switch (t->state) {
    case BEAM_TRACE:
        trace(t);
        return true;
    case BEAM_IMPACT: {
        int32_t& alpha = t->work[SW_WORK_SPIN];
        alpha = alpha > ALPHA_STEP ? alpha - ALPHA_STEP : 0;
        t->post_update_fn = nullptr;  // it strikes only in the frame it was traced
        if (++t->work[SW_WORK_COUNTER] >= CELL_FRAMES) {
            t->work[SW_WORK_COUNTER] = 0;
            if (++t->anim_seq > LAST_CELL)
                return false;
        }
        return true;
    }
    default:
        return false;
    }
}

void subweapon_k15_post_update(Task* t)
{
    // The box is kept in screen coordinates: no scroll, no freeze test.
    hitbox_register(HITBOX_PLAYER_ATTACK, t->work[SW_WORK_DAMAGE], t->floats[SW_FLOAT_BOX_X],
                    t->floats[SW_FLOAT_BOX_Y], t->floats[SW_FLOAT_BOX_W], t->floats[SW_FLOAT_BOX_H], t,
                    t->work[SW_WORK_ATTACK_ID], t->work[SW_WORK_ATTRIBUTE], 0);
}

void subweapon_k15_draw(Task* t)
{
    if (t->state == BEAM_TRACE)
        return;
    obj_refresh_scroll(t);
    sprite_bind_texture(&t->sprite);
    gx_set_blend_preset(FX_BLEND_ADDITIVE);
    const bool impact = t->state == BEAM_IMPACT;
    gx_begin(GX_QUADS, impact ? 8 : 4);
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    const AnimCell* cell = fx_cell(SUBWEAPON_ANIM_SET, t->anim_seq);
    if (impact && cell) {
        sprite_set_uv_rect(&t->sprite, cell->x, cell->y, cell->width, cell->height);
        float x = sx + t->floats[SW_FLOAT_DRAW_X], y = sy + t->floats[SW_FLOAT_DRAW_Y];
        anim_snap_to_pixel(x, y);
        math_set_rotation_about(float(t->work[SW_WORK_ROTATION]), x + t->sprite.width / 2.0f,
                                y + t->sprite.height / 2.0f);
        sprite_emit_quad_transformed(&t->sprite, x, y, t->z, t->sprite.corner_colours[0][3], t->orient);
    }
    const float width = t->floats[SW_FLOAT_BOX_W];
    sprite_set_uv_rect(&t->sprite, STRIP_X, STRIP_Y, STRIP_W, STRIP_H);
    t->sprite.width = width - 10.0f;
    t->sprite.height = QUAD_H;
    float x = t->work[SW_WORK_DIRECTION] == 1 ? sx - width - 2.0f : sx + 10.0f;
    float y = sy - 3.0f;
    anim_snap_to_pixel(x, y);
    sprite_emit_quad(&t->sprite, x, y, t->z, uint8_t(t->work[SW_WORK_SPIN]), t->orient);
    gx_end();
}
