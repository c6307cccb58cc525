/*
 * Runs two additive sprites as tasks. The effect sprite grows while its alpha moves to a hold
 * value, holds, shrinks while it moves to an end value, then runs its flag actions and, if it has
 * a placement, waits for its conditions to fail and hold again before replaying. The rising sprite
 * climbs from where it was spawned, then fades out and ends. Both create functions turn the pushed
 * arguments into per-update steps kept in the task's slots; the updates advance these and the
 * draws just read them.
 */
#include "effects/effect_sprite.h"

#include "core/drawq.h"
#include "core/maths.h"
#include "world/objects.h"
#include "core/task.h"
#include "effects/fx.h"
#include "effects/fx_internal.h"
#include "effects/sparks.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/flags.h"
#include "render/view.h"

namespace {

// ---- effect sprite ----

enum : int {
    ES_INT_KIND = 0,
    ES_INT_CLASS = 1,
    ES_INT_WIDTH = 2,
    ES_INT_HEIGHT = 3,
    ES_INT_FADE_IN = 4,
    ES_INT_FADE_OUT = 5,
    ES_INT_START_ALPHA = 6,
    ES_INT_HOLD_ALPHA = 7,
    ES_INT_END_ALPHA = 8,
    ES_INT_HOLD = 9,
    ES_INT_SPIN_DIRECTION = 10,
    ES_INT_SPIN_STEP = 11,
    ES_FLOAT_FULL_X = 0,
    ES_FLOAT_FULL_Y = 1,
    ES_FLOAT_STEP_IN = 2,
    ES_FLOAT_STEP_OUT = 3,
    ES_FLOAT_ALPHA = 4,
    ES_FLOAT_SCALE_X = 5,
    ES_FLOAT_SCALE_Y = 6,
    ES_FLOAT_GROW_X = 7,
    ES_FLOAT_SHRINK_X = 8,
    ES_FLOAT_GROW_Y = 9,
    ES_FLOAT_SHRINK_Y = 10,
    ES_FLOAT_CELL = 11,
    ES_WORK_HOLD = 0,
    ES_WORK_ROTATION = 1,
};

// The cell to draw and the pixel size that the requested width and height are divided by to get
// scales.
struct EffectSpriteKind {
    uint16_t cell;
    float cell_size;
};
// Kinds 0 and 1; every other kind spins the last.
constexpr EffectSpriteKind effect_sprite_kinds[3] = {{34, 80.0f}, {35, 60.0f}, {98, 80.0f}};
// Start scale and growth add up to 1, so growing by the second share takes the sprite from 75
// percent to its full size.
constexpr float ES_START_SCALE = 0.75f;
constexpr float ES_GROWTH = 0.25f;
constexpr float ES_MIN_SCALE = 0.01f;

// ---- rising sprite ----

enum : int {
    RS_INT_VARIANT = 0,
    RS_FLOAT_SPEED = 0,
    RS_WORK_COUNT = 0,
    RS_WORK_ROTATION = 1,
    RS_RISING = 0,
    RS_FADING = 1,
    RS_LEAVING = 2,
};

struct RisingVariant {
    int32_t rotation;
    uint16_t orient;
};
// Rotation in degrees and mirroring for the four variants: as it is, mirrored, turned by 180, and
// both.
constexpr RisingVariant rising_variants[4] = {{0, 0}, {0, SPRITE_MIRROR}, {180, 0}, {180, SPRITE_MIRROR}};
constexpr int32_t RS_RISE_UPDATES = 20;
constexpr uint8_t RS_FADE_STEP = 10;

// The alpha is kept as a float in its slot and copied to the sprite from there, so steps smaller
// than 1 still add up.
void es_write_alpha(Task* t)
{
    fx_set_alpha_clamped(t, t->floats[ES_FLOAT_ALPHA]);
}

}  // namespace

// ================================================================ effect sprite

void fx_effect_sprite_create(Task* t)
{
    const int32_t kind = t->ints[ES_INT_KIND];
    const EffectSpriteKind& k = effect_sprite_kinds[kind == 0 ? 0 : kind == 1 ? 1 : 2];
    const float cell = k.cell_size;
    t->anim_seq = k.cell;
    t->orient = 0;
    // The spinning update wraps the plain one, so the kinds differ in their turning and not in
    // their fading.
    t->update_fn = kind == 0 || kind == 1 ? fx_effect_sprite_update : fx_effect_sprite_spin_update;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->draw_fn = fx_effect_sprite_draw;
    t->destroy_fn = obj_destroy_release_slot;
    const int32_t cls = t->ints[ES_INT_CLASS];
    t->depth = cls > FX_EFFECT_SPRITE_TOP_CLASS ? foreground_depth : fx_class_depth(cls);
    t->z = fx_depth_z(t->depth);
    t->layer = FX_EFFECT_SPRITE_LAYER;

    const int32_t fade_in = t->ints[ES_INT_FADE_IN], fade_out = t->ints[ES_INT_FADE_OUT];
    const int32_t start = t->ints[ES_INT_START_ALPHA], hold = t->ints[ES_INT_HOLD_ALPHA];
    // A width of 120 for kind 1 gives 120 / 60 = 2.0, so the sprite starts at 1.5 and has 0.5 left
    // to grow.
    const float full_x = float(t->ints[ES_INT_WIDTH]) / cell, full_y = float(t->ints[ES_INT_HEIGHT]) / cell;
    t->floats[ES_FLOAT_FULL_X] = full_x;
    t->floats[ES_FLOAT_FULL_Y] = full_y;
    // The step is signed: a hold alpha below the start alpha gives a fade that goes down, and the
    // update tests for both directions.
    t->floats[ES_FLOAT_STEP_IN] = fx_per_frame(float(hold - start), fade_in);
    t->floats[ES_FLOAT_STEP_OUT] = fx_per_frame(float(t->ints[ES_INT_END_ALPHA] - hold), fade_out);
    t->floats[ES_FLOAT_ALPHA] = float(start);
    t->floats[ES_FLOAT_SCALE_X] = full_x * ES_START_SCALE;
    t->floats[ES_FLOAT_SCALE_Y] = full_y * ES_START_SCALE;
    t->floats[ES_FLOAT_GROW_X] = fx_per_frame(full_x * ES_GROWTH, fade_in);
    t->floats[ES_FLOAT_GROW_Y] = fx_per_frame(full_y * ES_GROWTH, fade_in);
    t->floats[ES_FLOAT_SHRINK_X] = fx_per_frame(full_x * ES_GROWTH, fade_out);
    t->floats[ES_FLOAT_SHRINK_Y] = fx_per_frame(full_y * ES_GROWTH, fade_out);
    t->floats[ES_FLOAT_CELL] = cell;
    t->work[ES_WORK_HOLD] = 0;
    t->work[ES_WORK_ROTATION] = 0;
    t->state = FX_EFFECT_SPRITE_FADE_IN;
    t->pause_mask = FX_PAUSE_HELD_OR_STOPPED;
    t->life = 1;
    sprite_init_on_system_texture1(&t->sprite);
    es_write_alpha(t);
    fx_view_scroll(t, t->draw_x, t->draw_y);
}

bool fx_effect_sprite_spin_update(Task* t)
{
    // No turning while the sprite is invisible; the replay sets the rotation back to 0.
    if (t->state != FX_EFFECT_SPRITE_DONE && t->state != FX_EFFECT_SPRITE_WAITING) {
        int32_t& rotation = t->work[ES_WORK_ROTATION];
        const int32_t step = t->ints[ES_INT_SPIN_STEP];
        if (t->ints[ES_INT_SPIN_DIRECTION] != 0) {
            rotation += step;
            // One correction is enough as long as the step is at most 360. The draw casts the
            // angle to uint16_t, so it must not stay negative.
            if (rotation > 360)
                rotation -= 360;
        } else {
            rotation -= step;
            if (rotation < 0)
                rotation += 360;
        }
    }
    return fx_effect_sprite_update(t);
}

bool fx_effect_sprite_update(Task* t)
{
    fx_view_scroll(t, t->draw_x, t->draw_y);
    float& alpha = t->floats[ES_FLOAT_ALPHA];
    float& scale_x = t->floats[ES_FLOAT_SCALE_X];
    float& scale_y = t->floats[ES_FLOAT_SCALE_Y];
    switch (t->state) {
    case FX_EFFECT_SPRITE_FADE_IN: {
        const float step = t->floats[ES_FLOAT_STEP_IN];
        const float hold = float(t->ints[ES_INT_HOLD_ALPHA]);
        alpha += step;
        scale_x += t->floats[ES_FLOAT_GROW_X];
        // The scale is held at full size, since the alpha can need more updates than the growth
        // does.
        if (scale_x > t->floats[ES_FLOAT_FULL_X])
            scale_x = t->floats[ES_FLOAT_FULL_X];
        scale_y += t->floats[ES_FLOAT_GROW_Y];
        if (scale_y > t->floats[ES_FLOAT_FULL_Y])
            scale_y = t->floats[ES_FLOAT_FULL_Y];
        // A step of 0 (start alpha = hold alpha) never gets there.
        if ((step < 0.0f && alpha < hold) || (step > 0.0f && alpha > hold)) {
            // The hold alpha must be passed, not just met: from 0 to 100 in steps of 10 the tenth
            // update lands on 100 and the eleventh goes past it and is set back.
            alpha = hold;
            t->state = FX_EFFECT_SPRITE_HOLD;
        }
        break;
    }
    case FX_EFFECT_SPRITE_HOLD:
        // Counts before it compares, so a hold of 0 still lasts one update and a hold of 30 lasts
        // 31.
        if (++t->work[ES_WORK_HOLD] > t->ints[ES_INT_HOLD])
            t->state = FX_EFFECT_SPRITE_FADE_OUT;
        break;
    case FX_EFFECT_SPRITE_FADE_OUT: {
        scale_x -= t->floats[ES_FLOAT_SHRINK_X];
        if (scale_x < ES_MIN_SCALE)
            scale_x = ES_MIN_SCALE;
        scale_y -= t->floats[ES_FLOAT_SHRINK_Y];
        if (scale_y < ES_MIN_SCALE)
            scale_y = ES_MIN_SCALE;
        const float step = t->floats[ES_FLOAT_STEP_OUT];
        const float end = float(t->ints[ES_INT_END_ALPHA]);
        // Tested before the step is added, and here meeting the end alpha is enough. From 100 to 0
        // in steps of -10, ten updates fade and the eleventh ends it.
        if ((step < 0.0f && end >= alpha) || (step > 0.0f && end <= alpha)) {
            alpha = end;
            t->state = FX_EFFECT_SPRITE_DONE;
            // The state has already moved on, so the actions run once per play.
            flag_run_actions(t);
            return true;
        }
        alpha += step;
        break;
    }
    case FX_EFFECT_SPRITE_DONE:
        // Without a placement nothing could ever bring it back: give the slot up.
        if (!flag_placement(t))
            return false;
        // The conditions have to fail once before a replay is possible; without this state,
        // conditions that stay true would restart the sprite at once.
        if (!flag_run_conditions(t))
            t->state = FX_EFFECT_SPRITE_WAITING;
        return true;
    default:
        if (!flag_run_conditions(t))
            return true;
        t->state = FX_EFFECT_SPRITE_FADE_IN;
        t->work[ES_WORK_HOLD] = 0;
        t->work[ES_WORK_ROTATION] = 0;
        // Alpha, hold count and rotation start over, while the scales grow again from where the
        // fade out left them.
        alpha = float(t->ints[ES_INT_START_ALPHA]);
        break;
    }
    es_write_alpha(t);
    return true;
}

void fx_effect_sprite_draw(Task* t)
{
    // Relies on the order of the state values: the finished and waiting states must stay above the
    // fade out.
    if (t->state > FX_EFFECT_SPRITE_FADE_OUT)
        return;
    const float cell = t->floats[ES_FLOAT_CELL];
    const float scale_x = t->floats[ES_FLOAT_SCALE_X], scale_y = t->floats[ES_FLOAT_SCALE_Y];
    // Growing and shrinking about the middle of the full rectangle.
    const float ox = (t->floats[ES_FLOAT_FULL_X] - scale_x) * 0.5f * cell;
    // With a 60 pixel cell, full scale 2 and current scale 1.5, the offset is 0.5 * 0.5 * 60 = 15
    // pixels, which centres the 90 drawn pixels in 120.
    const float oy = (t->floats[ES_FLOAT_FULL_Y] - scale_y) * 0.5f * cell;
    gx_set_blend_preset(FX_BLEND_ADDITIVE);
    anim_draw_cell(FX_EFFECT_SET, t->anim_seq, t, uint16_t(t->work[ES_WORK_ROTATION]), scale_x, scale_y, 0.0f,
                   0.0f, ox, oy);
}

// ================================================================ rising sprite

void fx_rising_sprite_create(Task* t)
{
    t->update_fn = fx_rising_sprite_update;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->draw_fn = fx_rising_sprite_draw;
    t->destroy_fn = obj_destroy_release_slot;
    const int32_t variant = t->ints[RS_INT_VARIANT];
    // A variant outside 0 to 3 is treated as 0, which keeps the table index in range.
    const RisingVariant& v = rising_variants[variant >= 0 && variant <= 3 ? variant : 0];
    t->work[RS_WORK_ROTATION] = v.rotation;
    t->orient = v.orient;
    t->work[RS_WORK_COUNT] = 0;
    // One of four speeds from 0.56 to 1.22 pixels per update, so that sprites spawned together
    // spread out.
    t->floats[RS_FLOAT_SPEED] = 0.56f + 0.22f * float(rng_below(4));
    t->depth = foreground_depth;
    t->layer = FX_RISING_LAYER;
    t->z = fx_depth_z(t->depth);
    t->pause_mask = FX_PAUSE_HELD_OR_STOPPED;
    sprite_init_on_system_texture1(&t->sprite);
    fx_view_scroll(t, t->draw_x, t->draw_y);
    const float sx = t->x - t->draw_x;
    // Spawned left or right of the 640 pixel wide view, the sprite is marked to end on its first
    // update.
    t->state = sx < 0.0f || sx > 640.0f ? RS_LEAVING : RS_RISING;
}

bool fx_rising_sprite_update(Task* t)
{
    fx_view_scroll(t, t->draw_x, t->draw_y);
    t->y -= t->floats[RS_FLOAT_SPEED];
    // Measured against the scroll of this frame, so a view that moves down can also end the
    // sprite.
    if (t->y - t->draw_y < 0.0f)
        return false;
    switch (t->state) {
    case RS_RISING:
        // The count has to exceed 20, so the fade is entered on the 21st update and first lowers
        // the alpha on the 22nd.
        if (++t->work[RS_WORK_COUNT] > RS_RISE_UPDATES)
            t->state = RS_FADING;
        return true;
    case RS_FADING: {
        const uint8_t alpha = fx_alpha(t);
        // The alpha is unsigned: stopping below 11 means the subtraction leaves at least 1 and
        // cannot wrap round.
        if (alpha < 11)
            return false;
        fx_set_alpha(t, uint8_t(alpha - RS_FADE_STEP));
        return true;
    }
    default:
        return false;
    }
}

void fx_rising_sprite_draw(Task* t)
{
    gx_set_blend_preset(FX_BLEND_ADDITIVE);
    // Drawn at fixed scale, 20 pixels left of and 24 above the task's position.
    anim_draw_cell(FX_EFFECT_SET, FX_RISING_CELL, t, uint16_t(t->work[RS_WORK_ROTATION]), 1.0f, 1.0f, 0.0f, 0.0f,
                   -20.0f, -24.0f);
}
