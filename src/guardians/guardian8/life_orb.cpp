// The last form's life orbs: a large picture in the middle of the screen that
// shrinks into place while fading in, then lets out a spark that spirals into
// the form; the spark's arrival lowers the form's count of pending orbs, which
// keeps it from taking damage until then.
#include <cmath>

#include "core/drawq.h"
#include "core/maths.h"
#include "core/task.h"
#include "guardians/guardian8/guardian8.h"
#include "guardians/guardian8/guardian8_internal.h"
#include "guardians/guardian8/last_form.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/objects.h"
#include "world/slot.h"
#include "world/spawn_at.h"

namespace {

// Values repeat because each prefix belongs to its own array: INT_ indexes ints, WORK_ work and
// FLOAT_ floats, while SHRINKING, HOLDING and FADING are values of state.
enum : int32_t {
    INT_KIND = 0,
    WORK_TIMER = 0,  // the shrink's sound played, then the hold's frames
    FLOAT_LEFT = 0,
    FLOAT_SCALE = 1,
    FLOAT_RATE = 2,
    SHRINKING = 0,
    HOLDING = 1,
    FADING = 2,
    HOLD = 30,
    SE_APPEAR = 111,
    SE_IN_PLACE = 159,
    SE_RELEASE = 123,
    BLEND_NORMAL = 2,
    // The spark.
    SPARK_FLOAT_DISTANCE = 0,
    SPARK_FLOAT_ANGLE = 1,
    SPARK_FLOAT_TURN = 2,
    SPARK_FADE_IN = 0,
    SPARK_SPIRAL = 1,
    SPARK_CELL = 111,
    SPARK_LAYER = 200,
    SPARK_IN = 51,
    SPARK_OUT = 15,
};

constexpr float CELL = 100.0f, CELL_LEFT = 200.0f, HALF = 50.0f;
// The shrink rate gains RATE_STEP each update, so n updates take 0.00072 * n(n + 1) / 2 off the
// scale: 2.95 after 90 and 3.01 after 91, which carries 4.0 to its floor of 1.0.
constexpr float START_SCALE = 4.0f, RATE_STEP = 0.00072f;
constexpr float SPARK_NEAR = 30.0f, SPARK_CLOSING = 0.045f, SPARK_TURN = 2.0f;
constexpr float PI = 3.14159265358979f;

}  // namespace

// The spawn position is an offset from the screen base, which is added here once. The kind picks
// one of the 100 px cells that lie side by side: kind 2 reads from 200 + 2 * 100 = 400.
void guardian8_life_orb_create(Task* t)
{
    t->sprite.valid = 0;
    sprite_init_on_field_texture(&t->sprite);
    t->depth = int16_t(foreground_depth);
    t->z = float(t->depth);
    t->layer = 0;
    float sx, sy;
    guardian8_screen_base(t, sx, sy);
    t->x += sx;
    t->y += sy;
    guardian8_keep_owner(t);
    t->work[WORK_TIMER] = 0;
    t->floats[FLOAT_LEFT] = CELL_LEFT + CELL * float(t->ints[INT_KIND]);
    t->floats[FLOAT_SCALE] = START_SCALE;
    t->floats[FLOAT_RATE] = 0.0f;
    t->state = SHRINKING;
    t->anim_seq = 0;
    t->orient = 0;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
    t->pause_mask = 2;
    t->update_fn = guardian8_life_orb_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = guardian8_life_orb_draw;
    t->destroy_fn = obj_destroy_release_slot;
    sprite_set_colours(&t->sprite, 0, 0, 0, 0);
    guardian8_form_sound(SE_APPEAR, 1.0f, -325.0f);
}

bool guardian8_life_orb_update(Task* t)
{
    Task* form = guardian8_owner(t);
    if (!form)
        return false;
    switch (t->state) {
    case SHRINKING: {
        float& scale = t->floats[FLOAT_SCALE];
        t->floats[FLOAT_RATE] += RATE_STEP;
        scale -= t->floats[FLOAT_RATE];
        // Alpha climbs by 2 from 0, so the 254 of update 127 is rounded up to 255. The scale has
        // settled some 36 updates earlier, so it is the fade that decides when the spark is let
        // out.
        const int a = guardian8_alpha(t) + 2;
        guardian8_set_alpha(t, a > 252 ? 255 : a);
        // The equality test works because alpha moves in even steps from 0 and lands on 120, at
        // update 60. A step that missed 120 would leave the orb at the foreground depth.
        if (guardian8_alpha(t) == 120)
            t->depth = int16_t(object_depth_base + 2);
        if (scale < 1.0f) {
            scale = 1.0f;
            // The rate goes on growing, so the scale falls below 1 and is clamped again on each
            // later update; this mark keeps the sound to one playing. It is cleared below, where
            // the same slot starts to count the hold.
            if (t->work[WORK_TIMER] == 0) {
                t->work[WORK_TIMER] = 1;
                guardian8_form_sound(SE_IN_PLACE, 1.0f, -50.0f);
            }
        }
        if (scale == 1.0f && guardian8_alpha(t) == 255) {
            t->state = HOLDING;
            t->work[WORK_TIMER] = 0;
            guardian8_form_sound(SE_RELEASE, 1.0f, -150.0f);
            world_spawn_at(t->x, t->y);
            // The form must be pushed before the spawn, since the spark keeps it as its owner and
            // cannot lower the pending count without it.
            task_push_ptr(form);
            slot_spawn(t->list, guardian8_life_spark_create);
        }
        return true;
    }
    case HOLDING:
        if (++t->work[WORK_TIMER] >= HOLD)
            t->state = FADING;
        return true;
    default:
        // Tested before the next step down, so the orb ends on the update after alpha reaches 0,
        // 51 steps of 5 from 255.
        if (guardian8_alpha(t) == 0)
            return false;
        guardian8_set_alpha(t, guardian8_alpha(t) < 5 ? 0 : guardian8_alpha(t) - 5);
        return true;
    }
}

void guardian8_life_orb_draw(Task* t)
{
    const float left = t->floats[FLOAT_LEFT];
    // A field picture without the orb's cell shows nothing.
    if (!t->sprite.valid || (left + CELL) * t->sprite.inv_tex_width > 1.0f || CELL * t->sprite.inv_tex_height > 1.0f)
        return;
    obj_refresh_scroll(t);
    sprite_bind_texture(&t->sprite);
    gx_set_blend_preset(BLEND_NORMAL);
    const float x = t->x - t->draw_x, y = t->y - t->draw_y;
    gx_begin(GX_QUADS, 4);
    math_set_rotation_scale_about(0.0f, t->floats[FLOAT_SCALE], x, y);
    sprite_set_uv_rect(&t->sprite, left, 0.0f, CELL, CELL);
    anim_draw_quad_snapped_rotated(&t->sprite, x - HALF, y - HALF, t->z, guardian8_alpha(t), 0);
    gx_end();
}

// ---- the spark ----

void guardian8_life_spark_create(Task* t)
{
    t->sprite.valid = 0;
    sprite_init_on_system_texture1(&t->sprite);
    t->depth = int16_t(object_depth_base + 4);
    t->z = float(t->depth);
    t->layer = SPARK_LAYER;
    t->work[0] = 0;
    guardian8_keep_owner(t);
    const Task* form = guardian8_owner(t);
    const float dx = form ? t->x - form->x : 0.0f, dy = form ? t->y - form->y : 0.0f;
    // The spark's place is kept in polar form around its owner. An offset of (-30, -40) gives
    // distance 50 and an angle of -126.9 degrees, stored as 233.1.
    t->floats[SPARK_FLOAT_DISTANCE] = std::sqrt(dx * dx + dy * dy);
    float angle = std::atan2(dy, dx) * 180.0f / PI;
    if (angle < 0.0f)
        angle += 360.0f;
    t->floats[SPARK_FLOAT_ANGLE] = angle;
    // With y growing downward, +2 degrees on the left side and -2 on the right both swing the
    // spark upward first.
    t->floats[SPARK_FLOAT_TURN] = dx < 0.0f ? SPARK_TURN : -SPARK_TURN;
    t->state = SPARK_FADE_IN;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
    t->life = 1;
    t->pause_mask = 2;
    t->anim_seq = SPARK_CELL;
    t->orient = 0;
    sprite_set_colours(&t->sprite, 0, 0, 0, 0);
    t->update_fn = guardian8_life_spark_update;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->draw_fn = guardian8_spark_orb_draw;
    t->destroy_fn = obj_destroy_release_slot;
}

bool guardian8_life_spark_update(Task* t)
{
    Task* form = guardian8_owner(t);
    if (!form)
        return false;
    float& distance = t->floats[SPARK_FLOAT_DISTANCE];
    if (t->state == SPARK_FADE_IN) {
        const int a = guardian8_alpha(t) + SPARK_IN;
        guardian8_set_alpha(t, a > 255 ? 255 : a);
        if (guardian8_alpha(t) == 255)
            t->state = SPARK_SPIRAL;
    } else if (distance < SPARK_NEAR) {
        // Inside 30 px the spark fades by 15 an update, 17 steps from 255, and the count drops
        // only on the update after that. guardian8_last_form_attack_update clears its unsettled
        // mark once the count is 0 or less, so each released spark must lower it exactly once.
        if (guardian8_alpha(t) == 0) {
            form->work[GUARDIAN8_LAST_WORK_PENDING]--;
            return false;
        }
        guardian8_set_alpha(t, guardian8_alpha(t) < SPARK_OUT ? 0 : guardian8_alpha(t) - SPARK_OUT);
    }
    // Each update closes 4.5% of what is left, during the fade-in too: from 240 px it takes 46
    // updates to come under 30.
    distance -= distance * SPARK_CLOSING;
    float& angle = t->floats[SPARK_FLOAT_ANGLE];
    angle += t->floats[SPARK_FLOAT_TURN];
    if (angle < 0.0f)
        angle += 360.0f;
    else if (angle >= 360.0f)
        angle -= 360.0f;
    const float rad = angle * PI / 180.0f;
    // Placed from the form's current position, so the spiral stays centred on it while it moves.
    t->x = form->x + std::cos(rad) * distance;
    t->y = form->y + std::sin(rad) * distance;
    return true;
}
