/*
 * Keeps a blinking additive picture on a parent task for a fixed time, then fades it out, while it
 * releases small rotating shards that darken and brighten again as they drift up. The starter sets
 * the spawn point and pushes the parent before creating the task, and the creator turns that point
 * into an offset from the parent which the update reapplies. The effect ends at once when its
 * parent has gone and play is not held. Shards receive only a position and a depth, so they live
 * on independently of the effect that made them.
 */
#include "effects/hurt.h"

#include "core/drawq.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "effects/fx.h"
#include "effects/fx_internal.h"
#include "render/anim.h"
#include "render/sprite.h"
#include "world/bossroom_state.h"
#include "world/flags.h"
#include "world/objmove.h"

namespace {

constexpr int32_t BLINK_FRAMES = 2;   // the mirror flips when the count passes this
constexpr int32_t SHINE_FRAMES = 70;  // fading starts once the age passes this
constexpr int32_t SHARD_EVERY = 7;    // a shard at ages 1, 8, 15, ...
constexpr uint8_t HURT_FADE_STEP = 15;
constexpr float HURT_OFFSET_X = -8.0f, HURT_OFFSET_Y = -20.0f;
constexpr float SPAWN_SHIFT_X = 8.0f, SPAWN_SHIFT_Y = 20.0f;

constexpr float SHARD_SCALE = 0.5f;
constexpr float SHARD_GROWTH = 0.006f;
constexpr float SHARD_RISE = -0.5f;
constexpr int32_t SHARD_TURN = 2;
constexpr uint8_t SHARD_DARKEN_STEP = 51;
constexpr uint8_t SHARD_BRIGHTEN_STEP = 5;
constexpr int32_t SHARD_HOLD_FRAMES = 10;
constexpr float SHARD_HALF = -8.0f;  // half the shard's cell, to centre it

// Looks the parent up afresh on each update through pointer and serial; the result is null once
// that task has gone, so callers must test it before use.
Task* hurt_parent(const Task* t)
{
    return TaskRef(t->ptrs[0], t->work[FX_HURT_WORK_SERIAL]).get();
}

// One channel of one corner is enough to read the shard's brightness, because fx_set_rgb writes
// the same grey to every corner.
uint8_t blue(const Task* t)
{
    return t->sprite.corner_colours[0][2];
}

}  // namespace

// ================================================================ hurt effect

void fx_start_player_hurt_effect(float x, float y, Task* parent)
{
    // The shift is the exact opposite of the offset used in drawing, so the two cancel and the
    // picture is placed from the caller's point. The spawn point and the pushed parent must be set
    // before task_create.
    world_spawn_at(x + SPAWN_SHIFT_X, y + SPAWN_SHIFT_Y);
    task_push_int(0);
    task_push_ptr(parent);
    task_create(FX_HURT_LIST, fx_player_hurt_create);
}

void fx_player_hurt_create(Task* t)
{
    const Task* parent = static_cast<const Task*>(t->ptrs[0]);
    t->update_fn = fx_player_hurt_update;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->draw_fn = fx_player_hurt_draw;
    t->work[FX_HURT_WORK_SERIAL] = parent ? int32_t(parent->serial) : 0;
    t->view = view_index;
    float sx, sy;
    fx_view_scroll(t, sx, sy);
    // The offset is taken on the screen, where the player keeps x and y.
    t->floats[FX_HURT_FLOAT_OFFSET_X] = t->x - (parent ? parent->x : 0.0f);
    // The offset has to be taken before the scroll is added below. With the parent at screen y 200
    // and the effect at 215 it is 15; a scroll of 100 then moves only the effect's own y, to 315.
    t->floats[FX_HURT_FLOAT_OFFSET_Y] = t->y - (parent ? parent->y : 0.0f);
    t->x += sx;
    t->y += sy;
    t->work[FX_HURT_WORK_BLINK] = 0;
    t->work[FX_HURT_WORK_AGE] = 0;
    t->state = FX_HURT_SHINING;
    t->orient = 0;
    t->anim_seq = FX_HURT_CELL;
    t->depth = parent ? parent->depth + 1 : 1;
    t->layer = FX_HURT_LAYER;
    t->z = fx_depth_z(t->depth);
    // Without a pause mask the update keeps running during holds, which it needs in order to
    // follow the parent through a scroll; it tests the menu and scroll flags itself.
    t->pause_mask = 0;
    sprite_init_on_system_texture0(&t->sprite);
}

bool fx_player_hurt_update(Task* t)
{
    if (flag_words[0] & FX_FW0_MENU_OPEN)
        return true;
    Task* parent = hurt_parent(t);
    const float ox = t->floats[FX_HURT_FLOAT_OFFSET_X], oy = t->floats[FX_HURT_FLOAT_OFFSET_Y];
    if (flag_words[0] & FW0_SCROLL_HELD) {
        // The field is held (a scroll): it stays on the player without ageing. A
        // parent that has gone is left alone until the hold ends.
        if (parent) {
            float sx, sy;
            fx_view_scroll(t, sx, sy);
            t->x = parent->x + ox + sx;
            t->y = parent->y + oy + sy;
        }
        return true;
    }
    t->view = view_index;
    if (!parent)
        return false;
    // The count passes 2 on every third counted update, so a full mirror cycle takes six.
    if (++t->work[FX_HURT_WORK_BLINK] > BLINK_FRAMES) {
        t->orient ^= SPRITE_MIRROR;
        t->work[FX_HURT_WORK_BLINK] = 0;
    }
    // The state changes at age 71, before the shard test below, so although 71 % 7 is 1 no shard
    // comes then: the last is at 64, the tenth.
    const int32_t age = ++t->work[FX_HURT_WORK_AGE];
    if (t->state == FX_HURT_SHINING) {
        if (age > SHINE_FRAMES)
            t->state = FX_HURT_FADING;
    } else {
        const uint8_t alpha = fx_alpha(t);
        if (alpha == 0)
            return false;
        // The fade starts at age 72. From 255 it takes 17 updates to reach 0, and the one after
        // that ends the effect; the test against 15 prevents an 8-bit wrap.
        fx_set_alpha(t, uint8_t(alpha < HURT_FADE_STEP ? 0 : alpha - HURT_FADE_STEP));
    }
    // The position is brought up to date before the spawn below, so a new shard starts where the
    // effect is now.
    t->x = parent->base_x + ox;
    t->y = parent->base_y + oy;
    if (t->state == FX_HURT_SHINING && age % SHARD_EVERY == 1) {
        world_spawn_at(t->x, t->y);
        task_push_int(t->depth);
        task_create(FX_HURT_LIST, fx_hurt_shard_create);
    }
    return true;
}

void fx_player_hurt_draw(Task* t)
{
    gx_set_blend_preset(FX_BLEND_ADDITIVE);
    anim_draw_cell(0, FX_HURT_CELL, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, HURT_OFFSET_X, HURT_OFFSET_Y);
}

// ================================================================ shard

void fx_hurt_shard_create(Task* t)
{
    t->update_fn = fx_hurt_shard_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = fx_hurt_shard_draw;
    // The start angle is one of 0, 60, ... 300. The turn direction takes a second draw, in which
    // five of the ten values turn one way and five the other.
    t->work[FX_SHARD_WORK_ROTATION] = rng_below(6) * 60;
    switch (rng_below(10)) {
    case 1:
    case 3:
    case 4:
    case 6:
    case 7:
        t->work[FX_SHARD_WORK_TURN] = SHARD_TURN;
        break;
    default:
        t->work[FX_SHARD_WORK_TURN] = -SHARD_TURN;
        break;
    }
    t->floats[FX_SHARD_FLOAT_SCALE] = SHARD_SCALE;
    t->work[FX_SHARD_WORK_HOLD] = 0;
    t->state = FX_SHARD_DARKENING;
    t->anim_seq = FX_SHARD_CELL;
    t->orient = 0;
    // One more step forward: with the parent at depth 40 the effect is at 41 and its shards at 42.
    t->depth = t->ints[FX_SHARD_INT_DEPTH] + 1;
    t->layer = 0;
    t->z = fx_depth_z(t->depth);
    // The hurt effect's view: both follow the current one.
    t->view = view_index;
    t->pause_mask = FX_PAUSE_HELD;
    sprite_init_on_system_texture0(&t->sprite);
    sprite_set_colours(&t->sprite, 255, 255, 255, 255);
}

// Without a ceiling in the way a shard gets 5 updates down to black, 1 to change state, 11 of
// holding and 51 back to white, and the 69th ends it. By then its scale has grown from 0.5 to
// about 0.91.
bool fx_hurt_shard_update(Task* t)
{
    t->floats[FX_SHARD_FLOAT_SCALE] += SHARD_GROWTH;
    t->x += arena_drift.x;
    t->y += SHARD_RISE + arena_drift.y;
    fx_view_scroll(t, t->draw_x, t->draw_y);
    if (coll_ceiling_distance(t, -2.0f, -2.0f, 4) > 0.0f)
        return false;
    int32_t& rotation = t->work[FX_SHARD_WORK_ROTATION];
    // The angle stays within 0 to 360, both included, so the unsigned cast in the draw never sees
    // a negative number.
    rotation += t->work[FX_SHARD_WORK_TURN];
    if (rotation < 0)
        rotation += 360;
    else if (rotation > 360)
        rotation -= 360;
    switch (t->state) {
    case FX_SHARD_DARKENING: {
        const uint8_t b = blue(t);
        if (b == 0) {
            t->state = FX_SHARD_HOLDING;
        } else {
            const uint8_t v = uint8_t(b < SHARD_DARKEN_STEP ? 0 : b - SHARD_DARKEN_STEP);
            fx_set_rgb(t, v, v, v);
        }
        break;
    }
    case FX_SHARD_HOLDING:
        if (++t->work[FX_SHARD_WORK_HOLD] > SHARD_HOLD_FRAMES)
            t->state = FX_SHARD_BRIGHTENING;
        break;
    default: {
        const uint8_t b = blue(t);
        if (b == 255)
            return false;
        const uint8_t v = uint8_t(b > 255 - SHARD_BRIGHTEN_STEP ? 255 : b + SHARD_BRIGHTEN_STEP);
        fx_set_rgb(t, v, v, v);
        break;
    }
    }
    return true;
}

void fx_hurt_shard_draw(Task* t)
{
    const float s = t->floats[FX_SHARD_FLOAT_SCALE];
    gx_set_blend_preset(FX_BLEND_MULTIPLY);
    gx_set_texture_stage_preset(FX_STAGE_TEXTURE_MINUS_COLOUR);
    // The offset scales with the picture so that the shard grows about its centre: -4 at scale
    // 0.5, -7.2 at 0.9.
    anim_draw_cell(0, FX_SHARD_CELL, t, uint16_t(t->work[FX_SHARD_WORK_ROTATION]), s, s, 0.0f, 0.0f, SHARD_HALF * s,
                   SHARD_HALF * s);
    // Puts the texture stage back so that later draws do not inherit the subtracting preset.
    gx_set_texture_stage_preset(FX_STAGE_TEXTURE_PLUS_COLOUR);
}
