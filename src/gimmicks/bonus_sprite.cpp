/*
 * Shows an item picture that fades in or appears at once, pulses in brightness and is collected by
 * touch. Creation works out the picture's place on the sheet and the starting state, update drives
 * alpha and tint through the sprite's corner colours, and post_update registers the touch box once
 * the picture is fully shown. The touch handler gives the item, settles the placement and releases
 * the task.
 */
#include "gimmicks/bonus_sprite.h"

#include "audio/bank.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "world/objects.h"
#include "core/task_ref.h"
#include "gimmicks/gim_shared.h"
#include "player/inventory.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/slot.h"
#include "render/view.h"

namespace {

enum : int {
    P_MODE = 0,
    P_ITEM = 1,
    P_GIVE = 2,
    W_ITEM = 1,
    W_TINT_FALLING = 2,
    W_SWITCH_SERIAL = 3,
    PTR_SWITCH = 0,
    F_TEXEL_X = 0,
    F_TEXEL_Y = 1,
    SWITCH_ACTION_REWARD = 3,  // the switch's action the reward applies
};

constexpr uint8_t FADE_IN_STEP = 5;
constexpr uint8_t TINT_FADE_STEP = 15;
constexpr uint8_t TINT_PULSE_STEP = 3;
constexpr uint8_t TINT_PULSE_TOP = 60;
constexpr int32_t DEPTH_ABOVE_BASE = 4;
constexpr float CELL = 40.0f;
constexpr int32_t SOUND_PRIORITY = 15;

uint8_t alpha_of(const Task* t)
{
    return t->sprite.corner_colours[0][3];
}

uint8_t tint_of(const Task* t)
{
    return t->sprite.corner_colours[0][0];
}

void set_tint(Task* t, uint8_t tint)
{
    // Every corner and all three channels get the same value, which is why tint_of can read a
    // single byte.
    for (auto& corner : t->sprite.corner_colours)
        corner[0] = corner[1] = corner[2] = tint;
}

void set_alpha(Task* t, uint8_t alpha)
{
    for (auto& corner : t->sprite.corner_colours)
        corner[3] = alpha;
}

// Items 85..104 have their pictures five cells further on.
int32_t picture_cell(int32_t item)
{
    return item >= 85 && item <= 104 ? item + 5 : item;
}

}  // namespace

void gim_bonus_sprite_create(Task* t)
{
    t->update_fn = gim_bonus_sprite_update;
    t->post_update_fn = gim_bonus_sprite_post_update;
    t->after_hit_fn = gim_bonus_sprite_touch;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = gim_bonus_sprite_draw;
    t->destroy_fn = obj_destroy_release_slot;
    t->life = 1;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->depth = object_depth_base + DEPTH_ABOVE_BASE;
    t->z = float(int16_t(t->depth));
    t->layer = 0;
    t->orient = 0;
    sprite_init_on_system_texture4(&t->sprite);
    const int32_t item = t->ints[P_ITEM];
    const int32_t cell = picture_cell(item);
    t->anim_seq = uint16_t(cell);
    t->work[W_ITEM] = item;
    t->work[W_TINT_FALLING] = 0;
    // Ten cells to a row, starting at texel 620. Item 85 has cell 90, so its picture is at (620,
    // 360).
    t->floats[F_TEXEL_X] = float(620 + 40 * (cell % 10));
    t->floats[F_TEXEL_Y] = float(40 * (cell / 10));
    // Only a switch ties a reward to itself (gim_bonus_sprite_set_switch): a pointer
    // argument of a placed sprite is whatever the record held before.
    gim_keep_ref(t, PTR_SWITCH, W_SWITCH_SERIAL, nullptr);
    if (t->ints[P_MODE] != GIM_BONUS_SHOWN_AT_ONCE) {
        set_tint(t, GIM_BONUS_TINT);
        set_alpha(t, 0);
        t->state = GIM_BONUS_FADING;
    } else {
        t->state = GIM_BONUS_SHOWN;
    }
}

void gim_bonus_sprite_set_switch(Task* sprite, Task* strike_switch)
{
    // Call this after gim_bonus_sprite_create, which clears the reference. The serial kept beside
    // the pointer lets the touch handler tell whether the switch still exists.
    gim_keep_ref(sprite, PTR_SWITCH, W_SWITCH_SERIAL, strike_switch);
}

bool gim_bonus_sprite_update(Task* t)
{
    const uint8_t tint = tint_of(t);
    if (t->state == GIM_BONUS_FADING) {
        const uint8_t alpha = alpha_of(t);
        if (alpha < 255) {
            // The comparison comes before the addition so that the byte cannot wrap past 255. From
            // 0 this takes 51 updates.
            set_alpha(t, uint8_t(alpha > 255 - FADE_IN_STEP ? 255 : alpha + FADE_IN_STEP));
        } else {
            // The tint starts to fall only when the picture is opaque: 105 in steps of 15 takes 7
            // updates.
            set_tint(t, uint8_t(tint > TINT_FADE_STEP ? tint - TINT_FADE_STEP : 0));
            if (tint_of(t) == 0) {
                t->work[W_TINT_FALLING] = 0;
                t->state = GIM_BONUS_SHOWN;
            }
        }
        return true;
    }
    if (!t->work[W_TINT_FALLING]) {
        // From 0 the tint climbs to 60 in 20 updates, spends one turning round and falls back in
        // 20, a cycle of 41.
        if (tint < TINT_PULSE_TOP)
            set_tint(t, uint8_t(tint + TINT_PULSE_STEP));
        else
            t->work[W_TINT_FALLING] = 1;
    } else if (tint > TINT_PULSE_STEP) {
        set_tint(t, uint8_t(tint - TINT_PULSE_STEP));
    } else {
        set_tint(t, 0);
        t->work[W_TINT_FALLING] = 0;
    }
    return true;
}

void gim_bonus_sprite_post_update(Task* t)
{
    if (t->state != GIM_BONUS_SHOWN)
        return;
    obj_refresh_scroll(t);
    // The box is smaller than the 40 x 40 picture, covering 2..38 across and 4..40 down.
    hitbox_add(0, t, t->x - t->draw_x + 2.0f, t->y - t->draw_y + 4.0f, 36.0f, 36.0f, 0, HITBOX_TOUCH_SENSOR);
}

bool gim_bonus_sprite_touch(Task* t)
{
    if (t->damage < 1)
        return true;
    if (t->ints[P_GIVE] > 0) {
        inv_add(t->work[W_ITEM], 1, 1);
        se_play_entry(se_entry_for_id(GIM_BONUS_SOUND), GIM_BONUS_SOUND, SOUND_PRIORITY, 100.0f / 127.0f, 0.0f,
                      0.5f);
    }
    // A reward applies its switch's last action; a switch gone has none to apply.
    const PlacementFlagOp* reward = nullptr;
    if (t->ints[P_MODE] == GIM_BONUS_REWARD)
        if (const Task* sw = TaskRef(t->ptrs[PTR_SWITCH], t->work[W_SWITCH_SERIAL]).get())
            reward = flag_action_at(sw, SWITCH_ACTION_REWARD);
    // A reward with a live switch and an action keeps its life. If either is missing, it ends with
    // life 0 like an ordinary sprite.
    if (reward)
        flag_apply(reward);
    else
        t->life = 0;
    // The task is given back here, so nothing after this call may use t.
    slot_release(t, t->life);
    return false;
}

void gim_bonus_sprite_draw(Task* t)
{
    obj_prepare_draw(t);
    sprite_set_uv_rect(&t->sprite, t->floats[F_TEXEL_X], t->floats[F_TEXEL_Y], CELL, CELL);
    gx_begin(GX_QUADS, 4);
    sprite_emit_quad(&t->sprite, t->draw_x, t->draw_y, t->z, alpha_of(t), t->orient);
    gx_end();
}
