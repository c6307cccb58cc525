/*
 * Stands where it was placed and alternates a random wait with a burst of shots that fly up in a
 * fan and slowly sink. idle and release hand one countdown slot back and forth: the first counts
 * it down to the burst, the second counts it up between shots, so each must reset it when it
 * leaves. A shot runs as a task of its own on the pushed values and ends by a hit or on leaving
 * the screen at the sides or below.
 */
#include "creatures/hushigihanamodoki.h"

#include <cmath>

#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/marchosias.h"
#include "creatures/pattern.h"
#include "render/view.h"
#include "world/objects.h"
#include "world/slot.h"

namespace {

constexpr double HUNDREDTH = double(0.0099999998f);  // the single-precision constant, widened
constexpr float PI = 3.14159265358979f;
constexpr int32_t IDLE_CELL_EVERY = 6, RELEASE_CELL_EVERY = 3;
constexpr uint16_t IDLE_CELL_LAST = 5;
constexpr CreatureRect BODY = {5, 0, 30, 40};
constexpr float SHOT_FROM_X = 20.0f;
constexpr CreatureSound SOUND_SHOT = {160, 123.0f / 127.0f, 200.0f};
constexpr float DRAW_Y = -10.0f;

constexpr float SHOT_ANGLE_FROM = 250.0f, SHOT_FAN = 40.0f, SHOT_SPEED_STEP = 1.47f;
constexpr int32_t SHOT_PERIOD_BASE = 8;
constexpr float RISE_DRAG = 0.075f, SINK_GAIN = 0.014f, SINK_TOP = 4.0f;
constexpr float SCREEN_W = 640.0f;
// Below this screen line a sinking shot ends (it would otherwise live on unseen).
constexpr float SHOT_GONE_BELOW = 500.0f;
constexpr float SHOT_DRAW = -10.0f;
constexpr int SOUND_SHIELD = 6;

const CreatureLook look = {
    .work_slots = HUSHIGI_WORK_SLOTS,
    .update = hushigihanamodoki_update,
    .after_hit = hushigihanamodoki_hit,
    .draw = hushigihanamodoki_draw,
    .post_update = hushigihanamodoki_post_update,
};

const CreatureLook shot_look = {
    .front = true,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 2,
    .update = hushigihanamodoki_shot_update,
    .after_hit = hushigihanamodoki_shot_hit,
    .draw = hushigihanamodoki_shot_draw,
    .post_update = marchosias_register_shot_hitbox,
};

int32_t new_wait(const Task* t)
{
    return hushigihanamodoki_wait(t->ints[5], t->ints[6], rng_below(101));
}

void idle(Task* t)
{
    int32_t& countdown = t->work[HUSHIGI_WORK_COUNTDOWN];
    int32_t& timer = t->work[HUSHIGI_WORK_TIMER];
    // A wait of 0 starts the burst on the very next update. The count stands at -1 here and has to
    // go back to 0, as release counts it upwards.
    if (--countdown < 0) {
        t->state = HUSHIGI_RELEASE;
        timer = countdown = 0;
        t->work[HUSHIGI_WORK_SHOTS] = 0;
        t->anim_seq = HUSHIGI_CELL_RELEASE;
    } else if (timer > IDLE_CELL_EVERY) {
        timer = 0;
        t->anim_seq = t->anim_seq >= IDLE_CELL_LAST ? 0 : uint16_t(t->anim_seq + 1);
    }
}

void release(Task* t)
{
    int32_t& timer = t->work[HUSHIGI_WORK_TIMER];
    if (timer > RELEASE_CELL_EVERY) {
        t->anim_seq ^= 1;
        timer = 0;
    }
    int32_t& countdown = t->work[HUSHIGI_WORK_COUNTDOWN];
    // With ints[8] at 20 a shot leaves on every 21st update of the burst, and with ints[7] at 2
    // the burst has three shots.
    if (++countdown <= t->ints[8])
        return;
    task_push_int(t->ints[9]);
    task_push_int(t->ints[10]);
    creature_spawn_at(t->x + SHOT_FROM_X, t->y);
    slot_spawn(t->list, hushigihanamodoki_shot_create);
    creature_play(SOUND_SHOT);
    countdown = 0;
    // A shot the full pool did not give still counts.
    if (++t->work[HUSHIGI_WORK_SHOTS] <= t->ints[7])
        return;
    t->anim_seq = 0;
    timer = 0;
    countdown = new_wait(t);
    t->work[HUSHIGI_WORK_SHOTS] = 0;
    t->state = HUSHIGI_IDLE;
}

}  // namespace

int32_t hushigihanamodoki_wait(int32_t base, int32_t extra, int r)
{
    // The constant lies just under 0.01 and the result is cut, not rounded: base 60, extra 50 and
    // r = 100 give 49.999999, hence 109. In single precision the product would round to 50, so the
    // widening to double matters.
    return base + int32_t(double(r * extra) * HUNDREDTH);
}

void hushigihanamodoki_create(Task* t)
{
    creature_init(t, look);
    t->work[HUSHIGI_WORK_COUNTDOWN] = new_wait(t);
}

bool hushigihanamodoki_update(Task* t)
{
    obj_refresh_scroll(t);
    t->work[HUSHIGI_WORK_TIMER]++;
    switch (t->state) {
    case HUSHIGI_IDLE:
        idle(t);
        return true;
    case HUSHIGI_RELEASE:
        release(t);
        return true;
    default: {
        // The dead cell doubles as the mark that dying has begun, so it has to be read before it
        // is set; first is then true only once.
        const bool first = t->anim_seq != HUSHIGI_CELL_DEAD;
        t->anim_seq = HUSHIGI_CELL_DEAD;
        return creature_dying_step(t, first);
    }
    }
}

bool hushigihanamodoki_hit(Task* t)
{
    return creature_plain_hit(t, BODY, HUSHIGI_DYING, t->ints[1], t->ints[4]);
}

void hushigihanamodoki_post_update(Task* t)
{
    if (t->life <= 0)
        return;
    // The contact damage is its own life parameter.
    creature_register_pair(t, BODY, t->ints[3]);
}

void hushigihanamodoki_draw(Task* t)
{
    creature_draw_cell(t, HUSHIGI_SET, 0.0f, 0.0f, 0.0f, DRAW_Y);
}

// ---- the shot ----

void hushigihanamodoki_shot_create(Task* t)
{
    creature_init(t, shot_look);
    t->anim_seq = HUSHIGI_CELL_SHOT;
    t->work[HUSHIGI_SHOT_WORK_PERIOD] = SHOT_PERIOD_BASE - t->ints[0];
    // The angle falls between 250 and 290 degrees, where 270 is straight up, because y grows
    // downwards. With ints[0] at 2 the speed is 3 x 1.47 = 4.41.
    const float a = (SHOT_ANGLE_FROM + float(double(rng_below(101)) * double(SHOT_FAN) * HUNDREDTH)) * PI / 180.0f;
    const float speed = float(t->ints[0] + 1) * SHOT_SPEED_STEP;
    t->floats[HUSHIGI_SHOT_FLOAT_VX] = std::cos(a) * speed;
    t->floats[HUSHIGI_SHOT_FLOAT_VY] = std::sin(a) * speed;
}

bool hushigihanamodoki_shot_update(Task* t)
{
    obj_refresh_scroll(t);
    int32_t& timer = t->work[HUSHIGI_SHOT_WORK_TIMER];
    if (++timer > t->work[HUSHIGI_SHOT_WORK_PERIOD]) {
        timer = 0;
        t->anim_seq = t->anim_seq == HUSHIGI_CELL_SHOT ? uint16_t(HUSHIGI_CELL_SHOT + 1) : uint16_t(HUSHIGI_CELL_SHOT);
    }
    t->x += t->floats[HUSHIGI_SHOT_FLOAT_VX];
    const float sx = t->x - t->draw_x;
    if (sx < 0.0f || sx > SCREEN_W)
        return false;
    float& vy = t->floats[HUSHIGI_SHOT_FLOAT_VY];
    t->y += vy;
    // Rising slows by 0.075 an update, while sinking gains only 0.014. A shot sent straight up at
    // 1.47 turns after about 20 updates, then drifts down at a speed that levels off near 4.
    if (vy < 0.0f)
        vy += RISE_DRAG;
    else if (vy < SINK_TOP)
        vy += SINK_GAIN;
    return t->y - t->draw_y <= SHOT_GONE_BELOW;
}

bool hushigihanamodoki_shot_hit(Task* t)
{
    // These two results end the shot before its damage is looked at; otherwise a hit without
    // damage leaves it flying.
    if (t->attack_hit == 1) {
        se_play(SOUND_SHIELD, CREATURE_SOUND_PRIORITY);
        return false;
    }
    if (t->attack_hit == 2)
        return false;
    if (t->damage <= 0)
        return true;
    t->life -= t->damage;
    if (t->life >= 1)
        return true;
    slot_release(t, t->life);
    se_play(CREATURE_SOUND_HURT, CREATURE_SOUND_PRIORITY);
    return false;
}

void hushigihanamodoki_shot_draw(Task* t)
{
    creature_draw_cell(t, HUSHIGI_SET, 0.0f, 0.0f, SHOT_DRAW, SHOT_DRAW);
}
