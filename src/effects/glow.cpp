/*
 * Runs two additive light effects on task records: a spinning picture that accelerates along a
 * fixed heading until it leaves the screen, and a pair of counter-turning rings that stay in place
 * while a parent task lives. Each creator fills the record's slots, installs the callbacks and
 * plays its sounds. The updates then change angle, alpha and position in those slots and end the
 * effect by returning false. The draws only read the slots, subtract the view's scroll and share
 * one helper that emits a turned square into an open quad batch.
 */
#include "effects/glow.h"

#include <cmath>

#include "core/drawq.h"
#include "world/objects.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "effects/fx.h"
#include "effects/fx_internal.h"
#include "render/sprite.h"

namespace {

// The glow flies toward one of two points far above.
constexpr float GLOW_TARGET_Y = 60.0f;
constexpr float GLOW_TARGET_NEAR_X = 880.0f;
constexpr float GLOW_TARGET_FAR_X = 2160.0f;
constexpr float GLOW_SE_VOLUME = 1.0f;
constexpr float GLOW_SE_PITCH = -200.0f;
constexpr uint8_t GLOW_FADE_IN = 15;
constexpr float GLOW_ACCELERATION = 0.25f;
constexpr float GLOW_SPIN = 12.0f;

constexpr float AURA_SE_VOLUME = 1.0f;
constexpr float AURA_SE_PITCH = 250.0f;
constexpr float AURA_SE_LOW_PITCH = -200.0f;
constexpr float AURA_TURN = 6.0f;
// Must divide 255, because the update adds it without a clamp while the alpha is below 255. 17
// steps of 15 land exactly on 255; a step of 20 would stop at 260, which the 8-bit cast in
// emit_turned turns into 4.
constexpr int32_t AURA_FADE_IN = 15;
constexpr int32_t AURA_FADE_OUT = 5;

// Texel windows and sizes of the pictures: the glow on "00item.png", the rings
// on "01effect.png".
struct Picture {
    float x, y, side;
};
constexpr Picture glow_picture = {740.0f, 160.0f, 40.0f};
constexpr Picture small_ring = {280.0f, 140.0f, 80.0f};
constexpr Picture large_ring = {360.0f, 120.0f, 120.0f};

// A square picture turned by angle degrees about the screen point p, its top
// left corner half its side left of and above p; into the caller's quad batch.
void emit_turned(SpriteRecord* sprite, const Picture& picture, float px, float py, float angle, float z,
                 int32_t alpha)
{
    sprite_set_uv_rect(sprite, picture.x, picture.y, picture.side, picture.side);
    // The rotation has to be set before the emit and again for each picture, or the aura's second
    // ring would turn with the angle of the first.
    math_set_rotation_about(angle, px, py);
    const float half = picture.side * 0.5f;
    sprite_emit_quad_transformed(sprite, px - half, py - half, z, uint8_t(alpha), 0);
}

// Steps of 6 from 0 climb to 354; the next gives 360, which wraps to 0.
void turn_up(float& angle)
{
    angle += AURA_TURN;
    if (angle > 359.0f)
        angle -= 360.0f;
}

void turn_down(float& angle)
{
    angle -= AURA_TURN;
    if (angle < 0.0f)
        angle += 360.0f;
}

}  // namespace

// ================================================================ flying glow

void fx_flying_glow_create(Task* t)
{
    // The unsigned comparison sends negative values to the near point together with 2 and above;
    // only 0 and 1 choose the far one.
    const float target_x = uint32_t(t->ints[FX_GLOW_INT_TARGET]) > 1 ? GLOW_TARGET_NEAR_X : GLOW_TARGET_FAR_X;
    float heading = std::atan2(GLOW_TARGET_Y - t->y, target_x - t->x);
    if (heading < 0.0f)
        heading += FX_TWO_PI;
    t->floats[FX_GLOW_FLOAT_COS] = std::cos(heading);
    t->floats[FX_GLOW_FLOAT_SIN] = std::sin(heading);
    t->floats[FX_GLOW_FLOAT_SPEED] = 0.0f;
    t->floats[FX_GLOW_FLOAT_SPIN] = 0.0f;
    sprite_init_on_system_texture3(&t->sprite);
    fx_set_alpha(t, 0);
    t->depth = foreground_depth;
    t->z = fx_depth_z(t->depth);
    t->pause_mask = FX_PAUSE_HELD;
    t->life = 1;
    t->state = 0;
    t->anim_seq = 0;
    t->orient = 0;
    t->update_fn = fx_flying_glow_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = fx_flying_glow_draw;
    t->destroy_fn = obj_destroy_release_slot;
    fx_play(FX_SE_GLOW, GLOW_SE_VOLUME, GLOW_SE_PITCH);
}

bool fx_flying_glow_update(Task* t)
{
    const uint8_t alpha = fx_alpha(t);
    // From 0 the alpha reaches 255 in 17 updates. The test against 240 keeps the 8-bit sum from
    // wrapping.
    if (alpha != 255)
        fx_set_alpha(t, uint8_t(alpha > 255 - GLOW_FADE_IN ? 255 : alpha + GLOW_FADE_IN));
    float& speed = t->floats[FX_GLOW_FLOAT_SPEED];
    // The speed grows before the move, so the first update travels 0.25 pixels, the second 0.5,
    // and 20 updates cover 0.25 * 210 = 52.5 pixels.
    speed += GLOW_ACCELERATION;
    float& spin = t->floats[FX_GLOW_FLOAT_SPIN];
    spin += GLOW_SPIN;
    if (spin > 359.0f)
        spin -= 360.0f;
    t->x += speed * t->floats[FX_GLOW_FLOAT_COS];
    t->y += speed * t->floats[FX_GLOW_FLOAT_SIN];
    float sx, sy;
    fx_view_scroll(t, sx, sy);
    const float px = t->x - sx, py = t->y - sy;
    // The test is on the glow's centre, and a centre exactly on a border still counts as inside.
    return !(px < 0.0f || px > 640.0f || py < 0.0f || py > 480.0f);
}

void fx_flying_glow_draw(Task* t)
{
    float sx, sy;
    fx_view_scroll(t, sx, sy);
    sprite_bind_texture(&t->sprite);
    gx_set_blend_preset(FX_BLEND_ADDITIVE);
    gx_begin(GX_QUADS, 4);
    emit_turned(&t->sprite, glow_picture, t->x - sx, t->y - sy, t->floats[FX_GLOW_FLOAT_SPIN], t->z, fx_alpha(t));
    gx_end();
}

// ================================================================ aura

void fx_parent_aura_create(Task* t)
{
    const Task* parent = static_cast<const Task*>(t->ptrs[FX_AURA_PTR_PARENT]);
    // The serial is kept beside the pointer so that a task record reused for another object is not
    // mistaken for the parent.
    t->work[FX_AURA_WORK_SERIAL] = parent ? int32_t(parent->serial) : 0;
    t->work[FX_AURA_WORK_LARGE_ALPHA] = 0;
    t->work[FX_AURA_WORK_SMALL_ALPHA] = 0;
    t->floats[FX_AURA_FLOAT_LARGE_TURN] = 0.0f;
    t->floats[FX_AURA_FLOAT_SMALL_TURN] = 0.0f;
    t->state = FX_AURA_SHOWN;
    sprite_init_on_system_texture1(&t->sprite);
    t->depth = foreground_depth;
    t->z = fx_depth_z(t->depth);
    t->pause_mask = FX_PAUSE_HELD;
    t->life = 1;
    t->update_fn = fx_parent_aura_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = fx_parent_aura_draw;
    t->destroy_fn = obj_destroy_release_slot;
    fx_play(FX_SE_AURA, AURA_SE_VOLUME, AURA_SE_PITCH);
    fx_play(FX_SE_AURA_LOW, AURA_SE_VOLUME, AURA_SE_LOW_PITCH);
}

bool fx_parent_aura_update(Task* t)
{
    turn_up(t->floats[FX_AURA_FLOAT_LARGE_TURN]);
    turn_down(t->floats[FX_AURA_FLOAT_SMALL_TURN]);
    int32_t& large = t->work[FX_AURA_WORK_LARGE_ALPHA];
    int32_t& small = t->work[FX_AURA_WORK_SMALL_ALPHA];
    if (t->state == FX_AURA_SHOWN) {
        // The small ring fades in first, then the large one.
        if (small < 255)
            small += AURA_FADE_IN;
        else if (large < 255)
            large += AURA_FADE_IN;
        // Tested after the fade-in step, so the update that notices the loss still brightens a
        // ring and returns true; fading begins with the next one.
        if (!TaskRef(t->ptrs[FX_AURA_PTR_PARENT], t->work[FX_AURA_WORK_SERIAL]).alive()) {
            t->state = FX_AURA_FADING;
            t->ptrs[FX_AURA_PTR_PARENT] = nullptr;
        }
        return true;
    }
    // Both rings fade together from whatever alpha they had reached. If the loss is noticed on
    // update 20, the small ring is at 255 and the large one at 45: the large is gone after 9
    // fading updates, the small after 51, and only then does the effect end.
    for (int32_t* alpha : {&large, &small})
        *alpha = *alpha <= AURA_FADE_OUT ? 0 : *alpha - AURA_FADE_OUT;
    return large != 0 || small != 0;
}

void fx_parent_aura_draw(Task* t)
{
    float sx, sy;
    fx_view_scroll(t, sx, sy);
    const float px = t->x - sx, py = t->y - sy;
    sprite_bind_texture(&t->sprite);
    gx_set_blend_preset(FX_BLEND_ADDITIVE);
    gx_begin(GX_QUADS, 8);
    emit_turned(&t->sprite, small_ring, px, py, t->floats[FX_AURA_FLOAT_SMALL_TURN], t->z,
                t->work[FX_AURA_WORK_SMALL_ALPHA]);
    emit_turned(&t->sprite, large_ring, px, py, t->floats[FX_AURA_FLOAT_LARGE_TURN], t->z,
                t->work[FX_AURA_WORK_LARGE_ALPHA]);
    gx_end();
}
