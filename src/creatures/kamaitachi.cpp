/*
 * Runs a creature that waits unseen, enters from one side of the view, throws circling sickles if
 * the player is near, dashes along a straight line and vanishes again. kamaitachi_update
 * dispatches on the state, and most handlers step the body's tween and act on the key it has
 * reached. A second model, the wipe, is drawn over the body, with its alpha slot as its switch.
 * Sickles and wisps share one circling motion, while the tail follows its owner's pose, state and
 * alpha. The corner colours are shared state: handlers fade them, drawing borrows them, and hit
 * boxes depend on their alpha.
 */
#include "creatures/kamaitachi.h"

#include <algorithm>
#include <cmath>

#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "creatures/pattern.h"
#include "creatures/walking_villager.h"
#include "effects/fx.h"
#include "guardians/guardian_steps.h"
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
constexpr float DEG = PI / 180.0f;
constexpr uint8_t FULL = 255;

constexpr int32_t LAYER = 3;
constexpr int32_t HIDDEN_FRAMES = 60;  // hidden until the timer exceeds this
constexpr float REFERENCE = 80.0f;     // the reference point from its position, both ways
// A distance of about 190 pixels, kept squared so that idle() needs no square root.
constexpr float NEAR_SQUARED = 36000.0f;
constexpr float PLAYER_CENTRE_X = 20.0f, PLAYER_CENTRE_Y = 24.0f;
constexpr int32_t IDLE_ROUNDS = 3;     // decides when the idle count exceeds this
constexpr int32_t WIND_UP_ROUNDS = 1;
constexpr uint16_t KEY_TURN = 2;       // the key whose end the idle and wind-up count
constexpr uint16_t KEY_LAST_WIPE = 5;
constexpr int FADE_STEP = 5;
// 255 is 15 x 17, so the streak's alpha lands exactly on 255 going up and on 0 coming down.
// streak_up() and streak_down() do not clamp, so a step that does not divide 255 would run past
// the ends.
constexpr int STREAK_STEP = 17;
constexpr float BRAKE = 0.045f;
constexpr int32_t DEATH_TWEEN = 15;
// kamaitachi_hit() leaves this in the timer so that the first defeated() frame plays its sound
// once and then clears it.
constexpr int32_t DEFEAT_MARK = 255;
constexpr float TIME_BASE = 1.3f, TIME_STEP = 0.15f, DASH_STEP = 2.58f;
constexpr float SIDE_RIGHT = 510.0f, SIDE_LEFT = -30.0f;
constexpr int SICKLES = 3;
// Start angles in degrees, the first row for facing left, the second for facing right. y grows
// downward, so angles grow clockwise on screen and 270 points up.
constexpr int32_t SICKLE_ANGLES[2][SICKLES] = {{360, 270, 180}, {180, 270, 0}};
constexpr int32_t WISP_EVERY = 3;
constexpr uint8_t WISP_UNTIL = 50;  // wisps while the alpha is above this
constexpr int32_t SECOND_DROP_KIND = 12;
constexpr CreatureRect CHEST = {-30, -30, 60, 60};  // about part 0
constexpr float SWEEP_LEFT = 20.0f, SWEEP_RIGHT = 80.0f, SWEEP_Y = 20.0f, SWEEP_W = 60.0f, SWEEP_H = 100.0f;
constexpr float STREAK_U = 400, STREAK_V = 180, STREAK_W = 220, STREAK_H = 12;

constexpr CreatureSound SOUND_APPEAR = {158, 1.0f, -100.0f};
constexpr CreatureSound SOUND_THROW = {158, 1.0f, 300.0f};
constexpr CreatureSound SOUND_WIND = {157, 118.0f / 127.0f, 325.0f};
constexpr CreatureSound SOUND_SLASH = {101, 1.0f, 275.0f};
constexpr CreatureSound SOUND_SLASH_WIND = {157, 122.0f / 127.0f, 250.0f};
constexpr CreatureSound SOUND_VANISH = {158, 1.0f, -200.0f};
constexpr CreatureSound SOUND_DOWN = {137, 1.0f, -275.0f};
constexpr int SOUND_SWISH = 158;
constexpr int SOUND_DEFEAT = 8;

// Sequences, the left-facing one first.
enum : uint16_t {
    SEQ_IDLE = 0,
    SEQ_THROW = 2,
    SEQ_DASH_DOWN = 4,
    SEQ_DASH_UP = 6,
    SEQ_DEFEATED = 8,
    SEQ_SWEEP = 0,   // of the wipe
    SEQ_WIPE = 2,
};

const CreatureLook look = {
    .front = true,
    .layer = LAYER,
    .colour = {0, 0, 0, 0},
    .facing_param = -1,
    .work_slots = KAMAITACHI_WORK_SLOTS,
    .float_slots = KAMAITACHI_FLOAT_SLOTS,
    .update = kamaitachi_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = kamaitachi_hit,
    .draw = kamaitachi_draw,
    .destroy = people1_destroy,
    .post_update = kamaitachi_post_update,
};

AnimInstance* body(const Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[KAMAITACHI_PTR_BODY]);
}
AnimInstance* wipe(const Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[KAMAITACHI_PTR_WIPE]);
}
bool right(const Task* t)
{
    return t->work[CREATURE_WORK_FACING] != 0;
}
float time_factor(const Task* t)
{
    return t->floats[KAMAITACHI_FLOAT_TIME];
}
int32_t& wipe_alpha(Task* t)
{
    return t->work[KAMAITACHI_WORK_WIPE_ALPHA];
}
int32_t& streak_alpha(Task* t)
{
    return t->work[KAMAITACHI_WORK_STREAK_ALPHA];
}

// The model's tween; a missing model counts as complete.
bool tween_done(AnimInstance* m)
{
    // The step advances the tween as well as reporting its end, so a handler asks once per model
    // and frame; asking twice would play the model at double speed.
    return !m || anim_tween_step(m);
}
uint16_t key_of(const AnimInstance* m)
{
    // A missing model reads as key 0 for good, so a handler that waits for a late key must test
    // the pointer too or it would never finish.
    return m ? m->key : 0;
}
// The next key and the move toward the one after.
void next_key(Task* t, AnimInstance* m)
{
    creature_model_set_key(m, uint16_t(key_of(m) + 1), time_factor(t));
}
// One frame of the model: on a completed tween, the next key.
bool step(Task* t, AnimInstance* m)
{
    if (!tween_done(m))
        return false;
    next_key(t, m);
    return true;
}
// Sequence `left` (+ 1 facing right, each "or 0") from key 0, moving on.
void play(Task* t, AnimInstance* m, uint16_t left)
{
    creature_play_sequence(m, uint16_t(left + (right(t) ? 1 : 0)));
    if (m)
        anim_tween_next_key(m, time_factor(t));
}

void alphas(Task* t, int32_t v)
{
    for (auto& c : t->sprite.corner_colours)
        c[3] = uint8_t(v);
}

// The player's centre less the reference point.
void to_player(const Task* t, float& dx, float& dy)
{
    // The player's position is relative to the view and the creature's is in the world, hence the
    // scroll offset added to the first.
    dx = player_ref->x + t->draw_x + PLAYER_CENTRE_X - (t->x + REFERENCE);
    dy = player_ref->y + t->draw_y + PLAYER_CENTRE_Y - (t->y + REFERENCE);
}

// The streak grows by the distance covered, so its far end keeps up with the creature.
void move(Task* t)
{
    const float a = t->floats[KAMAITACHI_FLOAT_DIRECTION], speed = t->floats[KAMAITACHI_FLOAT_SPEED];
    t->x += std::cos(a) * speed;
    t->y += std::sin(a) * speed;
    t->floats[KAMAITACHI_FLOAT_STREAK_LENGTH] += speed;
}
void brake(Task* t)
{
    float& speed = t->floats[KAMAITACHI_FLOAT_SPEED];
    // Each frame keeps 95.5% of the speed: 7.74 becomes 7.39, then 7.06. It shrinks toward 0
    // without a cut-off here; the slide ends when the caller's state changes.
    speed -= speed * BRAKE;
    move(t);
}
void streak_up(Task* t)
{
    if (streak_alpha(t) < FULL)
        streak_alpha(t) += STREAK_STEP;
}
void streak_down(Task* t)
{
    if (streak_alpha(t) > 0)
        streak_alpha(t) -= STREAK_STEP;
}

// The wipe's own play in the throw, the dash and the fade: hidden once its key wraps to 0.
void wipe_play(Task* t)
{
    AnimInstance* w = wipe(t);
    // The alpha is tested first so that a hidden wipe is not stepped and stays on the key where
    // play() left it, ready for its next showing.
    if (wipe_alpha(t) == 0 || !tween_done(w))
        return;
    next_key(t, w);
    if (key_of(w) == 0)
        wipe_alpha(t) = 0;
}

void hidden(Task* t)
{
    if (++t->work[CREATURE_WORK_TIMER] <= HIDDEN_FRAMES)
        return;
    // Picks a new side and height and restarts both models, so it has to come before the appearing
    // state steps them. The body then starts at alpha 0 behind a fully visible wipe.
    kamaitachi_appear(t);
    alphas(t, 0);
    wipe_alpha(t) = FULL;
    t->work[CREATURE_WORK_TIMER] = 0;
    t->state = KAMAITACHI_APPEARING;
    creature_play(SOUND_APPEAR);
}

// The body's alpha climbs by 5 a frame, 51 frames from 0 to 255, while the wipe runs through its
// own keys. The end of the wipe, not of the fade, ends the state.
void appearing(Task* t)
{
    for (auto& c : t->sprite.corner_colours)
        c[3] = uint8_t(std::min(c[3] + FADE_STEP, 255));
    step(t, body(t));
    AnimInstance* w = wipe(t);
    if (!tween_done(w))
        return;
    // Over once a tween ends on a key past 5. A missing wipe has to end it as well, since its key
    // would read 0 for ever.
    if (key_of(w) > KEY_LAST_WIPE || !w) {
        wipe_alpha(t) = 0;
        t->work[CREATURE_WORK_TIMER] = 0;
        t->state = KAMAITACHI_IDLE;
        // The wipe may finish before the 51 frames of fading are up, and kamaitachi_post_update
        // adds boxes only at exactly 255, so the alpha is forced to full.
        alphas(t, FULL);
    } else {
        next_key(t, w);
    }
}

// The body's tween ended at the turning key `rounds` + 1 times: true (the count restarts).
bool rounds_over(Task* t, int32_t rounds)
{
    AnimInstance* m = body(t);
    if (!tween_done(m))
        return false;
    // With `rounds` = 3 the count goes to 1, 2 and 3 on the first three passes through the turning
    // key, and 4 > 3 on the fourth returns true. The key is then left as it is, because the caller
    // starts a new sequence.
    if (key_of(m) == KEY_TURN && ++t->work[CREATURE_WORK_TIMER] > rounds) {
        t->work[CREATURE_WORK_TIMER] = 0;
        return true;
    }
    next_key(t, m);
    return false;
}

void idle(Task* t)
{
    if (!rounds_over(t, IDLE_ROUNDS))
        return;
    float dx = 0.0f, dy = 0.0f;
    if (creature_player_here())
        to_player(t, dx, dy);
    // With no player dx and dy stay 0, which would count as near, so presence is tested again; the
    // creature then goes to the wind-up without a throw.
    const bool near = creature_player_here() && dx * dx + dy * dy < NEAR_SQUARED;
    t->state = near ? KAMAITACHI_THROWING : KAMAITACHI_WINDING_UP;
    play(t, body(t), near ? SEQ_THROW : SEQ_IDLE);
    // The sweep is only cued here. Its alpha is still 0, so nothing shows until throwing() raises
    // it.
    play(t, wipe(t), SEQ_SWEEP);
}

// The four integers reach the sickle in push order: facing, start angle, level and damage. They
// and the spawn point have to be set before slot_spawn, once for each sickle.
void throw_sickles(Task* t)
{
    const int facing = right(t) ? 1 : 0;
    for (int32_t a : SICKLE_ANGLES[facing]) {
        task_push_int(facing);
        task_push_int(a);
        task_push_int(t->ints[7]);
        task_push_int(t->ints[8]);
        creature_spawn_at(t->x + REFERENCE, t->y + REFERENCE);
        slot_spawn(t->list, kamaitachi_sickle_create);
    }
    creature_play(SOUND_THROW);
}

// The body's key drives the throw: key 0 shows the wipe, the end of key 1 releases the sickles,
// and the end of the next key leads to the wind-up. kamaitachi_update steps the wipe afterwards.
void throwing(Task* t)
{
    AnimInstance* m = body(t);
    switch (key_of(m)) {
    case 0:
        step(t, m);
        wipe_alpha(t) = FULL;
        break;
    case 1:
        // step() is true only on the frame that leaves key 1, so the sickles go out once per
        // throw.
        if (step(t, m))
            throw_sickles(t);
        break;
    default:
        if (tween_done(m)) {
            play(t, m, SEQ_IDLE);
            t->work[CREATURE_WORK_TIMER] = 0;
            t->state = KAMAITACHI_WINDING_UP;
        }
        break;
    }
}

// Aims once, as the wind-up ends. The direction is not corrected during the dash, so a player who
// moves away afterwards is not followed.
void winding_up(Task* t)
{
    if (!rounds_over(t, WIND_UP_ROUNDS))
        return;
    t->state = KAMAITACHI_DASHING;
    se_play(SOUND_SWISH, CREATURE_SOUND_PRIORITY);
    creature_play(SOUND_WIND);
    float dx = 0.0f, dy = 0.0f;
    if (creature_player_here())
        to_player(t, dx, dy);
    // With no player both offsets are 0 and atan2 gives 0, a level dash to the right. Negative
    // angles are moved into 0..2 pi: a target up and to the right at -pi/4 becomes 7 pi/4.
    float a = std::atan2(dy, dx);
    if (a < 0.0f)
        a += 2.0f * PI;
    t->floats[KAMAITACHI_FLOAT_DIRECTION] = a;
    t->floats[KAMAITACHI_FLOAT_SPEED] = t->floats[KAMAITACHI_FLOAT_DASH_SPEED];
    t->floats[KAMAITACHI_FLOAT_STREAK_LENGTH] = 0.0f;
    // y grows downward, so a sine of 0 or more means a level or downward dash. The facing is left
    // alone; only the sequence follows the aim.
    play(t, body(t), std::sin(a) >= 0.0f ? SEQ_DASH_DOWN : SEQ_DASH_UP);
    play(t, wipe(t), SEQ_SWEEP);
    // The streak's anchor is fixed in world coordinates where the dash begins, and move()
    // lengthens the streak from there.
    t->floats[KAMAITACHI_FLOAT_STREAK_X] = t->x + (right(t) ? 85.0f : 75.0f);
    t->floats[KAMAITACHI_FLOAT_STREAK_Y] = t->y + 63.0f;
}

// Key 0 holds the creature in place, keys 1 and 2 move it at full speed while the streak
// brightens, and later keys brake while the streak fades.
void dashing(Task* t)
{
    AnimInstance* m = body(t);
    switch (key_of(m)) {
    case 0:
        step(t, m);
        break;
    case 1:
        if (step(t, m)) {
            // A visible wipe is also the condition for the sweep's boxes in
            // kamaitachi_post_update, so the sweep starts to reach out when key 1 ends.
            wipe_alpha(t) = FULL;
            creature_play(SOUND_SLASH);
            creature_play(SOUND_SLASH_WIND);
        }
        streak_up(t);
        move(t);
        break;
    case 2:
        step(t, m);
        streak_up(t);
        move(t);
        break;
    default:
        streak_down(t);
        brake(t);
        if (tween_done(m)) {
            play(t, m, SEQ_IDLE);
            play(t, wipe(t), SEQ_WIPE);
            // kamaitachi_update calls wipe_play right after this handler; with the alpha at 0 that
            // call does nothing, so the new sequence is not stepped early. vanishing() shows the
            // wipe from the next frame.
            wipe_alpha(t) = 0;
            t->state = KAMAITACHI_VANISHING;
            creature_play(SOUND_VANISH);
        }
        break;
    }
}

// The reverse of appearing(), with what is left of the dash speed still carrying the creature
// along. The end of the wipe forces the alphas to 0 and clears the timer, which hidden() needs for
// its own count.
void vanishing(Task* t)
{
    step(t, body(t));
    streak_down(t);
    brake(t);
    wipe_alpha(t) = FULL;
    for (auto& c : t->sprite.corner_colours)
        c[3] = uint8_t(std::max(c[3] - FADE_STEP, 0));
    AnimInstance* w = wipe(t);
    if (!tween_done(w))
        return;
    if (key_of(w) > KEY_LAST_WIPE || !w) {
        wipe_alpha(t) = 0;
        streak_alpha(t) = 0;
        t->work[CREATURE_WORK_TIMER] = 0;
        t->state = KAMAITACHI_HIDDEN;
        alphas(t, 0);
    } else {
        next_key(t, w);
    }
}

void defeated(Task* t)
{
    if (t->work[CREATURE_WORK_TIMER] == DEFEAT_MARK) {
        se_play(SOUND_DEFEAT, CREATURE_SOUND_PRIORITY);
        t->work[CREATURE_WORK_TIMER] = 0;
    }
    // Waits for the tween into the death pose that kamaitachi_hit started, then plays the death
    // sequence itself. Until then a creature beaten in mid-dash goes on sliding and its streak
    // goes on fading.
    if (tween_done(body(t))) {
        play(t, body(t), SEQ_DEFEATED);
        t->state = KAMAITACHI_FADING;
        t->work[CREATURE_WORK_TIMER] = 0;
        wipe_alpha(t) = 0;
        streak_alpha(t) = 0;
        creature_play(SOUND_DOWN);
    }
    wipe_play(t);
    streak_down(t);
    if (t->floats[KAMAITACHI_FLOAT_SPEED] > 0.0f)
        brake(t);
}

// A death wisp from the chest, turning one way or the other on a random circle.
void shed_wisp(Task* t)
{
    // Five of the values 0..9 choose one direction of turn, and the start angle is a multiple of
    // 30 degrees, for instance 30 x 7 = 210.
    const int r1 = rng_below(10), r2 = rng_below(12);
    const bool turn = r1 == 2 || r1 == 3 || r1 == 5 || r1 == 8 || r1 == 9;
    task_push_int(turn ? 1 : 0);
    task_push_int(30 * r2);
    task_push_int(t->ints[7]);
    task_push_int(t->ints[8]);
    creature_spawn_at(t->x + (right(t) ? 66.0f : 94.0f), std::trunc(t->y + (right(t) ? 80.0f : 56.0f)));
    slot_spawn(t->list, kamaitachi_wisp_create);
}

// Both drops come out at the chest's current pose. This has to run once only, which fading()
// ensures by calling it on the single frame where blue reaches 255.
void pay_out(Task* t)
{
    const GuardianPartPose b = guardian_part_pose(body(t), KAMAITACHI_PART_CHEST);
    const float x = t->x + b.x - 10.0f, y = t->y + b.y;
    drop_spawn(t, t->ints[1], t->ints[0], 0, x, y, 20.0f);
    drop_spawn(t, SECOND_DROP_KIND, 0, t->ints[6], x, y, 20.0f);
    slot_release(t, t->life);
}

bool fading(Task* t)
{
    AnimInstance* m = body(t);
    // The death pose holds at key 1 once the first move to it is over.
    if (t->work[CREATURE_WORK_TIMER] == 0 && tween_done(m)) {
        anim_set_key(1, m);
        t->work[CREATURE_WORK_TIMER] = 1;
    }
    int32_t& wisps = t->work[KAMAITACHI_WORK_WISP_TIMER];
    ++wisps;
    // The counter has to exceed 3, so a wisp leaves on every fourth frame, and none once the alpha
    // is down to 50.
    if (creature_alpha(t) > WISP_UNTIL && wisps > WISP_EVERY) {
        wisps = 0;
        shed_wisp(t);
    }
    // Corner 0 stands for all four. From 0, blue takes 51 frames to reach 255, and being a
    // reference it already shows the loop's result when tested below. Later frames skip this block
    // and fade the alpha instead.
    uint8_t& blue = t->sprite.corner_colours[0][2];
    if (blue < FULL) {
        for (auto& c : t->sprite.corner_colours)
            c[2] = uint8_t(std::min(c[2] + FADE_STEP, 255));
        if (blue == FULL)
            pay_out(t);
        return true;
    }
    // Tested before the fade step, so the task lives through the frame on which its alpha reaches
    // 0 and ends on the next.
    if (creature_alpha(t) == 0)
        return false;
    for (auto& c : t->sprite.corner_colours)
        c[3] = uint8_t(std::max(c[3] - FADE_STEP, 0));
    return true;
}

}  // namespace

void kamaitachi_create(Task* t)
{
    t->ptrs[KAMAITACHI_PTR_BODY] = anim_create(KAMAITACHI_SET_BODY);
    t->ptrs[KAMAITACHI_PTR_WIPE] = anim_create(KAMAITACHI_SET_WIPE);
    creature_init(t, look);
    for (AnimInstance* m : {body(t), wipe(t)})
        if (m)
            anim_set_key(0, m);
    // From level 9 the time factor is negative and the key holds wrap round.
    const int32_t level = std::clamp(t->ints[2], 0, int32_t(KAMAITACHI_LEVEL_MAX));
    // Level 0 gives a time factor of 1.3 and a dash of 2.58 pixels a frame; level 4 gives 0.7 and
    // 12.9.
    t->floats[KAMAITACHI_FLOAT_TIME] = TIME_BASE - TIME_STEP * float(level);
    t->floats[KAMAITACHI_FLOAT_DASH_SPEED] = float(level + 1) * DASH_STEP;
    // Cleared before creature_proxy is first given this slot. The follower lets the sweep have hit
    // boxes of its own, apart from the body's.
    t->ptrs[KAMAITACHI_PTR_FOLLOWER] = nullptr;
    creature_proxy(t, KAMAITACHI_PTR_FOLLOWER);
    // The tail finds this pointer in its ptrs[0] and keeps hold of its owner through it.
    task_push_ptr(t);
    creature_spawn_at(t->x, t->y);
    slot_spawn(t->list, kamaitachi_tail_create);
}

// Places the creature relative to the scroll, its reference point 590 or 50 pixels from the view's
// left edge, and turns it inward: it faces left when it comes from the right. The scroll must be
// fresh, which kamaitachi_update sees to before hidden() runs.
void kamaitachi_appear(Task* t)
{
    const int r1 = rng_below(10), r2 = rng_below(12);
    const bool from_right = r1 == 1 || r1 == 2 || r1 == 6 || r1 == 7 || r1 == 9;
    t->x = t->draw_x + (from_right ? SIDE_RIGHT : SIDE_LEFT);
    t->work[CREATURE_WORK_FACING] = from_right ? 0 : 1;
    creature_play_sequence(body(t), uint16_t(SEQ_IDLE + (from_right ? 0 : 1)));
    creature_play_sequence(wipe(t), uint16_t(SEQ_WIPE + (from_right ? 0 : 1)));
    float height;
    // The values 0..11 fall into three groups of four, one for each height; the default takes 2,
    // 4, 7 and 11.
    switch (r2) {
    case 0:
    case 3:
    case 6:
    case 9:
        height = 140.0f;
        break;
    case 1:
    case 5:
    case 8:
    case 10:
        height = 40.0f;
        break;
    default:
        height = 240.0f;
        break;
    }
    t->y = t->draw_y + height;
    for (AnimInstance* m : {body(t), wipe(t)})
        if (m)
            anim_tween_next_key(m, time_factor(t));
}

// Returns false only when fading() is finished. wipe_play comes after the throw, the dash and the
// fade; the appearing and vanishing handlers step the wipe themselves, and defeated() makes the
// call on its own.
bool kamaitachi_update(Task* t)
{
    obj_refresh_scroll(t);
    creature_proxy(t, KAMAITACHI_PTR_FOLLOWER);
    switch (t->state) {
    case KAMAITACHI_HIDDEN:
        hidden(t);
        return true;
    case KAMAITACHI_APPEARING:
        appearing(t);
        return true;
    case KAMAITACHI_IDLE:
        idle(t);
        return true;
    case KAMAITACHI_THROWING:
        throwing(t);
        wipe_play(t);
        return true;
    case KAMAITACHI_WINDING_UP:
        winding_up(t);
        return true;
    case KAMAITACHI_DASHING:
        dashing(t);
        wipe_play(t);
        return true;
    case KAMAITACHI_VANISHING:
        vanishing(t);
        return true;
    case KAMAITACHI_DEFEATED:
        defeated(t);
        return true;
    default: {
        const bool lives = fading(t);
        if (lives)
            wipe_play(t);
        return lives;
    }
    }
}

bool kamaitachi_hit(Task* t)
{
    const Task* follower = creature_proxy(t, KAMAITACHI_PTR_FOLLOWER);
    // A hit on the follower takes precedence: the early return skips creature_after_hit, so the
    // body's hit rule is not applied in that call.
    if (follower && follower->attack_hit > 0) {
        // The sweep turned a weapon aside: the flash fades, and nothing more.
        if (t->sprite.corner_colours[0][0] != 0)
            for (auto& c : t->sprite.corner_colours)
                c[0] = uint8_t(c[0] - CREATURE_FADE_STEP);
        se_play(CREATURE_SOUND_GUARD, CREATURE_SOUND_PRIORITY);
        return true;
    }
    const GuardianPartPose b = guardian_part_pose(body(t), KAMAITACHI_PART_CHEST);
    const HitRule rule = {
        .spark = {b.x + CHEST.x, b.y + CHEST.y, CHEST.width, CHEST.height},
        .spark_kind = 1,
        .dying_state = KAMAITACHI_DEFEATED,
        .defeat_kind = -1,
    };
    if (creature_after_hit(t, rule) == CreatureHit::defeated) {
        t->work[CREATURE_WORK_TIMER] = DEFEAT_MARK;
        // Starts from whatever pose the body is in and keeps its facing; defeated() waits for this
        // tween to end.
        creature_model_tween_to(body(t), uint16_t(SEQ_DEFEATED + (right(t) ? 1 : 0)), 0, DEATH_TWEEN);
    }
    return true;
}

void kamaitachi_post_update(Task* t)
{
    obj_refresh_scroll(t);
    // Boxes need life and an alpha of exactly 255, so the creature can neither hurt nor be struck
    // while it fades in or out.
    if (t->life <= 0 || creature_alpha(t) != FULL)
        return;
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    const GuardianPartPose b = guardian_part_pose(body(t), KAMAITACHI_PART_CHEST);
    const float bx = sx + b.x + CHEST.x, by = sy + b.y + CHEST.y;
    hitbox_add(0, t, bx, by, CHEST.width, CHEST.height, 0, HITBOX_CREATURE_BODY);
    const bool swinging = t->state == KAMAITACHI_THROWING || t->state == KAMAITACHI_DASHING;
    Task* follower = creature_proxy(t, KAMAITACHI_PTR_FOLLOWER);
    // The sweep's two boxes belong to the follower, not to the creature. One catches weapons and
    // the other deals ints[5]; a weapon caught there shows up in the follower's attack_hit, which
    // kamaitachi_hit treats as a parry.
    if (swinging && wipe_alpha(t) != 0 && follower) {
        const float wx = sx + (right(t) ? SWEEP_RIGHT : SWEEP_LEFT), wy = sy + SWEEP_Y;
        hitbox_add(0, follower, wx, wy, SWEEP_W, SWEEP_H, 1, HITBOX_WEAPON_TARGET);
        hitbox_add(0, follower, wx, wy, SWEEP_W, SWEEP_H, t->ints[5], HITBOX_CREATURE_ATTACK);
    }
    hitbox_add(0, t, bx, by, CHEST.width, CHEST.height,
               t->state == KAMAITACHI_DASHING ? t->ints[5] : t->ints[4], HITBOX_CREATURE_ATTACK);
}

void kamaitachi_draw(Task* t)
{
    if (t->state == KAMAITACHI_HIDDEN)
        return;
    gx_set_blend_preset(2);
    anim_draw_parts(t, body(t), 0.0f, 0.0f, 0.0f, 0.0f, 0);
    SpriteRecord& s = t->sprite;
    uint8_t saved[4];
    // The wipe and the streak set their own colours in the same sprite record, so the body's are
    // put back at the end. Otherwise an overlay's alpha would pass for the body's in the fades and
    // in kamaitachi_post_update. One corner is enough because the handlers here write all four
    // alike.
    std::copy(s.corner_colours[0], s.corner_colours[0] + 4, saved);
    if (const int32_t w = wipe_alpha(t); w != 0) {
        gx_set_blend_preset(4);
        sprite_set_colours(&s, 0, 0, 0, uint8_t(w));
        // Relies on the throw, the wind-up and the dash being consecutive enumerators; a state
        // inserted among them would take the sweep's offsets too.
        const bool swinging = t->state >= KAMAITACHI_THROWING && t->state <= KAMAITACHI_DASHING;
        const float ox = swinging ? (right(t) ? 49.0f : -9.0f) : 20.0f;
        const float oy = swinging ? 31.0f : 20.0f;
        anim_draw_parts(t, wipe(t), ox, oy, 0.0f, 0.0f, 0);
    }
    if (const int32_t a = streak_alpha(t); a > 0) {
        obj_refresh_scroll(t);
        const float ox = t->floats[KAMAITACHI_FLOAT_STREAK_X] - t->draw_x;
        const float oy = t->floats[KAMAITACHI_FLOAT_STREAK_Y] - t->draw_y;
        sprite_set_colours(&s, 0, 0, 0, uint8_t(a));
        sprite_bind_texture(&s);
        sprite_set_uv_rect(&s, STREAK_U, STREAK_V, STREAK_W, STREAK_H);
        s.width = t->floats[KAMAITACHI_FLOAT_STREAK_LENGTH];
        s.height = STREAK_H;
        // The direction goes from radians to degrees, pi / 2 becoming 90. The quad is laid out to
        // the right of the anchor, as long as the distance travelled and centred on it in height,
        // and the rotation about the anchor swings it onto the dash's path.
        math_set_rotation_about(t->floats[KAMAITACHI_FLOAT_DIRECTION] / DEG, ox, oy);
        gx_begin(GX_QUADS, 4);
        sprite_emit_quad_transformed(&s, ox, oy - STREAK_H / 2.0f, t->z, uint8_t(a), t->orient);
        gx_end();
    }
    sprite_set_colours(&s, saved[0], saved[1], saved[2], saved[3]);
}

// ---- the sickles and the wisps ----

namespace {

constexpr int32_t SICKLE_LAYER = 5;
constexpr int32_t SICKLE_FRAMES = 4;
constexpr int SICKLE_RISE = 17, SICKLE_FADE = 15, WISP_RISE = 51, WISP_FADE = 5;
// While a sickle fades out from 255 its box lasts through 240, 225 and 210 and is gone at 195.
constexpr uint8_t SICKLE_BOX_FROM = 200;
constexpr float SICKLE_BOX = 40.0f;
constexpr float SICKLE_DRAW = -20.0f;

const CreatureLook sickle_look = {
    .front = true,
    .layer = SICKLE_LAYER,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 5,
    .float_slots = 3,
    .update = kamaitachi_sickle_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = fx_update_until_end_request,
    .draw = kamaitachi_sickle_draw,
    .post_update = kamaitachi_sickle_post_update,
};

// With no post_update a wisp adds no hit box, so it is only for show.
const CreatureLook wisp_look = {
    .front = true,
    .layer = SICKLE_LAYER,
    .colour = {0, 0, 0, 0},
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 5,
    .float_slots = 3,
    .update = kamaitachi_wisp_update,
    .queue_draw = drawq_enqueue_layered,
    .draw = kamaitachi_sickle_draw,
};

// Shared by sickles and wisps: the locals from the arguments (speed and turn per level).
void circler_init(Task* t, float speed_step, float turn_step)
{
    // v is the level. At v = 2 the hold is 3, the lifetime 210 frames, and a sickle moves 8.25
    // pixels and turns 5.4 degrees a frame. Speed and turn both scale with v + 1, so the circle
    // keeps its radius, about 87.5 pixels for a sickle and 41 for a wisp; only the pace changes.
    const int32_t v = t->ints[2];
    t->work[KAMAITACHI_SICKLE_WORK_HOLD] = 5 - v;
    t->work[KAMAITACHI_SICKLE_WORK_LIFETIME] = 360 - 75 * v;
    t->floats[KAMAITACHI_SICKLE_FLOAT_SPEED] = float(v + 1) * speed_step;
    t->floats[KAMAITACHI_SICKLE_FLOAT_TURN] = float(v + 1) * turn_step;
    t->floats[KAMAITACHI_SICKLE_FLOAT_ANGLE] = float(t->ints[1]);
    t->orient = t->ints[0] == 1 ? CREATURE_MIRROR : 0;
}

// The turn, the frame and the move along the circle.
void circle(Task* t)
{
    float& a = t->floats[KAMAITACHI_SICKLE_FLOAT_ANGLE];
    const float turn = t->floats[KAMAITACHI_SICKLE_FLOAT_TURN];
    int32_t& rotation = t->work[KAMAITACHI_SICKLE_WORK_ROTATION];
    // Mirrored ones turn clockwise on screen and the others counter-clockwise. The wrap keeps the
    // angle within 0..360 for the cell's rotation.
    if (t->ints[0] == 1) {
        a += turn;
        if (a > 360.0f)
            a -= 360.0f;
        rotation = int32_t(a);
    } else {
        a -= turn;
        if (a < 0.0f)
            a += 360.0f;
        const int32_t c = int32_t(a);
        // The unmirrored cell is drawn half a turn away from its angle: 270 gives 90, and 90 gives
        // 270.
        rotation = c <= 180 ? c + 180 : c - 180;
    }
    // The timer has to exceed the hold, so a hold of 3 shows each cell for 4 frames.
    if (++t->work[CREATURE_WORK_TIMER] > t->work[KAMAITACHI_SICKLE_WORK_HOLD]) {
        t->work[CREATURE_WORK_TIMER] = 0;
        t->anim_seq = uint16_t((t->anim_seq + 1) % SICKLE_FRAMES);
    }
    const float speed = t->floats[KAMAITACHI_SICKLE_FLOAT_SPEED];
    t->x += std::cos(a * DEG) * speed;
    t->y += std::sin(a * DEG) * speed;
}

void alpha_add(Task* t, int step)
{
    // The sum is made in int and clamped before it is narrowed to 8 bits; without that, 5 - 15
    // would wrap to 246 and a fade would never reach 0.
    for (auto& c : t->sprite.corner_colours)
        c[3] = uint8_t(std::clamp(c[3] + step, 0, 255));
}

}  // namespace

void kamaitachi_sickle_create(Task* t)
{
    creature_init(t, sickle_look);
    circler_init(t, 2.75f, 1.8f);
}

// State 0 brings the alpha to full and counts the age, and state 1 fades out once the lifetime is
// exceeded. The sickle goes on circling in both, until the frame that finds its alpha at 0 ends
// it.
bool kamaitachi_sickle_update(Task* t)
{
    obj_refresh_scroll(t);
    if (t->state == 0) {
        if (creature_alpha(t) < FULL)
            alpha_add(t, SICKLE_RISE);
        if (++t->work[KAMAITACHI_SICKLE_WORK_AGE] > t->work[KAMAITACHI_SICKLE_WORK_LIFETIME])
            t->state = 1;
    } else {
        if (creature_alpha(t) == 0)
            return false;
        alpha_add(t, -SICKLE_FADE);
    }
    circle(t);
    return true;
}

void kamaitachi_sickle_post_update(Task* t)
{
    if (creature_alpha(t) <= SICKLE_BOX_FROM)
        return;
    obj_refresh_scroll(t);
    const float half = SICKLE_BOX / 2.0f;
    hitbox_add(0, t, t->x - t->draw_x - half, t->y - t->draw_y - half, SICKLE_BOX, SICKLE_BOX, t->ints[3],
               HITBOX_BLOCKABLE_SHOT);
}

void kamaitachi_sickle_draw(Task* t)
{
    gx_set_blend_preset(4);
    anim_draw_cell(KAMAITACHI_SET_BODY, uint16_t(KAMAITACHI_CELL_SICKLE + t->anim_seq), t,
                   uint16_t(t->work[KAMAITACHI_SICKLE_WORK_ROTATION]), 1.0f, 1.0f, 0.0f, 0.0f, SICKLE_DRAW,
                   SICKLE_DRAW);
}

void kamaitachi_wisp_create(Task* t)
{
    creature_init(t, wisp_look);
    circler_init(t, 0.65f, 0.9f);
}

// From 0 the alpha is full on the fifth frame and then falls for 51 frames. The fade alone decides
// how long a wisp lives; the lifetime slot is not consulted.
bool kamaitachi_wisp_update(Task* t)
{
    obj_refresh_scroll(t);
    if (t->state == 0) {
        if (creature_alpha(t) < FULL)
            alpha_add(t, WISP_RISE);
        if (creature_alpha(t) == FULL)
            t->state = 1;
    } else {
        if (creature_alpha(t) == 0)
            return false;
        alpha_add(t, -WISP_FADE);
    }
    circle(t);
    return true;
}

// ---- the tail ----

namespace {

// The owner's pointer is kept in ptrs[0] and its serial in work[1]; the update needs both to tell
// whether the owner still exists.
constexpr CreatureParentLink TAIL_LINK = {0, 1};
constexpr float TAIL_UP = 270.0f;
constexpr float WAG_GAIN = 0.017f, WAG_TOP = 2.0f, WAG_MARGIN = 30.0f;
constexpr float LEAD_TURN = 7.2f, FOLLOW_TURN = 1.45f, BEND = 30.0f, BEND_REACH = 90.0f;
constexpr float SEGMENT_STEP = 1.82f, SEGMENT_W = 3.3f, SEGMENT_H = 3.6f;
constexpr float TAIL_U = 748, TAIL_V = 138, TAIL_CELL_W = 20, TAIL_CELL_H = 22, TAIL_CELL_STEP = 20;
constexpr int32_t TAIL_FRAMES = 3, TAIL_HOLD = 3;

struct Range {
    float low, high;
};
// Permitted angles of the first segment in degrees, 270 being straight up. Both ranges stay clear
// of the seam at 0 and 360, so a plain clamp works on them.
constexpr Range RANGE_LEFT = {245, 330}, RANGE_RIGHT = {210, 295};

const CreatureLook tail_look = {
    .front = true,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 3,
    .float_slots = 7,
    .update = kamaitachi_tail_update,
    .queue_draw = drawq_enqueue_layered,
    .draw = kamaitachi_tail_draw,
};

float wrap360(float a)
{
    while (a < 0.0f)
        a += 360.0f;
    while (a >= 360.0f)
        a -= 360.0f;
    return a;
}

// The signed short way from a to b, in -180..180.
float short_way(float a, float b)
{
    // From 350 to 10 the difference of -340 wraps to 20; from 10 to 350 it is 340, which becomes
    // -20.
    float d = wrap360(b - a);
    return d > 180.0f ? d - 360.0f : d;
}

float turn_toward(float a, float target, float most)
{
    // Goes at most `most` degrees along the shorter way: from 350 toward 10 with a limit of 7.2
    // gives 357.2. `most` must not be negative, or the clamp's bounds would cross.
    return wrap360(a + std::clamp(short_way(a, target), -most, most));
}

// The speed climbs or falls by 0.017 a frame and reverses at 2 or -2, about 236 frames from one
// end to the other, which makes a slow swing.
void wag(Task* t, Range r)
{
    float& speed = t->floats[KAMAITACHI_TAIL_FLOAT_WAG_SPEED];
    float& base = t->floats[KAMAITACHI_TAIL_FLOAT_WAG_BASE];
    int32_t& dir = t->work[KAMAITACHI_TAIL_WORK_WAG_DIR];
    const float end = dir ? WAG_TOP : -WAG_TOP;
    speed += dir ? WAG_GAIN : -WAG_GAIN;
    if ((dir && speed >= end) || (!dir && speed <= end)) {
        speed = end;
        dir ^= 1;
    }
    // The margin narrows the swing to 275..300 facing left and 240..265 facing right. The speed
    // goes on changing while the base rests against a limit, so the tail pauses there before it
    // swings back.
    base = std::clamp(base + speed, r.low + WAG_MARGIN, r.high - WAG_MARGIN);
    t->floats[0] = base;
}

void trail(Task* t, Range r, float old_x, float old_y)
{
    // Points from the new root position back to the old one, so that the tail streams out behind
    // the movement. The first segment turns toward it by up to 7.2 degrees a frame, within its
    // range.
    float target = std::atan2(old_y - t->y, old_x - t->x) / DEG;
    target = wrap360(target);
    t->floats[0] = std::clamp(turn_toward(t->floats[0], target, LEAD_TURN), r.low, r.high);
}

// Works from the root outward, so each segment is checked against a neighbour already moved this
// frame. All aim for the first segment's angle, with less turn further out: 5.8 degrees for k = 1,
// 4.35 for k = 2. That gives the whip-like lag.
void follow(Task* t)
{
    for (int k = 1; k < KAMAITACHI_TAIL_SEGMENTS; k++) {
        float& s = t->floats[k];
        s = turn_toward(s, t->floats[0], FOLLOW_TURN * float(5 - k));
        const float prev = t->floats[k - 1];
        const float below = short_way(s, wrap360(prev - BEND));  // > 0: s lies below the bound
        const float above = short_way(wrap360(prev + BEND), s);  // > 0: s lies above the bound
        // Holds the joint within 30 degrees of its neighbour: with prev = 300 and s = 250 the
        // bound is 270, `below` is 20 and s becomes 270. The reach keeps the far side of the
        // circle from counting as a breach of the wrong bound; a segment 120 degrees or more away
        // is left to turn back by itself.
        if (below > 0.0f && below < BEND_REACH)
            s = wrap360(prev - BEND);
        else if (above > 0.0f && above < BEND_REACH)
            s = wrap360(prev + BEND);
    }
}

}  // namespace

void kamaitachi_tail_create(Task* t)
{
    Task* k = static_cast<Task*>(t->ptrs[0]);
    creature_init(t, tail_look);
    sprite_set_colours(&t->sprite, 0, 0, 0, FULL);
    t->sprite.corner_colours[0][3] = 0;
    creature_hold_parent(t, k, TAIL_LINK);
    t->work[KAMAITACHI_TAIL_WORK_WAG_DIR] = rng_below(2);
    for (int s = 0; s < KAMAITACHI_TAIL_SEGMENTS; s++)
        t->floats[s] = TAIL_UP;
    t->floats[KAMAITACHI_TAIL_FLOAT_WAG_BASE] = TAIL_UP;
    t->floats[KAMAITACHI_TAIL_FLOAT_WAG_SPEED] = 0.0f;
}

bool kamaitachi_tail_update(Task* t)
{
    const Task* k = TaskRef(t->ptrs[TAIL_LINK.ptr], t->work[TAIL_LINK.serial]).get();
    // The tail ends with its owner, and nothing below may touch k before this test.
    if (!k)
        return false;
    if (++t->work[CREATURE_WORK_TIMER] > TAIL_HOLD) {
        t->work[CREATURE_WORK_TIMER] = 0;
        t->anim_seq = uint16_t((t->anim_seq + 1) % TAIL_FRAMES);
    }
    const GuardianPartPose p = guardian_part_pose(body(k), KAMAITACHI_PART_TAIL);
    const bool facing_right = right(k);
    // Saved before the root moves to the new pose, since trail() takes its direction from the
    // difference.
    const float old_x = t->x, old_y = t->y;
    t->y = k->y + p.y - 12.0f;
    t->x = k->x + p.x + (facing_right ? -5.0f : 5.0f);
    const Range r = facing_right ? RANGE_RIGHT : RANGE_LEFT;
    // Depends on the enumerators' order: states before the dash wag, and the dash and those after
    // it trail.
    if (k->state < KAMAITACHI_DASHING)
        wag(t, r);
    else
        trail(t, r, old_x, old_y);
    follow(t);
    // The alpha is copied on every frame, so the tail fades in and out with its owner without a
    // fade of its own.
    for (int c = 0; c < 4; c++)
        t->sprite.corner_colours[c][3] = k->sprite.corner_colours[c][3];
    return true;
}

void kamaitachi_tail_draw(Task* t)
{
    const uint8_t alpha = creature_alpha(t);
    // While the owner is out of sight the wag is put back to straight up and at rest, so the next
    // appearance does not start in mid-swing.
    if (alpha == 0) {
        t->floats[KAMAITACHI_TAIL_FLOAT_WAG_SPEED] = 0.0f;
        t->floats[KAMAITACHI_TAIL_FLOAT_WAG_BASE] = TAIL_UP;
        return;
    }
    obj_refresh_scroll(t);
    SpriteRecord& s = t->sprite;
    gx_set_blend_preset(4);
    sprite_bind_texture(&s);
    // The vertex count covers the root quad and one for each segment; it has to match the number
    // of quad() calls before gx_end.
    gx_begin(GX_QUADS, 4 * (KAMAITACHI_TAIL_SEGMENTS + 1));
    int32_t f = t->anim_seq;
    auto quad = [&](float cx, float cy, float w, float h) {
        sprite_set_uv_rect(&s, TAIL_U + TAIL_CELL_STEP * float(f), TAIL_V, TAIL_CELL_W, TAIL_CELL_H);
        s.width = w;
        s.height = h;
        sprite_emit_quad(&s, cx - w / 2.0f, cy - h / 2.0f, t->z, alpha, 0);
    };
    float px = t->x - t->draw_x, py = t->y - t->draw_y;
    quad(px, py, TAIL_CELL_W, TAIL_CELL_H);
    for (int k = 0; k < KAMAITACHI_TAIL_SEGMENTS; k++) {
        // Step and size shrink with 5 - k: the first segment advances 9.1 pixels and measures 16.5
        // by 18, while k = 4 would give 1.82 and 3.3 by 3.6. More than five segments would bring
        // the factor to 0 and below.
        const float m = float(5 - k);
        px += SEGMENT_STEP * m * std::cos(t->floats[k] * DEG);
        py += SEGMENT_STEP * m * std::sin(t->floats[k] * DEG);
        // Each segment shows the cell after its neighbour's, so the animation appears to run along
        // the tail. quad() reads f by reference, so this has to come before the call.
        f = (f + 1) % TAIL_FRAMES;
        quad(px, py, SEGMENT_W * m, SEGMENT_H * m);
    }
    gx_end();
}
