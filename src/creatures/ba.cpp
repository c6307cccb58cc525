/*
 * Runs a sleeping creature that a blow wakes: it drops, rises to a hover line, then hovers and
 * glides by turns, firing rings of shots in between, until it is defeated, pays out and fades.
 * ba_update acts by the state, ba_hit makes the changes that blows cause, and ba_post_update
 * registers boxes to suit the state. The body's animation leads: its key, copied to a work slot,
 * paces the legs, the wings and the hover's decisions. The cycle and glide work slots change
 * meaning with the state, so they must be reset on the way from one state to the next. The shots
 * are tasks of their own.
 */
#include "creatures/ba.h"

#include <cmath>

#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "player/drops.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/slot.h"

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float DEGREE = PI / 180.0f;
constexpr float SCREEN_W = 640.0f, SCREEN_H = 480.0f;

// The anchor lies (80, 60) from the placed position; the model's origin (90, 60) from the anchor.
constexpr float ANCHOR_X = 80.0f, ANCHOR_Y = 60.0f;
constexpr float MODEL_X = -90.0f, MODEL_Y = -60.0f;

constexpr float TEMPO_BASE = 1.5f, TEMPO_STEP = 0.25f;
constexpr float GLIDE_CAP_STEP = 1.18f, GLIDE_ACCEL = 0.02f;

// The drop, by the body's key.
constexpr float DROP_ACCEL = 0.25f, DROP_TOP = 8.0f;
constexpr float DROP_ACCEL_KEY2 = 0.125f;
constexpr float DROP_ACCEL_KEY3 = 0.0015f, DROP_TOP_KEY3 = 2.0f;
constexpr float DROP_KEPT = 0.75f;  // lost at the end of key 2
// Rising.
constexpr float RISE_FACTOR = 0.75f, RISE_DRAG = 0.015f, RISE_ACCEL = 0.15f, RISE_TOP = -3.0f;
constexpr float HOVER_LINE = 120.0f;  // screen y of the anchor where the rise ends
// Hovering and gliding.
constexpr float LOW_LINE = 360.0f, SINK_LINE = 400.0f;
constexpr float GLIDE_RIGHT_BELOW = 180.0f, GLIDE_LEFT_ABOVE = 560.0f;
constexpr float SINK_ACCEL = 0.0035f, SINK_TOP = 2.0f;
constexpr float SIDE_SPAN = 80.0f, PLAYER_X = 20.0f;

struct RingShot {
    int32_t angle;
    float x, y;  // from the model's origin
};
// The entries come in pairs mirrored about x 90, the anchor's place in the model: 240 degrees from
// x 40 pairs with 300 degrees from x 140.
constexpr RingShot RING[BA_RING] = {
    {240, 40, 13}, {300, 140, 13}, {200, 35, 30}, {340, 145, 30},
    {160, 48, 67}, {20, 132, 67},  {120, 61, 76}, {60, 119, 76},
};

// Boxes, from the model's screen origin.
constexpr CreatureRect TARGET = {63, 0, 54, 65};
constexpr CreatureRect PERCH = {63, 0, 54, 60};
constexpr CreatureRect BODY = {60, 34, 60, 70};
constexpr CreatureRect CORE = {-10, -15, 20, 30};  // about the core

// The pupil: a texel strip, at the perch or below the core.
constexpr float PUPIL_U = 786, PUPIL_V = 178, PUPIL_W = 12, PUPIL_H = 2;
constexpr float PUPIL_ASLEEP_X = 85, PUPIL_ASLEEP_Y = 65;
constexpr float PUPIL_AWAKE_X = -5, PUPIL_AWAKE_Y = 1;
constexpr float PUPIL_SHIFT[3] = {0, -1, 1};

// The payout.
constexpr float DROP_X = -10.0f, DROP_WIDTH = 20.0f;
constexpr int32_t SECOND_DROP_KIND = 12;
constexpr float FLASH_SPRITE_AT = -80.0f;
constexpr int32_t FLASH_SPRITE_DEPTH_SHIFT = 9;
constexpr int WHITE_STEP = 15, FADE_STEP = 5;

constexpr int SOUND_WINGS = 157, SOUND_RING = 71, SOUND_DYING = 8, SOUND_PAYOUT = 138;
constexpr float PITCH_WINGS = 50.0f, PITCH_RING = 225.0f, PITCH_PAYOUT = -300.0f;
constexpr int SOUND_SHIELD = 6;

constexpr float SHOT_SPEED_STEP = 1.73f;
constexpr CreatureRect SHOT_BOX = {-5, -5, 10, 10};
constexpr float SHOT_DRAW_X = -13.0f, SHOT_DRAW_Y = -4.0f;

const CreatureLook ba_look = {
    .layer = BA_LAYER,
    .facing_param = -1,
    .work_slots = BA_WORK_SLOTS,
    .float_slots = BA_FLOAT_SLOTS,
    .update = ba_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = ba_hit,
    .draw = ba_draw,
    .destroy = ba_destroy,
    .post_update = ba_post_update,
};

const CreatureLook shot_look = {
    .front = true,
    .layer = BA_SHOT_LAYER,
    .life_param = 2,
    .facing_param = -1,
    .work_slots = 1,
    .float_slots = 2,
    .update = ba_shot_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = ba_shot_hit,
    .draw = ba_shot_draw,
    .post_update = ba_shot_post_update,
};

AnimInstance* instance(const Task* t, int ptr)
{
    return static_cast<AnimInstance*>(t->ptrs[ptr]);
}

float origin_x(const Task* t)
{
    return t->x + MODEL_X;
}
float origin_y(const Task* t)
{
    return t->y + MODEL_Y;
}

// Changes channels first to last of the corner colours. The sum wraps at 8 bits, so a caller has
// to stop in time and use a step that lands exactly on 0 or 255.
void each_colour(Task* t, int first, int last, int step)
{
    for (auto& c : t->sprite.corner_colours)
        for (int i = first; i <= last; i++)
            c[i] = uint8_t(c[i] + step);
}

// The body's move is over: its next key, at that speed.
bool body_key_over(Task* t, float speed)
{
    AnimInstance* body = instance(t, BA_PTR_BODY);
    if (!anim_tween_step(body))
        return false;
    anim_set_key(uint16_t(body->key + 1), body);
    anim_tween_next_key(body, speed);
    // Copied from the body after the change instead of counted here, because the hover waits for
    // the key to come round to 0 again.
    t->work[BA_WORK_KEY] = body->key;
    return true;
}

// The body's key picks the acceleration and the top speed. Key 3 is the last of the drop: when its
// move is over, the hover sequence starts at key 0 and the rise begins.
void dropping(Task* t)
{
    const AnimInstance* body = instance(t, BA_PTR_BODY);
    const uint16_t key = body ? body->key : 0;
    float& v = t->floats[BA_FLOAT_VY];
    if (key == 2)
        v = std::fmin(v + DROP_ACCEL_KEY2, DROP_TOP);
    else if (key == 3)
        v = std::fmin(v + DROP_ACCEL_KEY3, DROP_TOP_KEY3);
    else
        v = std::fmin(v + DROP_ACCEL, DROP_TOP);
    t->y += v;
    if (key == 3) {
        AnimInstance* b = instance(t, BA_PTR_BODY);
        if (!anim_tween_step(b))
            return;
        t->work[BA_WORK_KEY] = 0;
        t->state = BA_RISING;
        anim_set_sequence(BA_SEQ_HOVER, b, 0);
        anim_tween_next_key(b, t->floats[BA_FLOAT_TEMPO]);
        return;
    }
    // The test uses the key read before the step, so the cut falls on the update that ends key 2.
    // A fall at the top speed of 8 drops to 2, which is also key 3's top speed.
    if (body_key_over(t, 1.0f) && key == 2)
        v -= DROP_KEPT * v;
}

// The anchor's screen x held within 0..640; true when it was put back.
bool held_across(Task* t)
{
    const float sx = t->x - t->draw_x;
    if (sx < 0.0f)
        t->x = t->draw_x;
    else if (sx > SCREEN_W)
        t->x = t->draw_x + SCREEN_W;
    else
        return false;
    return true;
}

void rising(Task* t)
{
    ba_step_anims(t, RISE_FACTOR);
    float& vx = t->floats[BA_FLOAT_VX];
    float& vy = t->floats[BA_FLOAT_VY];
    // There is sideways speed here only when the sink line cut a glide short; it dies away by 1.5
    // percent an update instead of stopping dead.
    vx -= RISE_DRAG * vx;
    vy = std::fmax(vy - RISE_ACCEL, RISE_TOP);
    t->x += vx;
    if (held_across(t))
        vx = 0.0f;
    t->y += vy;
    if (t->y - t->draw_y < 0.0f)
        t->y = t->draw_y;
    if (t->y - t->draw_y < HOVER_LINE) {
        vx = vy = 0.0f;
        t->work[BA_WORK_CYCLE] = 0;
        t->state = BA_HOVERING;
    }
}

// The push order is the order of the shot's own ints: angle, speed level, life and the value of
// its attack box. The last three come from this creature's ints 6 to 8.
void fire_ring(Task* t)
{
    const float ox = origin_x(t), oy = origin_y(t);
    for (const RingShot& r : RING) {
        task_push_int(r.angle);
        task_push_int(t->ints[6]);
        task_push_int(t->ints[7]);
        task_push_int(t->ints[8]);
        creature_spawn_at(ox + r.x, oy + r.y);
        slot_spawn(t->list, ba_shot_create);
    }
    creature_play_pitched(SOUND_RING, PITCH_RING);
}

// Four of the ten rolls fire a ring and leave the state alone, so another full beat of hovering
// follows before the next decision. The other six rise again if the anchor is below screen y 360,
// or else glide.
void decide(Task* t)
{
    switch (rng_below(10)) {
    case 0: case 5: case 8: case 9:
        fire_ring(t);
        return;
    default:
        break;
    }
    const float sx = t->x - t->draw_x;
    if (t->y - t->draw_y > LOW_LINE) {
        t->state = BA_RISING;
        return;
    }
    t->work[BA_WORK_GLIDE] = 0;
    t->state = BA_GLIDING;
    // From here the cycle slot holds the glide's direction, 1 right and 0 left. Near a side the
    // glide heads inwards; between the two lines five of the ten rolls go each way.
    if (sx < GLIDE_RIGHT_BELOW) {
        t->work[BA_WORK_CYCLE] = 1;
    } else if (sx > GLIDE_LEFT_ABOVE) {
        t->work[BA_WORK_CYCLE] = 0;
    } else {
        switch (rng_below(10)) {
        case 0: case 1: case 4: case 7: case 9:
            t->work[BA_WORK_CYCLE] = 1;
            break;
        default:
            t->work[BA_WORK_CYCLE] = 0;
            break;
        }
    }
}

// Waits for the body's key to be 0, then 1, then 0 again before deciding, so a whole beat passes
// even when hovering starts in the middle of one.
void hovering(Task* t)
{
    ba_step_anims(t, 1.0f);
    int32_t& cycle = t->work[BA_WORK_CYCLE];
    const int32_t key = t->work[BA_WORK_KEY];
    if (cycle == 0 && key == 0) {
        cycle = 1;
    } else if (cycle == 1 && key == 1) {
        cycle = 2;
    } else if (cycle == 2 && key == 0) {
        // Must come before the decision, which may store a glide's direction in this same slot;
        // clearing it afterwards would turn every glide to the left.
        cycle = 0;
        decide(t);
    }
}

// Clears both shared slots, so that the hover starts its count afresh and the next glide starts by
// speeding up.
void stop_gliding(Task* t, int32_t state)
{
    t->work[BA_WORK_GLIDE] = t->work[BA_WORK_CYCLE] = 0;
    t->state = state;
}

// Speeds up to the cap, then slows at the same rate to a stop, sinking all the while. The sinking
// speed is not cleared between glides, so each glide sinks faster than the last until a rise ends
// and zeroes it.
void gliding(Task* t)
{
    ba_step_anims(t, 1.0f);
    float& vx = t->floats[BA_FLOAT_VX];
    float& vy = t->floats[BA_FLOAT_VY];
    vy = std::fmin(vy + SINK_ACCEL, SINK_TOP);
    const float dir = t->work[BA_WORK_CYCLE] ? 1.0f : -1.0f;
    const float cap = t->floats[BA_FLOAT_GLIDE_CAP], step = t->floats[BA_FLOAT_GLIDE_STEP];
    if (t->work[BA_WORK_GLIDE] == 0) {
        vx += dir * step;
        if (std::fabs(vx) > cap) {
            vx = dir * cap;
            t->work[BA_WORK_GLIDE] = 1;
        }
    } else {
        vx -= dir * step;
        // Multiplying by the direction makes one test serve both ways: the speed has reached or
        // passed 0.
        if (dir * vx <= 0.0f) {
            vx = 0.0f;
            stop_gliding(t, BA_HOVERING);
        }
    }
    t->x += vx;
    // The result is not used: held at the side, the creature keeps its speed, so the glide still
    // runs through both its phases.
    held_across(t);
    t->y += vy;
    // Comes last, so when a glide stops on the same update as it crosses the sink line, rising
    // replaces the hovering just set.
    if (t->y - t->draw_y > SINK_LINE)
        stop_gliding(t, BA_RISING);
}

void pay_out(Task* t)
{
    t->state = BA_FADING;
    // With the after-hit step gone, the flash handling of ba_hit no longer runs against the
    // whitening that fading does.
    t->after_hit_fn = nullptr;
    drop_spawn_simple(t, t->ints[1], t->ints[0], t->x + DROP_X, t->y, DROP_WIDTH);
    drop_spawn(t, SECOND_DROP_KIND, 0, t->ints[5], t->x + DROP_X, t->y, DROP_WIDTH);
    slot_release(t, t->life);
    for (int32_t v : {0, (foreground_depth - object_depth_base - FLASH_SPRITE_DEPTH_SHIFT) / 2, 160, 160, 15, 60,
                      0, 255, 0, 1, 0})
        task_push_int(v);
    creature_spawn_at(t->x + FLASH_SPRITE_AT, t->y + FLASH_SPRITE_AT);
    slot_spawn(t->list, fx_effect_sprite_create);
    creature_play_pitched(SOUND_PAYOUT, PITCH_PAYOUT);
}

// Holds the payout until the hit flash has left the corner colours. The 255 that ba_hit left in
// the glide slot makes the dying sound play once during that wait.
void dying(Task* t)
{
    if (t->sprite.corner_colours[0][0] != 0) {
        if (t->work[BA_WORK_GLIDE] == 255) {
            t->work[BA_WORK_GLIDE] = 0;
            se_play(SOUND_DYING, CREATURE_SOUND_PRIORITY);
        }
        return;
    }
    pay_out(t);
}

// Turns white, then fades out.
bool fading(Task* t)
{
    // One channel of one corner stands for all, which works because dying waited for the flash to
    // end. White takes 17 steps of 15, while a full alpha of 255 lasts 51 steps of 5.
    if (t->sprite.corner_colours[0][0] < 255)
        each_colour(t, 0, 2, WHITE_STEP);
    each_colour(t, 3, 3, -FADE_STEP);
    return creature_alpha(t) != 0;
}

}  // namespace

void ba_create(Task* t)
{
    t->ptrs[BA_PTR_BODY] = anim_create(BA_SET_BODY);
    t->ptrs[BA_PTR_LEGS] = anim_create(BA_SET_LEGS);
    t->ptrs[BA_PTR_WINGS] = anim_create(BA_SET_WINGS);
    anim_set_sequence(BA_SEQ_ASLEEP, instance(t, BA_PTR_BODY), 0);
    // Relies on the body, legs and wings having neighbouring pointer slots, as ba_destroy does.
    for (int p = BA_PTR_BODY; p <= BA_PTR_WINGS; p++)
        anim_set_key(0, instance(t, p));
    t->ptrs[BA_PTR_CORE] = nullptr;
    creature_proxy(t, BA_PTR_CORE);
    creature_init(t, ba_look);
    t->x += ANCHOR_X;
    t->y += ANCHOR_Y;
    const float level = float(t->ints[2]);
    const float tempo = TEMPO_BASE - TEMPO_STEP * level;
    t->floats[BA_FLOAT_TEMPO] = tempo;
    // The gain per update is 0.02 of the cap, so at any level a glide takes about 50 updates to
    // reach its cap and as many to stop. At level 0, with a cap of 1.18, that covers about 59 px.
    t->floats[BA_FLOAT_GLIDE_CAP] = GLIDE_CAP_STEP * (level + 1.0f);
    t->floats[BA_FLOAT_GLIDE_STEP] = GLIDE_ACCEL * t->floats[BA_FLOAT_GLIDE_CAP];
    // The body gets no move here, since the sleeping state steps no animation; ba_hit starts it.
    // The legs and wings keep these first moves until the rise steps them.
    anim_tween_next_key(instance(t, BA_PTR_LEGS), tempo);
    anim_tween_next_key(instance(t, BA_PTR_WINGS), tempo);
}

// The body leads. The ends of the legs' and wings' own moves are ignored, and when the body's move
// is over both are set to its new key at the same speed, so the three cannot drift apart.
void ba_step_anims(Task* t, float factor)
{
    AnimInstance* legs = instance(t, BA_PTR_LEGS);
    AnimInstance* wings = instance(t, BA_PTR_WINGS);
    anim_tween_step(legs);
    anim_tween_step(wings);
    const float speed = t->floats[BA_FLOAT_TEMPO] * factor;
    if (!body_key_over(t, speed))
        return;
    const uint16_t key = uint16_t(t->work[BA_WORK_KEY]);
    for (AnimInstance* m : {legs, wings}) {
        anim_set_key(key, m);
        anim_tween_next_key(m, speed);
    }
    // Reached only on a key change, so the wings sound once a beat, as they return to key 0.
    if (wings && wings->key == 0)
        creature_play_pitched(SOUND_WINGS, PITCH_WINGS);
}

// The core is the first part of the body's current cell, measured from the model's origin, so its
// box and the pupil follow the animation. Without parts it falls back to (0, 0).
BaCore ba_core(const Task* t)
{
    const AnimInstance* body = instance(t, BA_PTR_BODY);
    if (!body || !body->parts || anim_current_part_count(body) == 0)
        return {0.0f, 0.0f};
    return {body->parts[0].x, body->parts[0].y};
}

bool ba_update(Task* t)
{
    obj_refresh_scroll(t);
    switch (t->state) {
    case BA_ASLEEP:
        break;
    case BA_DROPPING:
        dropping(t);
        break;
    case BA_RISING:
        rising(t);
        break;
    case BA_HOVERING:
        hovering(t);
        break;
    case BA_GLIDING:
        gliding(t);
        break;
    case BA_DYING:
        dying(t);
        break;
    default:
        if (!fading(t))
            return false;
        break;
    }
    if (t->life > 0) {
        // The pupil turns to the player's side; with no player it looks ahead.
        const float d = creature_player_here() ? player_ref->base_x + PLAYER_X - t->x : 0.0f;
        // Within 80 px either way the pupil stays centred. A player 100 px to the left gives d =
        // -100 and side 1, which PUPIL_SHIFT turns into -1 px.
        t->work[BA_WORK_SIDE] = d < -SIDE_SPAN ? 1 : d > SIDE_SPAN ? 2 : 0;
    }
    return true;
}

// Awake, damage is read from the core's proxy task, not from this one, which carries the attack
// boxes. The spark box is measured from the anchor, hence the model offset added to the core's
// place.
bool ba_hit(Task* t)
{
    Task* core = creature_proxy(t, BA_PTR_CORE);
    const bool asleep = t->state == BA_ASLEEP;
    const BaCore c = ba_core(t);
    // Asleep, no blow counts (the core has no box yet): only the flash fades.
    const HitRule rule = {.spark = {MODEL_X + c.x + CORE.x, MODEL_Y + c.y + CORE.y, CORE.width, CORE.height},
                          .spark_kind = 1,
                          .damage_from = asleep || !core ? task_inert() : core,
                          .dying_state = BA_DYING,
                          .defeat_kind = -1};
    const CreatureHit hit = creature_after_hit(t, rule);
    if (asleep && t->attack_hit == 1) {
        se_play(CREATURE_SOUND_GUARD, CREATURE_SOUND_PRIORITY);
        t->state = BA_DROPPING;
        AnimInstance* body = instance(t, BA_PTR_BODY);
        // A body set without the drop sequence falls back to the hover sequence, so the wake-up
        // never asks for a sequence that is not there.
        const bool has_drop = body && body->set->sequence_count > BA_SEQ_DROP;
        anim_set_sequence(has_drop ? BA_SEQ_DROP : BA_SEQ_HOVER, body, 0);
        anim_tween_next_key(body, 1.0f);
        t->work[BA_WORK_KEY] = 0;
        t->depth = foreground_depth;
        t->z = float(int16_t(t->depth));
    }
    // Leaves the mark that dying takes as its cue for the sound.
    if (hit == CreatureHit::defeated)
        t->work[BA_WORK_GLIDE] = 255;
    return true;
}

void ba_post_update(Task* t)
{
    if (t->life <= 0)
        return;
    obj_refresh_scroll(t);
    const float ox = origin_x(t) - t->draw_x, oy = origin_y(t) - t->draw_y;
    auto box = [&](Task* owner, CreatureRect r, int32_t value, int category) {
        hitbox_add(0, owner, ox + r.x, oy + r.y, r.width, r.height, value, category);
    };
    // Asleep it offers a weapon target and a perch box with its own value. While dropping it only
    // attacks. From the rise on, the core's box is registered for the proxy, so that blows on it
    // stay apart from the body's contacts.
    switch (t->state) {
    case BA_ASLEEP:
        box(t, TARGET, 1, HITBOX_WEAPON_TARGET);
        box(t, PERCH, t->ints[5], HITBOX_CREATURE_ATTACK);
        return;
    case BA_DROPPING:
        box(t, BODY, t->ints[4], HITBOX_CREATURE_ATTACK);
        return;
    case BA_RISING:
    case BA_HOVERING:
    case BA_GLIDING:
        if (Task* core = creature_proxy(t, BA_PTR_CORE)) {
            const BaCore c = ba_core(t);
            box(core, {c.x + CORE.x, c.y + CORE.y, CORE.width, CORE.height}, 0, HITBOX_CREATURE_BODY);
        }
        box(t, BODY, t->ints[4], HITBOX_CREATURE_ATTACK);
        return;
    default:
        return;
    }
}

void ba_draw(Task* t)
{
    obj_refresh_scroll(t);
    const float ox = origin_x(t) - t->draw_x, oy = origin_y(t) - t->draw_y;
    const BaCore c = ba_core(t);
    gx_set_blend_preset(2);
    // Asleep and dropping, the body is drawn alone. Later the wings and legs go first, so that the
    // body is drawn over them.
    if (t->state >= BA_RISING) {
        anim_draw_parts(t, instance(t, BA_PTR_WINGS), MODEL_X, MODEL_Y, 0.0f, 0.0f, 0);
        anim_draw_parts(t, instance(t, BA_PTR_LEGS), MODEL_X, MODEL_Y, 0.0f, 0.0f, 0);
    }
    anim_draw_parts(t, instance(t, BA_PTR_BODY), MODEL_X, MODEL_Y, 0.0f, 0.0f, 0);
    // The pupil is left out during the drop and once life is gone. Asleep it has a fixed place;
    // awake it moves with the core.
    if (t->state == BA_DROPPING || t->life <= 0)
        return;
    const float shift = PUPIL_SHIFT[t->work[BA_WORK_SIDE] % 3];
    const bool asleep = t->state == BA_ASLEEP;
    const float px = ox + shift + (asleep ? PUPIL_ASLEEP_X : c.x + PUPIL_AWAKE_X);
    const float py = oy + (asleep ? PUPIL_ASLEEP_Y : c.y + PUPIL_AWAKE_Y);
    SpriteRecord* s = &t->sprite;
    sprite_bind_texture(s);
    sprite_set_uv_rect(s, PUPIL_U, PUPIL_V, PUPIL_W, PUPIL_H);
    gx_begin(GX_QUADS, 4);
    sprite_emit_quad(s, px, py, t->z, creature_alpha(t), 0);
    gx_end();
}

// Frees the three animation instances made in ba_create and clears their slots so that no stale
// pointer stays behind.
void ba_destroy(Task* t)
{
    for (int p = BA_PTR_BODY; p <= BA_PTR_WINGS; p++) {
        anim_free(instance(t, p));
        t->ptrs[p] = nullptr;
    }
    slot_release(t, t->life);
}

// ---- the shot ----

void ba_shot_create(Task* t)
{
    creature_init(t, shot_look);
    // Screen y grows downwards, so 240 degrees flies up and left: at speed level 0 the step is
    // about (-0.87, -1.5) px an update.
    const float a = float(t->ints[0]) * DEGREE;
    const float speed = float(t->ints[1] + 1) * SHOT_SPEED_STEP;
    t->floats[BA_SHOT_FLOAT_VX] = std::cos(a) * speed;
    t->floats[BA_SHOT_FLOAT_VY] = std::sin(a) * speed;
}

bool ba_shot_update(Task* t)
{
    obj_refresh_scroll(t);
    if (t->state == BA_SHOT_FLYING) {
        t->x += t->floats[BA_SHOT_FLOAT_VX];
        t->y += t->floats[BA_SHOT_FLOAT_VY];
        const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
        // A flying shot ends as soon as its own point leaves the screen, without a fade.
        return sx >= 0.0f && sx <= SCREEN_W && sy >= 0.0f && sy <= SCREEN_H;
    }
    if (creature_alpha(t) == 0)
        return false;
    each_colour(t, 3, 3, -CREATURE_FADE_STEP);
    // Alpha is tested before it is lowered, so the update that brings it to 0 still returns true
    // and the next one ends the task.
    if (t->work[BA_SHOT_WORK_RELEASE] == 255) {
        t->work[BA_SHOT_WORK_RELEASE] = 0;
        slot_release(t, t->life);
    }
    return true;
}

bool ba_shot_hit(Task* t)
{
    // 1: the shield stopped it; 2: it struck the player.
    if (t->attack_hit == 1) {
        se_play(SOUND_SHIELD, CREATURE_SOUND_PRIORITY);
        return false;
    }
    // Any contact ends the shot here, so one that was blocked or struck the player is not counted
    // as defeated as well.
    if (t->attack_hit != 0)
        return false;
    const HitRule rule = {.spark = SHOT_BOX, .dying_state = BA_SHOT_DYING};
    if (creature_after_hit(t, rule) == CreatureHit::defeated)
        t->work[BA_SHOT_WORK_RELEASE] = 255;
    return true;
}

void ba_shot_post_update(Task* t)
{
    // A defeated shot registers no boxes, so it can neither hurt nor be struck while it fades.
    if (t->life <= 0)
        return;
    obj_refresh_scroll(t);
    const float x = t->x - t->draw_x + SHOT_BOX.x, y = t->y - t->draw_y + SHOT_BOX.y;
    // Two boxes share one place: the first is the blockable attack, the second, of the category
    // the creature's core uses, lets the shot be struck itself.
    hitbox_add(0, t, x, y, SHOT_BOX.width, SHOT_BOX.height, t->ints[3], HITBOX_BLOCKABLE_SHOT);
    hitbox_add(0, t, x, y, SHOT_BOX.width, SHOT_BOX.height, 0, HITBOX_CREATURE_BODY);
}

void ba_shot_draw(Task* t)
{
    gx_set_blend_preset(2);
    anim_draw_cell(BA_SET_BODY, BA_CELL_SHOT, t, uint16_t(t->ints[0]), 1.0f, 1.0f, 0.0f, 0.0f, SHOT_DRAW_X,
                   SHOT_DRAW_Y);
}
