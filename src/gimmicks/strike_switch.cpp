/*
 * Runs a target that waits for its arming flag, takes a blow, animates and pays out, together with
 * the shock field that can guard it. The switch's update walks the states, while a blow comes in
 * through the after-hit callback, which sets the state and glow and leaves the animation and the
 * payout to later updates. The post-update offers the hit box only while the switch is armed and
 * unshielded, so the shield mark set during the update decides whether a blow can land. Switch and
 * field hold each other by pointer and serial, and the field watches the switch's state to know
 * when to fade.
 */
#include "gimmicks/strike_switch.h"

#include "audio/bank.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "world/objects.h"
#include "core/task_ref.h"
#include "effects/fx.h"
#include "gimmicks/bonus_sprite.h"
#include "gimmicks/gim_shared.h"
#include "player/drops.h"
#include "player/inventory.h"
#include "player/player.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "render/view.h"

namespace {

// Names without a leading F pair index the switch's slots; FP_, FW_, FF_ and FPTR_ index the
// field's own, so the same number means different things in the two tasks. The A_ values are
// action numbers of the placement.
enum : int {
    P_REWARD = 0,
    P_VALUE = 1,
    P_VARIANT = 2,
    P_SHOCK = 3,
    P_SHOCK_BY_LIFE = 4,
    P_SHOCK_DAMAGE = 5,
    F_OFFSET_Y = 0,
    W_COUNT = 0,
    W_GLOW_FALLING = 1,
    W_GLOW = 2,
    W_GLOW_CELL = 3,
    W_SHIELDED = 5,
    W_FIELD_SERIAL = 6,
    PTR_FIELD = 0,
    A_DONE = 0,
    A_ARMING = 1,
    A_COMPLETE = 2,
    A_REWARD = 3,
    // shock field
    FP_BY_LIFE = 0,
    FP_DAMAGE = 1,
    FW_RING = 0,
    FW_FLASH = 1,
    FW_SWITCH_SERIAL = 2,
    FW_DAMAGE = 3,
    FF_ANGLE = 0,
    FPTR_SWITCH = 0,
    FIELD_LIVE = 0,
    FIELD_FADING = 1,
};

// The two picture variants differ in their cells, draw offsets and sounds.
struct StrikeVariant {
    // The animation counts up from armed_cell to last_cell, so these cells must be consecutive in
    // the set.
    uint16_t idle_cell, armed_cell, last_cell;
    float offset_x;
    float arm_pitch;  // arming sound 116: the first variant raised, the second plain
    float hit_volume, hit_pitch;
};
constexpr StrikeVariant strike_variants[2] = {
    {33, 34, 37, 0.0f, 75.0f, 1.0f, 75.0f},
    {78, 79, 82, -6.0f, 0.0f, 100.0f / 127.0f, 0.0f},
};
constexpr float IDLE_OFFSET_Y = 8.0f;  // the first variant's idle cell sits lower
constexpr float RAISED_OFFSET_Y = -6.0f;
constexpr int32_t ANIMATION_STEP = 5;  // frames per cell of the struck animation
// The limits are tested after the step, so an armed glow starting at 160 climbs to 220, turns,
// falls back to 160 and turns again: 12 updates each way.
constexpr int32_t GLOW_PULSE_STEP = 5;
constexpr int32_t GLOW_PULSE_TOP = 219;
constexpr int32_t GLOW_PULSE_BOTTOM = 161;
constexpr int32_t GLOW_STRUCK_STEP = 15;
constexpr int32_t GLOW_DONE_STEP = 5;
constexpr int32_t SOUND_PRIORITY = 15;
constexpr float SIZE = 40.0f;
constexpr int32_t LAST_DROP_KIND = 10;
constexpr int32_t FIRST_BONUS_REWARD = 11;  // p0 from here on: a bonus sprite of item p0 - 11
// The glow that rises from an armed switch, as effect sprite ints.
constexpr int32_t ARM_GLOW_SIZE[2] = {80, 40};
constexpr int32_t ARM_GLOW_FADES[2] = {5, 30};
constexpr int32_t ARM_GLOW_ALPHAS[3] = {0, 180, 0};

// shock field
constexpr int32_t FIELD_FADE_STEP = 5;
constexpr int32_t FIELD_FLASH_STEP = 5;
constexpr float FIELD_BOX = 80.0f;
constexpr float FIELD_RING = 120.0f;

const StrikeVariant& variant_of(const Task* t)
{
    return strike_variants[t->ints[P_VARIANT] != 0 ? 1 : 0];
}

bool first_variant(const Task* t)
{
    return t->ints[P_VARIANT] == 0;
}

bool action_holds(const Task* t, int i)
{
    return flag_holds(flag_action_at(t, i));
}

void apply_action(const Task* t, int i)
{
    flag_apply(flag_action_at(t, i));
}

bool arming_holds(const Task* t)
{
    // The count is tested first, so action 1 is not asked of a placement that has fewer than two.
    return flag_action_count(t) >= 2 && action_holds(t, A_ARMING);
}

uint8_t use_item()
{
    return equipment_table ? equipment_table[EQUIP_SLOT_USE_ITEM] : uint8_t(INV_EMPTY_SLOT);
}

// The cell and offset of a switch past idle.
void show_raised(Task* t, uint16_t cell)
{
    // Only the first variant stores its vertical offset; the draw function uses the raised
    // constant for the second in every state.
    t->anim_seq = cell;
    if (first_variant(t))
        t->floats[F_OFFSET_Y] = RAISED_OFFSET_Y;
}

// One shock field per switch: arming again while the last one lives keeps it.
void shield_with_field(Task* t)
{
    t->work[W_SHIELDED] = 1;
    // A field outlives a disarming, since it fades only once the switch is past armed, so a
    // rearmed switch can find its old one still there. The mark is set before this return so that
    // it holds in that case too.
    if (TaskRef(t->ptrs[PTR_FIELD], t->work[W_FIELD_SERIAL]).alive())
        return;
    // The order must match FP_BY_LIFE and FP_DAMAGE, which index these values in the field.
    task_push_int(t->ints[P_SHOCK_BY_LIFE]);
    task_push_int(t->ints[P_SHOCK_DAMAGE]);
    Task* field = gim_spawn_child(t->list, t->view, t->x, t->y, gim_shock_field_create);
    // Getting the root task back means no field was made; it must not be kept or written to as if
    // it were one.
    if (field == game_root_task)
        field = nullptr;
    gim_keep_ref(t, PTR_FIELD, W_FIELD_SERIAL, field);
    if (field)
        gim_keep_ref(field, FPTR_SWITCH, FW_SWITCH_SERIAL, t);
}

// The arming seen in play, with sound and rising glow; a switch created already armed skips both.
void arm(Task* t)
{
    const StrikeVariant& v = variant_of(t);
    t->state = GIM_STRIKE_ARMED;
    if (first_variant(t))
        se_play_entry(se_entry_for_id(GIM_STRIKE_ARM_SOUND), GIM_STRIKE_ARM_SOUND, SOUND_PRIORITY, 1.0f,
                      v.arm_pitch, 0.5f);
    else
        se_play(GIM_STRIKE_ARM_SOUND, SOUND_PRIORITY);
    show_raised(t, v.armed_cell);
    t->work[W_GLOW] = GIM_STRIKE_ARMED_GLOW;
    if (t->ints[P_SHOCK] > 0)
        shield_with_field(t);
    const int32_t cls = (foreground_depth - object_depth_base - 10) / 2;
    // These eleven ints are positional arguments of the effect sprite, so neither their order nor
    // their number may change.
    for (int32_t value : {0, cls, ARM_GLOW_SIZE[0], ARM_GLOW_SIZE[1], ARM_GLOW_FADES[0], ARM_GLOW_FADES[1],
                          ARM_GLOW_ALPHAS[0], ARM_GLOW_ALPHAS[1], ARM_GLOW_ALPHAS[2], 1, 0})
        task_push_int(value);
    gim_spawn_child(t->list, t->view, t->x - 20.0f, t->y, fx_effect_sprite_create);
}

// Also sets the starting look during creation. The shield mark and a living field are left alone,
// as the mark counts only while armed.
void disarm(Task* t)
{
    t->state = GIM_STRIKE_IDLE;
    t->anim_seq = variant_of(t).idle_cell;
    if (first_variant(t))
        t->floats[F_OFFSET_Y] = IDLE_OFFSET_Y;
    t->work[W_GLOW] = 0;
    t->work[W_GLOW_FALLING] = 0;
}

void pulse_glow(Task* t)
{
    int32_t& glow = t->work[W_GLOW];
    // A switch without a reward stays dark while armed, which undoes the glow that arming has just
    // set.
    if (t->ints[P_REWARD] <= 0) {
        glow = 0;
        return;
    }
    if (!t->work[W_GLOW_FALLING]) {
        glow += GLOW_PULSE_STEP;
        if (glow > GLOW_PULSE_TOP)
            t->work[W_GLOW_FALLING] = 1;
    } else {
        glow -= GLOW_PULSE_STEP;
        if (glow < GLOW_PULSE_BOTTOM)
            t->work[W_GLOW_FALLING] = 0;
    }
}

// The struck or completing animation: a cell every fifth frame; true once it
// reaches the last cell.
bool animate(Task* t)
{
    // Five calls make one cell. From armed cell 34 the first variant shows 35, 36 and 37 on calls
    // 5, 10 and 15, and the last returns true. The glow cell of a struck switch changes one cell
    // before the end, here at 36.
    if (++t->work[W_COUNT] < ANIMATION_STEP)
        return false;
    t->work[W_COUNT] = 0;
    const StrikeVariant& v = variant_of(t);
    t->anim_seq++;
    if (t->state == GIM_STRIKE_STRUCK && t->anim_seq == v.last_cell - 1)
        t->work[W_GLOW_CELL] = GIM_STRIKE_LATE_GLOW_CELL;
    return t->anim_seq >= v.last_cell;
}

void give_reward(Task* t)
{
    const int32_t reward = t->ints[P_REWARD];
    // Only a struck switch gets here, and the hit function requires a reward above 0 for that, so
    // this branch sees 1 to 10. Action 3 is applied even when no drop is made; the other branch
    // leaves it to the bonus sprite.
    if (reward <= LAST_DROP_KIND) {
        if (t->ints[P_VALUE] > 0)
            drop_spawn(t, reward, t->ints[P_VALUE], 0, t->x + 10.0f, t->y + SIZE, 20.0f);
        apply_action(t, A_REWARD);
        return;
    }
    task_push_int(GIM_BONUS_REWARD);
    // A reward of 15 gives item 4.
    task_push_int(reward - FIRST_BONUS_REWARD);
    task_push_int(t->ints[P_VALUE]);
    Task* sprite = gim_spawn_child(t->list, t->view, t->x, t->y, gim_bonus_sprite_create);
    if (sprite != game_root_task)
        gim_bonus_sprite_set_switch(sprite, t);
}

}  // namespace

// ================================================================ switch

void gim_strike_switch_create(Task* t)
{
    t->update_fn = gim_strike_switch_update;
    t->post_update_fn = gim_strike_switch_post_update;
    t->after_hit_fn = gim_strike_switch_hit;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = gim_strike_switch_draw;
    t->destroy_fn = obj_destroy_release_slot;
    t->life = 1;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->depth = object_depth_base;
    t->z = float(int16_t(t->depth));
    t->orient = 0;
    // Its cells are the item set's, cut from the item sheet.
    sprite_init_on_system_texture(&t->sprite, SYSTEM_TEXTURE_ITEM);
    // Must be cleared before shield_with_field can run below, because that tests this reference
    // for a living field.
    gim_keep_ref(t, PTR_FIELD, W_FIELD_SERIAL, nullptr);
    t->work[W_COUNT] = 0;
    t->work[W_GLOW_FALLING] = 0;
    t->work[W_GLOW] = 0;
    t->work[W_GLOW_CELL] = GIM_STRIKE_FIRST_GLOW_CELL;
    t->work[W_SHIELDED] = 0;
    disarm(t);
    if (flag_action_count(t) == 0)
        return;
    const StrikeVariant& v = variant_of(t);
    // A switch whose action 0 already holds starts on its last cell, with no animation, reward or
    // actions.
    if (action_holds(t, A_DONE)) {
        t->state = GIM_STRIKE_DONE;
        show_raised(t, v.last_cell);
    } else if (arming_holds(t)) {
        // The glow stays at the 0 that disarm left, so with a reward it climbs from dark to 220
        // over 44 updates before it begins to pulse.
        t->state = GIM_STRIKE_ARMED;
        show_raised(t, v.armed_cell);
        if (t->ints[P_SHOCK] > 0)
            shield_with_field(t);
    }
}

bool gim_strike_switch_update(Task* t)
{
    const StrikeVariant& v = variant_of(t);
    int32_t& glow = t->work[W_GLOW];
    switch (t->state) {
    case GIM_STRIKE_IDLE:
        // Tested before arming, so when both actions hold the switch completes without a reward.
        if (action_holds(t, A_DONE)) {
            t->state = GIM_STRIKE_COMPLETING;
            show_raised(t, v.armed_cell);
            glow = 0;
        } else if (arming_holds(t)) {
            arm(t);
        }
        break;
    case GIM_STRIKE_ARMED:
        // Read anew on each armed update, so changing the use-item raises or drops the shield at
        // once.
        if (t->ints[P_SHOCK] > 0)
            t->work[W_SHIELDED] = use_item() != GIM_STRIKE_SHIELD_ITEM;
        if (flag_action_count(t) >= 2 && !action_holds(t, A_ARMING))
            disarm(t);
        else
            pulse_glow(t);
        break;
    case GIM_STRIKE_STRUCK:
        // Capped because drawing cuts the alpha to 8 bits: 250 + 15 would wrap to 9.
        glow = glow + GLOW_STRUCK_STEP > 255 ? 255 : glow + GLOW_STRUCK_STEP;
        if (animate(t)) {
            give_reward(t);
            apply_action(t, A_COMPLETE);
            t->state = GIM_STRIKE_DONE;
        }
        break;
    case GIM_STRIKE_COMPLETING:
        if (animate(t)) {
            // Action 2 comes before action 3 here, whereas a struck switch that gives a drop
            // applies 3 first.
            apply_action(t, A_COMPLETE);
            apply_action(t, A_REWARD);
            t->state = GIM_STRIKE_DONE;
        }
        break;
    default:
        glow = glow > GLOW_DONE_STEP ? glow - GLOW_DONE_STEP : 0;
        break;
    }
    return true;
}

void gim_strike_switch_post_update(Task* t)
{
    // Leaving the armed state withdraws the box, so a switch is struck once per arming.
    if (t->state != GIM_STRIKE_ARMED || t->work[W_SHIELDED])
        return;
    obj_refresh_scroll(t);
    hitbox_add(0, t, t->x - t->draw_x, t->y - t->draw_y, SIZE, SIZE, 0, HITBOX_CREATURE_BODY);
}

bool gim_strike_switch_hit(Task* t)
{
    if (t->damage <= 0)
        return true;
    const StrikeVariant& v = variant_of(t);
    fx_spawn_hit_spark(t, t->x, t->y, SIZE, SIZE, 0);
    se_play_entry(se_entry_for_id(GIM_STRIKE_HIT_SOUND), GIM_STRIKE_HIT_SOUND, SOUND_PRIORITY, v.hit_volume,
                  v.hit_pitch, 0.5f);
    // Gives the armed cell its full five frames before the animation moves on.
    t->work[W_COUNT] = 0;
    if (t->ints[P_REWARD] > 0) {
        t->state = GIM_STRIKE_STRUCK;
        t->work[W_GLOW] = GIM_STRIKE_ARMED_GLOW;
        t->work[W_GLOW_CELL] = GIM_STRIKE_STRUCK_GLOW_CELL;
    } else {
        t->state = GIM_STRIKE_COMPLETING;
        t->work[W_GLOW] = 0;
    }
    return true;
}

void gim_strike_switch_draw(Task* t)
{
    const StrikeVariant& v = variant_of(t);
    const float offset_y = first_variant(t) ? t->floats[F_OFFSET_Y] : RAISED_OFFSET_Y;
    gx_set_blend_preset(2);
    anim_draw_cell(GIM_STRIKE_SET, t->anim_seq, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, v.offset_x, offset_y);
    const int32_t glow = t->work[W_GLOW];
    if (glow <= 0)
        return;
    const int32_t cell = t->work[W_GLOW_CELL];
    gx_set_blend_preset(4);
    sprite_set_colours(&t->sprite, 0, 0, 0, uint8_t(glow));
    anim_draw_cell(GIM_STRIKE_SET, uint16_t(cell), t, 0, 1.0f, 1.0f, 0.0f, 0.0f, -20.0f,
                   cell == GIM_STRIKE_LATE_GLOW_CELL ? -30.0f : -20.0f);
    // The body is drawn with this same sprite next frame and would otherwise take on the glow's
    // alpha.
    sprite_set_colours(&t->sprite, 0, 0, 0, 255);
}

// ================================================================ shock field

void gim_shock_field_create(Task* t)
{
    t->update_fn = gim_shock_field_update;
    t->post_update_fn = gim_shock_field_post_update;
    t->after_hit_fn = gim_shock_field_hit;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = gim_shock_field_draw;
    t->destroy_fn = obj_destroy_release_slot;
    t->life = 1;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->depth = foreground_depth;
    t->z = float(int16_t(foreground_depth));
    t->orient = 0;
    sprite_init_on_system_texture(&t->sprite, SYSTEM_TEXTURE_MENU);
    // Its switch ties it to itself once it is made (a field without one ends at
    // its first update).
    gim_keep_ref(t, FPTR_SWITCH, FW_SWITCH_SERIAL, nullptr);
    t->work[FW_RING] = 255;
    t->work[FW_FLASH] = 0;
    // A share of the player's full life (cut to 16 bits), or a fixed damage.
    const int32_t damage = t->ints[FP_DAMAGE];
    // With a maximum life of 10 and p5 at 25, 10 * 32 = 320 and 25 percent of it is 80; fractions
    // are dropped. The product by 32 must fit 16 signed bits, which allows a maximum life up to
    // 1023.
    t->work[FW_DAMAGE] =
        t->ints[FP_BY_LIFE] != 0 ? int16_t(int32_t(double(int16_t(player_max_life * 32)) * damage * 0.01)) : damage;
    t->floats[FF_ANGLE] = 0.0f;
    t->state = FIELD_LIVE;
}

bool gim_shock_field_update(Task* t)
{
    const Task* sw = TaskRef(t->ptrs[FPTR_SWITCH], t->work[FW_SWITCH_SERIAL]).get();
    // The serial check makes a switch that is gone read as null, so the field ends with it.
    if (!sw)
        return false;
    int32_t& flash = t->work[FW_FLASH];
    if (flash > 0)
        flash = flash > FIELD_FLASH_STEP ? flash - FIELD_FLASH_STEP : 0;
    float& angle = t->floats[FF_ANGLE];
    angle += 1.0f;
    if (angle > 359.0f)
        angle -= 360.0f;
    if (t->state == FIELD_LIVE) {
        // Relies on the order of the state values: struck, completing and done lie above armed,
        // while idle and armed keep the field up.
        if (sw->state > GIM_STRIKE_ARMED)
            t->state = FIELD_FADING;
        return true;
    }
    // From 255 the ring takes 51 updates to reach 0, which ends the task.
    t->work[FW_RING] -= FIELD_FADE_STEP;
    return t->work[FW_RING] >= 1;
}

void gim_shock_field_post_update(Task* t)
{
    // With the shield item in use the field offers no boxes: it can neither be struck nor hurt.
    if (use_item() == GIM_STRIKE_SHIELD_ITEM)
        return;
    obj_refresh_scroll(t);
    // After the refresh draw_x and draw_y hold the scroll to subtract; after obj_prepare_draw, in
    // the draw function, they are the screen position itself.
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    hitbox_add(0, t, sx, sy, SIZE, SIZE, 1, HITBOX_WEAPON_TARGET);
    // The flash drops by 5 an update, so it goes from 255 to 30, where this box ends, in 45
    // updates. The box reaches 20 pixels past the target on each side.
    if (t->work[FW_FLASH] > GIM_SHOCK_FLASH_BOX_ABOVE)
        hitbox_add(0, t, sx - 20.0f, sy - 20.0f, FIELD_BOX, FIELD_BOX, t->work[FW_DAMAGE], HITBOX_CREATURE_ATTACK);
}

// A weapon on the field makes it flash, and the flash hurts.
bool gim_shock_field_hit(Task* t)
{
    if (t->attack_hit == 1) {
        se_play_entry(se_entry_for_id(GIM_SHOCK_SOUND), GIM_SHOCK_SOUND, SOUND_PRIORITY, 100.0f / 127.0f, 0.0f, 0.5f);
        // Another hit during a flash starts it again from full.
        t->work[FW_FLASH] = 255;
    }
    return true;
}

void gim_shock_field_draw(Task* t)
{
    obj_prepare_draw(t);
    gx_set_blend_preset(4);
    const float sx = t->draw_x, sy = t->draw_y;
    // Two quads of four vertices; the flash is sent even at alpha 0, so the count holds.
    gx_begin(GX_QUADS, 8);
    sprite_set_uv_rect(&t->sprite, 280.0f, 140.0f, FIELD_BOX, FIELD_BOX);
    sprite_emit_quad(&t->sprite, sx - 20.0f, sy - 20.0f, t->z, uint8_t(t->work[FW_FLASH]), 0);
    sprite_set_uv_rect(&t->sprite, 360.0f, 120.0f, FIELD_RING, FIELD_RING);
    // The centre of the 40 pixel target. The 120 pixel ring starts at -40 and the 80 pixel flash
    // at -20, so both share that centre, and only the ring turns.
    math_set_rotation_about(t->floats[FF_ANGLE], sx + 20.0f, sy + 20.0f);
    sprite_emit_quad_transformed(&t->sprite, sx - 40.0f, sy - 40.0f, t->z, uint8_t(t->work[FW_RING]), 0);
    gx_end();
}
