/*
 * Runs a creature that fades in, walks a three-key cycle, strikes a player in front of it, leaps
 * between points fixed to the view, and on defeat fades out and leaves drops. buer_update
 * dispatches on the state, and both the strike and the leap go back to walking through
 * buer_walk_step, which starts the next tween. BUER_WORK_TIMER, BUER_WORK_TURNS and anim_seq
 * change meaning with the state, so a change of state must leave them fit for the next one. Blows
 * land on the proxy's body box laid by buer_post_update, and buer_hit turns them into hurt or
 * defeat.
 */
#include "creatures/buer.h"

#include <algorithm>
#include <cmath>

#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "player/drops.h"
#include "player/progress.h"
#include "render/anim.h"
#include "render/gx.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/player_record.h"
#include "world/slot.h"

namespace {

constexpr float TWO_PI = 6.28318530717959f;
constexpr float WALK_STEP = 0.22f, LEAP_STEP = 0.85f;
constexpr float GROUND_Y = 12.0f, AIR_X = 35.0f, AIR_Y = -25.0f, CENTRE = 100.0f;
constexpr int32_t APPEAR_STEP = 5;
constexpr int32_t HOLD = 20;
constexpr int32_t LEAP_AFTER = 300, TURNS_BEFORE_LEAP = 3, LEAP_DELAY = 100;
constexpr int32_t FLIGHT_SOUND_EVERY = 10;
constexpr float LAND_SQUARED = 100.0f;
constexpr uint16_t SEQ_ATTACK = 2, SEQ_FLIGHT = 4;
constexpr uint16_t KEY_STRIKE = 2;
constexpr uint8_t FULL = 255;
// Written to the turn counter by buer_hit so that defeated() plays its sound once and then clears
// it.
constexpr int32_t DEFEAT_MARK = 255;

// The attack's reach: the player's height against its own, and the distance in front.
constexpr float ABOVE = -60.0f, BELOW = 46.0f, REACH = 120.0f;

// The walking box and the boxes by state, from the screen position.
constexpr CreatureRect FEET = {60, 20, 80, 60};
// Measured from the model offset, not the centre line. In a leap x comes to 35 + 50 = 85, and on
// the ground BODY gives 100 - 15 = 85, so the body keeps its column through take-off.
constexpr CreatureRect BODY_AIR = {50, 47, 29, 44};
constexpr CreatureRect BODY = {-15, 18, 29, 44};  // x from the centre line
constexpr CreatureRect LEAP_CONTACT = {15, 15, 100, 100};
constexpr CreatureRect HOLD_CONTACT = {-50, 10, 99, 58};
constexpr CreatureRect CONTACT = {-45, 10, 89, 58};
constexpr float WEAPON_RIGHT = 50.0f, WEAPON_LEFT = -85.0f, WEAPON_W = 34.0f, WEAPON_H = 68.0f;
constexpr CreatureRect SPARK_AIR = {50, 47, 52, 64};
constexpr CreatureRect SPARK = {-45, 10, 89, 58};

// The leap points from the view's scroll.
struct Point {
    float x, y;
};
constexpr Point POINTS[] = {{320, 360}, {200, 280}, {40, 200}, {60, 40}};
constexpr Point POINT_0_LEFT = {120, 360};
// [standing at][column]: q 0, 1, 7 | 2, 6, 8 | 3, 4, 5, 9.
constexpr int8_t NEXT_POINT[4][3] = {{3, 2, 1}, {0, 3, 2}, {0, 3, 1}, {0, 1, 2}};
// Columns 0 and 1 each get three of the ten rolls, column 2 gets four.
constexpr int8_t Q_COLUMN[10] = {0, 0, 1, 2, 2, 2, 1, 0, 1, 2};

// Defeat.
struct Sparkle {
    uint8_t variant;
    float dx, dy;
};
constexpr Sparkle SPARKLES[] = {{3, 70, 34}, {2, 130, 34}, {0, 28, 75}, {1, 172, 75}};
constexpr int32_t SECOND_DROP_KIND = 12;

constexpr CreatureSound SOUND_APPEAR = {78, 1.0f, -350.0f};
constexpr CreatureSound SOUND_STRIKE = {157, 1.0f, 175.0f};
constexpr CreatureSound SOUND_FLIGHT = {160, 1.0f, 75.0f};
constexpr CreatureSound SOUND_FADE = {138, 1.0f, -75.0f};
constexpr int SOUND_DEFEAT = 8;

// The colour starts with alpha 0, which appearing() relies on to recognise its first step.
const CreatureLook buer_look = {
    .colour = {FULL, FULL, FULL, 0},
    .life_param = 3,
    .facing_param = -1,
    .work_slots = BUER_WORK_SLOTS,
    .float_slots = BUER_FLOAT_SLOTS,
    .update = buer_update,
    .draw = buer_draw,
    .destroy = obj_destroy_free_anim_p0,
};

AnimInstance* model(const Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[BUER_PTR_MODEL]);
}

// Gives a reference, so callers assign through it. It must stay 0 (left) or 1 (right), because it
// is added to sequence numbers and flipped with an exclusive or.
int32_t& facing(Task* t)
{
    return t->work[CREATURE_WORK_FACING];
}

// Adds the step to one channel of all the corners. The cast wraps modulo 256, so the caller has to
// stop at the ends of the range.
void each(Task* t, int channel, int step)
{
    for (auto& c : t->sprite.corner_colours)
        c[channel] = uint8_t(c[channel] + step);
}

void appearing(Task* t)
{
    // 255 is a multiple of 5, so the colour lands exactly on 0 after 51 steps, just as alpha
    // reaches 255. A step that does not divide 255 would wrap past 0 and miss this test.
    if (t->sprite.corner_colours[0][0] != 0) {
        for (int c = 0; c < 3; c++)
            each(t, c, -APPEAR_STEP);
        // Tested before alpha is raised, so the sound plays on the first step only.
        if (creature_alpha(t) == 0)
            creature_play(SOUND_APPEAR);
        each(t, 3, APPEAR_STEP);
        return;
    }
    t->state = BUER_WALKING;
    t->post_update_fn = buer_post_update;
    t->after_hit_fn = buer_hit;
    // Flag 0 flips the facing and flag 1 keeps it, so a creature that starts facing left turns to
    // a player on its right.
    buer_walk_step(t, player_ref->base_x > t->x ? 0 : 1);
}

// Picks the next point, fixes the target and a constant velocity, and switches to the flight
// sequence. leaping() only adds that velocity and never steers again.
void start_leap(Task* t)
{
    t->work[BUER_WORK_TURNS] = 0;
    t->work[BUER_WORK_LEAP_CLOCK] = 0;
    t->state = BUER_LEAPING;
    const int32_t point = buer_next_point(t->work[BUER_WORK_POINT], rng_below(10));
    Point p = POINTS[point];
    if (point == 0) {
        // Five of the ten rolls take the left-hand variant of point 0. The stored point is 0
        // either way.
        const int r = rng_below(10);
        if (r == 1 || r == 2 || r == 6 || r == 7 || r == 8)
            p = POINT_0_LEFT;
    }
    // The scroll is added once, so the target stays put in the world even if the view moves during
    // the flight.
    const float tx = t->draw_x + p.x, ty = t->draw_y + p.y;
    t->floats[BUER_FLOAT_TARGET_X] = tx;
    t->floats[BUER_FLOAT_TARGET_Y] = ty;
    t->work[BUER_WORK_POINT] = point;
    float a = std::atan2(ty - t->y, tx - t->x);
    if (a < 0.0f)
        a += TWO_PI;
    const float speed = t->floats[BUER_FLOAT_LEAP];
    t->floats[BUER_FLOAT_VX] = std::cos(a) * speed;
    t->floats[BUER_FLOAT_VY] = std::sin(a) * speed;
    facing(t) = t->floats[BUER_FLOAT_VX] < 0.0f ? 0 : 1;
    AnimInstance* m = model(t);
    anim_set_sequence(uint16_t(SEQ_FLIGHT + facing(t)), m, 0);
    t->anim_seq = 0;
    anim_tween_next_key(m, t->floats[BUER_FLOAT_PACE]);
    // The flight is drawn and hit at another offset from x and y. Landing must put the ground
    // offset back, and pay_out() still reads this one after a defeat in the air.
    t->floats[BUER_FLOAT_MODEL_X] = AIR_X;
    t->floats[BUER_FLOAT_MODEL_Y] = AIR_Y;
    t->work[BUER_WORK_TIMER] = 0;
}

void walking(Task* t)
{
    AnimInstance* m = model(t);
    const float dy = t->y - player_ref->base_y;
    if (anim_tween_step(m)) {
        const float front = facing(t) ? player_ref->base_x - t->x - CENTRE : t->x + CENTRE - player_ref->base_x;
        // Tested only when the tween into key 2 ends, so at most once per cycle. The distance runs
        // from the centre line: facing right at x 200 with the player at 350, front is 350 - 200 -
        // 100 = 50, which is in reach.
        if (t->anim_seq == 2 && dy > ABOVE && dy < BELOW && front > 0.0f && front < REACH) {
            anim_set_sequence(uint16_t(facing(t)), m, 2);
            t->work[BUER_WORK_TWEEN] = t->work[BUER_WORK_ATTACK_IN];
            t->state = BUER_ATTACKING;
            t->anim_seq = 0;
            anim_tween_to_key(m, uint16_t(SEQ_ATTACK + facing(t)), 0, t->work[BUER_WORK_ATTACK_IN]);
            return;
        }
        buer_walk_step(t, 1);
    }
    if (coll_move_simple(uint8_t(facing(t)), t, t->floats[BUER_FLOAT_WALK], FEET.x, FEET.y, FEET.width,
                         FEET.height) != 0) {
        // Turns count towards a leap, and so do the hurts that buer_hit adds to the same counter.
        t->work[BUER_WORK_TURNS]++;
        buer_walk_step(t, 0);
    }
    t->work[BUER_WORK_LEAP_CLOCK]++;
    t->work[CREATURE_WORK_TIMER]++;
    // Two rolls in ten start the leap. After a failed roll on the clock alone, 301 drops to 201
    // and the next roll comes 100 updates later. With more than three turns the test stays true,
    // so it rolls on every walking update.
    if (t->work[BUER_WORK_LEAP_CLOCK] > LEAP_AFTER || t->work[BUER_WORK_TURNS] > TURNS_BEFORE_LEAP) {
        const int r = rng_below(10);
        if (r == 0 || r == 9)
            start_leap(t);
        else
            t->work[BUER_WORK_LEAP_CLOCK] -= LEAP_DELAY;
    }
}

void attacking(Task* t)
{
    AnimInstance* m = model(t);
    // A reference to the shared timer. It is raised at the end of each call, so a phase that sets
    // it to 0 leaves 1 for the next call.
    int32_t& n = t->work[BUER_WORK_TIMER];
    switch (t->anim_seq) {
    case 0:
        if (anim_tween_step(m)) {
            n = 0;
            t->anim_seq = 1;
            anim_set_sequence(uint16_t(SEQ_ATTACK + facing(t)), m, 0);
            creature_play(SOUND_STRIKE);
        }
        break;
    case 1:
        // The next call after the strike begins sees 1, so the pose is released on the
        // twenty-first call after it.
        if (n > HOLD) {
            t->anim_seq = 2;
            n = 0;
            t->work[BUER_WORK_TWEEN] = t->work[BUER_WORK_ATTACK_OUT];
            anim_tween_to_key(m, uint16_t(facing(t)), KEY_STRIKE, t->work[BUER_WORK_ATTACK_OUT]);
        }
        break;
    default:
        if (anim_tween_step(m)) {
            n = 0;
            t->state = BUER_WALKING;
            // Key 2 is where the strike left the cycle, so the walk step moves on to key 0. Three
            // tweens must then finish before another strike can be considered.
            t->anim_seq = 2;
            buer_walk_step(t, 1);
        }
        break;
    }
    n++;
}

void leaping(Task* t)
{
    AnimInstance* m = model(t);
    if (anim_tween_step(m)) {
        anim_set_key(uint16_t(m->key + 1), m);
        anim_tween_next_key(m, t->floats[BUER_FLOAT_PACE]);
    }
    // The counter has to pass 10, so the sound comes on every eleventh update.
    if (++t->work[BUER_WORK_TIMER] > FLIGHT_SOUND_EVERY) {
        t->work[BUER_WORK_TIMER] = 0;
        creature_play(SOUND_FLIGHT);
    }
    t->x += t->floats[BUER_FLOAT_VX];
    t->y += t->floats[BUER_FLOAT_VY];
    const float dx = t->floats[BUER_FLOAT_TARGET_X] - t->x, dy = t->floats[BUER_FLOAT_TARGET_Y] - t->y;
    // Lands within 10 units of the target and snaps onto it. Nothing else ends the flight, so a
    // step of 20 or more could jump over this window and fly on.
    if (dx * dx + dy * dy < LAND_SQUARED) {
        t->x = t->floats[BUER_FLOAT_TARGET_X];
        t->y = t->floats[BUER_FLOAT_TARGET_Y];
        t->state = BUER_WALKING;
        t->work[BUER_WORK_TURNS] = 0;
        t->work[BUER_WORK_TIMER] = 0;
        t->anim_seq = 0;
        buer_walk_step(t, 1);
        t->floats[BUER_FLOAT_MODEL_X] = 0.0f;
        t->floats[BUER_FLOAT_MODEL_Y] = GROUND_Y;
    }
}

void defeated(Task* t)
{
    if (t->work[BUER_WORK_TURNS] == DEFEAT_MARK) {
        t->work[BUER_WORK_TURNS] = 0;
        se_play(SOUND_DEFEAT, CREATURE_SOUND_PRIORITY);
    }
    // The fade waits until this channel is down to 0. Clearing the hit callback then keeps
    // buer_hit from running during the fade.
    if (t->sprite.corner_colours[0][0] == 0) {
        t->state = BUER_FADING;
        t->after_hit_fn = nullptr;
        creature_play(SOUND_FADE);
    }
}

void pay_out(Task* t)
{
    for (const Sparkle& s : SPARKLES)
        fx_spawn_rising_sprite(s.variant, t->list, t->x + s.dx, t->y + s.dy);
    // The current state is already the fade, so the state saved at defeat tells which offsets
    // apply. In the air the drop starts at x + 35 + 60 = x + 95 with width 10, on the ground at x
    // + 90 with width 20, so both centre on x + 100.
    const bool leaping = t->work[BUER_WORK_DEFEAT_STATE] == BUER_LEAPING;
    const float* f = t->floats;
    const float x = leaping ? t->x + f[BUER_FLOAT_MODEL_X] + 60.0f : t->x + f[BUER_FLOAT_CENTRE] - 10.0f;
    const float y = t->y + f[BUER_FLOAT_MODEL_Y] + (leaping ? 65.0f : 34.0f);
    const float width = leaping ? 10.0f : 20.0f;
    drop_spawn(t, t->ints[1], t->ints[2], 0, x, y, width);
    drop_spawn(t, SECOND_DROP_KIND, 0, t->ints[6], x, y, width);
    slot_release(t, t->life);
}

}  // namespace

// For points 0 to 3 the result always differs from the point given. From point 1, q = 7 picks
// column 0 and so point 0. Values out of range are clamped to the nearest row or column.
int32_t buer_next_point(int32_t point, int q)
{
    return NEXT_POINT[std::clamp(point, 0, 3)][Q_COLUMN[std::clamp(q, 0, 9)]];
}

void buer_create(Task* t)
{
    t->ptrs[BUER_PTR_MODEL] = anim_create(BUER_SET);
    creature_init(t, buer_look);
    AnimInstance* m = model(t);
    anim_set_sequence(0, m, 0);
    anim_set_key(1, m);
    t->ptrs[BUER_PTR_PROXY] = nullptr;
    creature_proxy(t, BUER_PTR_PROXY);
    t->floats[BUER_FLOAT_CENTRE] = CENTRE;
    t->floats[BUER_FLOAT_MODEL_Y] = GROUND_Y;
    // Matches the key set above, so the first walk step starts from the pose on show.
    t->anim_seq = 1;
    // The factor is kept in single precision; the walking lengths are cut from
    // its product in double, the attack's from the product in single precision.
    const int32_t n = std::clamp(t->ints[0], 0, int32_t(BUER_LEVEL_MAX));
    // At level 0 this is 1.8, stored slightly below it. In double, 15, 25 and 20 times it cut to
    // 26, 44 and 35, while 5 times it in single precision rounds up to 9. Changing either
    // precision shifts these lengths by a step.
    const float f = float(9 - 2 * n) / 5.0f;
    const double fd = double(f);
    t->floats[BUER_FLOAT_WALK] = float(n + 1) * WALK_STEP;
    t->floats[BUER_FLOAT_LEAP] = float(n + 1) * LEAP_STEP;
    t->work[BUER_WORK_TWEEN_1] = int32_t(15.0 * fd);
    t->work[BUER_WORK_TWEEN_2] = int32_t(25.0 * fd);
    t->work[BUER_WORK_TWEEN_0] = int32_t(20.0 * fd);
    const float attack_in = 5.0f * f;
    // Held to at least 1 so that the tween into the strike never has zero length.
    t->work[BUER_WORK_ATTACK_IN] = std::max(int32_t(attack_in), 1);
    t->work[BUER_WORK_ATTACK_OUT] = int32_t(20.0 * fd);
    t->floats[BUER_FLOAT_PACE] = f;
    // Only selects the table row for the first leap; the creature is not moved there.
    t->work[BUER_WORK_POINT] = 1;
}

// With flag 1 it goes on to the next key in the order 0, 1, 2, 0, using the length stored for the
// key it heads to. With any other flag it turns round and heads for the same key in the other
// facing's sequence.
void buer_walk_step(Task* t, int flag)
{
    AnimInstance* m = model(t);
    anim_set_sequence(uint16_t(facing(t)), m, t->anim_seq);
    int32_t& length = t->work[BUER_WORK_TWEEN];
    if (flag == 1) {
        switch (t->anim_seq) {
        case 0:
            t->anim_seq = 1;
            length = t->work[BUER_WORK_TWEEN_1];
            break;
        case 1:
            t->anim_seq = 2;
            length = t->work[BUER_WORK_TWEEN_2];
            break;
        default:
            t->anim_seq = 0;
            length = t->work[BUER_WORK_TWEEN_0];
            break;
        }
        anim_tween_to_key(m, uint16_t(facing(t)), t->anim_seq, length);
    } else {
        facing(t) ^= 1;
        // Keeps what is left of the tween, plus one for the step taken just below. With length 26
        // and the timer at 10 this gives 17, and 16 remain after that step.
        length += 1 - t->work[BUER_WORK_TIMER];
        anim_tween_to_key(m, uint16_t(facing(t)), t->anim_seq, length);
        anim_tween_step(m);
    }
    t->work[BUER_WORK_TIMER] = 0;
}

bool buer_update(Task* t)
{
    obj_refresh_scroll(t);
    creature_proxy(t, BUER_PTR_PROXY);
    switch (t->state) {
    case BUER_APPEARING:
        appearing(t);
        break;
    case BUER_WALKING:
        walking(t);
        break;
    case BUER_ATTACKING:
        attacking(t);
        break;
    case BUER_LEAPING:
        leaping(t);
        break;
    case BUER_DEFEATED:
        defeated(t);
        break;
    case BUER_FADING: {
        // The fade itself reports when to pay out and when it is over; only the latter makes the
        // update return false.
        const CreatureFade fade = creature_long_fade_step(t, CREATURE_GREEN | CREATURE_BLUE, CREATURE_RED);
        if (fade == CreatureFade::over)
            return false;
        if (fade == CreatureFade::payout)
            pay_out(t);
        break;
    }
    default:
        break;
    }
    return true;
}

bool buer_hit(Task* t)
{
    Task* proxy = creature_proxy(t, BUER_PTR_PROXY);
    const bool leaping = t->state == BUER_LEAPING;
    const float* f = t->floats;
    const CreatureRect spark = leaping ? CreatureRect{f[BUER_FLOAT_MODEL_X] + SPARK_AIR.x,
                                                      f[BUER_FLOAT_MODEL_Y] + SPARK_AIR.y, SPARK_AIR.width,
                                                      SPARK_AIR.height}
                                       : CreatureRect{f[BUER_FLOAT_CENTRE] + SPARK.x, f[BUER_FLOAT_MODEL_Y] + SPARK.y,
                                                      SPARK.width, SPARK.height};
    // Read before creature_after_hit, which is given the dying state to switch to. Afterwards a
    // defeat in mid-leap could no longer be told from one on the ground.
    const int32_t state = t->state;
    // The body box belongs to the proxy, so the damage is read from it, with the inert task in its
    // place when there is none.
    const HitRule rule = {
        .spark = spark,
        .spark_kind = 1,
        .damage_from = proxy ? proxy : task_inert(),
        .dying_state = BUER_DEFEATED,
        .defeat_kind = -1,
    };
    switch (creature_after_hit(t, rule)) {
    case CreatureHit::hurt:
        t->work[BUER_WORK_TURNS]++;
        break;
    case CreatureHit::defeated:
        t->work[BUER_WORK_TURNS] = DEFEAT_MARK;
        t->work[BUER_WORK_DEFEAT_STATE] = state;
        break;
    default:
        break;
    }
    return true;
}

void buer_post_update(Task* t)
{
    obj_refresh_scroll(t);
    // With no life left, or while still appearing, it lays no boxes, so it can neither be struck
    // nor hurt the player.
    if (t->life <= 0 || t->state == BUER_APPEARING)
        return;
    const float* f = t->floats;
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y + f[BUER_FLOAT_MODEL_Y];
    const float cx = sx + f[BUER_FLOAT_CENTRE];
    // Skips a null owner, so without a proxy there is no body box, but the attack boxes remain.
    auto box = [](Task* owner, float x, float y, CreatureRect r, int32_t value, int32_t category) {
        if (owner)
            hitbox_add(0, owner, x + r.x, y + r.y, r.width, r.height, value, category);
    };
    Task* proxy = creature_proxy(t, BUER_PTR_PROXY);
    const bool leaping = t->state == BUER_LEAPING;
    const float ax = sx + f[BUER_FLOAT_MODEL_X];
    if (leaping)
        box(proxy, ax, sy, BODY_AIR, 0, HITBOX_CREATURE_BODY);
    else
        box(proxy, cx, sy, BODY, 0, HITBOX_CREATURE_BODY);
    if (leaping) {
        box(t, ax, sy, LEAP_CONTACT, t->ints[5], HITBOX_CREATURE_ATTACK);
    } else if (t->state == BUER_ATTACKING && t->anim_seq == 1) {
        // During the held pose two boxes are laid: the body's with the contact damage, and the
        // weapon's with the stronger slot the leap also uses. From the screen x the weapon covers
        // 150 to 184 facing right and 15 to 49 facing left.
        box(t, cx, sy, HOLD_CONTACT, t->ints[4], HITBOX_CREATURE_ATTACK);
        const float wx = facing(t) ? WEAPON_RIGHT : WEAPON_LEFT;
        box(t, cx, sy, {wx, 0, WEAPON_W, WEAPON_H}, t->ints[5], HITBOX_CREATURE_ATTACK);
    } else {
        box(t, cx, sy, CONTACT, t->ints[4], HITBOX_CREATURE_ATTACK);
    }
}

void buer_draw(Task* t)
{
    gx_set_blend_preset(2);
    const bool defeated = t->state == BUER_DEFEATED;
    gx_set_texture_stage_preset(defeated ? 4 : 2);
    // While defeated the texture factor is left as it stands for the draw, then the preset and
    // factor are put back below for whatever is drawn next.
    if (!defeated)
        gx_set_texture_factor(0);
    anim_draw_parts(t, model(t), t->floats[BUER_FLOAT_MODEL_X], t->floats[BUER_FLOAT_MODEL_Y], 0.0f, 0.0f, 0);
    if (defeated) {
        gx_set_texture_stage_preset(2);
        gx_set_texture_factor(0);
    }
}
