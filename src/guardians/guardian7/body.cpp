// Guardian 7's body: creation, the wake and landing, the hover and its attack
// cycle, the rise and return, the transformations between phases, the defeat
// and the victory.
#include <cmath>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/game_flags.h"
#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "effects/fx.h"
#include "guardians/guardian7/guardian7.h"
#include "guardians/guardian7/guardian7_internal.h"
#include "guardians/guardian_steps.h"
#include "guardians/guardians.h"
#include "input/rumble.h"
#include "render/anim.h"
#include "render/fade.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/flags.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/room.h"
#include "world/scriptdata.h"
#include "world/slot.h"
#include "world/spawn_at.h"

namespace {

enum : int32_t {
    SE_WAKE = 157,
    SE_LANDING = 17,
    SE_LANDING_LOW = 159,
    SE_ARMOUR = 7,
    SE_WOUNDED = 19,
    SE_TRANSFORM = 137,
    SE_HAND_0 = 46,
    SE_HAND_1 = 123,
    SE_HAND_2 = 51,
    SE_HAND_2_LOW = 160,
    SE_DEFEAT_1 = 131,
    SE_DEFEAT_2 = 71,
    SE_SPARKS = 20,
    PRIORITY = 15,
    WAKE_FRAMES = 60,
    EYE_RISE = 5,
    EYE_TOP = 251,
    EYE_FALL = 3,
    EYE_BOTTOM = 196,
    EYE_LOW = 195,
    // 255 is a multiple of 15, so a tint falls from 255 to exactly 0 in 17 steps. The fades stop
    // on a test for 0, and a step that missed it would wrap round in the 8-bit colour.
    TINT_STEP = 15,
    DEFEAT_RED_STEP = 5,
    LIGHT_STEP = 15,
    LIGHT_FALL = 5,
    // The blue rises in steps of 15 and the alpha falls in steps of 5, and the two triggers below
    // are tested for equality. They must stay on those steps: blue reaches 150 on its 10th step
    // and alpha reaches 210 on its 9th.
    SPARKS_AT_BLUE = 150,
    PICTURE_AT_ALPHA = 210,
    IDLE_AT_START = 100,
    BURST_CLASS = 10,
    BURST_LIST = 16,
    SCATTER_LIST = 15,
    HAND_SHOT_LIST = 14,
    LIGHT_LIST = 13,
    RING_LIST = 5,
    DESCENT_LIST = 10,
    PICTURE_LIST = 15,
    PROXY_TWEEN = 10,
    HAND_FAN = 5,
    VICTORY_ACTION = 4,
    BANNER = 7,
    VICTORY_MUSIC_FADE = 0,  // track 9 at once
};

constexpr float START_X = 1.0f, START_Y = -76.0f;
constexpr float CHILD_X = 320.0f, CHILD_Y = 240.0f;
constexpr float BURST_LEFT_X = 141.0f, BURST_RIGHT_X = 497.0f, BURST_Y = 510.0f;
constexpr float BURST_W = 120.0f, BURST_H = 20.0f;
constexpr float SCATTER_X = 319.0f, SCATTER_Y = 335.0f;
constexpr float PLAYER_SIDE = 300.0f;
constexpr float AIM_X = 20.0f, AIM_Y = 24.0f;
constexpr float HAND_FAN_STEP = 25.0f;
// The rise: the high hover's targets and the scales.
constexpr float RISE_SCALE_TARGET = 0.68f, RISE_EASE = 0.055f, SCALE_HIGH = 0.7f, SCALE_SETTLE = 0.8f;
constexpr float RISE_TOP = -220.0f, RISE_TURN = -216.0f, RISE_EASE_Y = 0.075f;
constexpr float HIGH_Y = -174.0f, HIGH_LIMIT = -176.0f, HIGH_EASE = 0.025f;
constexpr float RETURN_SCALE_TARGET = 1.2f, RETURN_LOW = 500.0f, RETURN_EASE = 0.02f, RETURN_TURN = 400.0f;
constexpr float RETURN_RATE = 0.172f, RETURN_RATE_TEMPO = 0.15f;
constexpr float MARK_X = 320.0f, MARK_Y = 200.0f;
constexpr float LIGHT_GROWTH = 0.25f, LIGHT_HEIGHT = 7.0f;
constexpr float SPARKS[6][2] = {{319, 200}, {319, 240}, {319, 393}, {145, 383}, {493, 383}, {319, 420}};
// A level of 6 or more would make the tempo 0 or less: every tween would take
// no time and the rise's speeds would divide by 0. Guardian 0's smallest tempo.
constexpr float TEMPO_MIN = 0.25f;

Task* player()
{
    return player_ref_valid ? player_ref : nullptr;
}

void play(int id, float volume, float pitch)
{
    se_play_entry(se_entry_for_id(id), id, PRIORITY, volume, pitch, 0.5f);
}

// Writes the three colour channels and leaves alpha alone; callers that need full alpha set it
// themselves.
void set_rgb(Task* t, uint8_t v)
{
    for (auto& c : t->sprite.corner_colours)
        c[0] = c[1] = c[2] = v;
}

float tempo(const Task* t)
{
    return t->floats[GUARDIAN7_FLOAT_TEMPO];
}

// Start sequence q at speed s.
void start(AnimInstance* m, uint16_t q, float s)
{
    anim_set_sequence(q, m, 0);
    anim_tween_next_key(m, s);
}

// Blend toward key 0 of sequence q over trunc(10 f0) frames.
void blend(Task* t, uint16_t q)
{
    anim_tween_to_key(guardian7_model(t), q, 0, guardian7_frames(tempo(t), 10.0f));
}

// Reads a flag the way scripts do (a flag that holds 1 logs its message); a
// number outside the table reads as set, so a gate with a bad wake flag does not
// leave the guardian asleep for ever.
bool wake_flag_set(int32_t flag)
{
    if (flag < 0 || flag >= FLAG_COUNT)
        return true;
    return scriptdata_read_flag(flag) != 0;
}

// A cycle of 32 calls: from 195 the value climbs by 5 and reaches 255 on the 12th call, then falls
// by 3 and is back at 195 on the 20th. Snapping to 255 and 195 at the ends keeps the cycle from
// drifting.
void eye_pulse(Task* t)
{
    int32_t& eye = t->work[GUARDIAN7_WORK_EYE];
    int32_t& falling = t->work[GUARDIAN7_WORK_EYE_FALLING];
    if (falling == 0) {
        eye += EYE_RISE;
        if (eye >= EYE_TOP) {
            eye = 255;
            falling = 1;
        }
    } else {
        eye -= EYE_FALL;
        if (eye < EYE_BOTTOM) {
            eye = EYE_LOW;
            falling = 0;
        }
    }
}

void rumble(Task* t, int32_t frames)
{
    task_push_int(0);
    task_push_int(frames);
    slot_spawn(t->list, rumble_create);
}

// The landing's impact: in states 2 and 9 the fight's callbacks and the three
// limbs; in a transformation (11) only the arms, the core's overlay and a
// smaller shake.
void landing_impact(Task* t)
{
    const bool transforming = t->state == GUARDIAN7_TRANSFORM;
    if (transforming) {
        t->work[GUARDIAN7_WORK_CORE_OVERLAY] = 1;
    } else {
        // Hits are taken again from here, since the rise had cleared this callback. A
        // transformation leaves it in place, so there is nothing to restore in that case.
        t->after_hit_fn = guardian7_hit;
        t->work[GUARDIAN7_WORK_CROWN] = 1;
    }
    // Setting this also changes what guardian7_subtracts reports during the return, where it looks
    // at this pointer to tell the flight from the landed figure.
    t->post_update_fn = guardian7_post_update;
    t->work[GUARDIAN7_WORK_FIRST_ARM] = 1;
    t->work[GUARDIAN7_WORK_SECOND_ARM] = 1;
    se_play(SE_LANDING, PRIORITY);
    play(SE_LANDING_LOW, 1.0f, -50.0f);
    fx_spawn_burst_particles(BURST_LIST, t->view, BURST_CLASS, t->x + BURST_LEFT_X, t->y + BURST_Y, BURST_W,
                             BURST_H);
    fx_spawn_burst_particles(BURST_LIST, t->view, BURST_CLASS, t->x + BURST_RIGHT_X, t->y + BURST_Y, BURST_W,
                             BURST_H);
    fade_start_shake(transforming ? 10 : 30);
    rumble(t, transforming ? 5 : 15);
}

// A negative crown leaves the crown's slot as it is, which the attacks use when they take just the
// arms away.
void set_limbs(Task* t, int32_t arms, int32_t crown)
{
    t->work[GUARDIAN7_WORK_FIRST_ARM] = arms;
    t->work[GUARDIAN7_WORK_SECOND_ARM] = arms;
    if (crown >= 0)
        t->work[GUARDIAN7_WORK_CROWN] = crown;
}

void gaze_off(Task* t)
{
    t->floats[GUARDIAN7_FLOAT_GAZE_X] = 0.0f;
    t->floats[GUARDIAN7_FLOAT_GAZE_Y] = 0.0f;
}

// The order of the pushes is part of the contract with the creators: the body's pointer first,
// then one integer. The position has to be set before the spawn.
Task* spawn_child(Task* t, int16_t list, TaskFn creator, float x, float y, int32_t arg)
{
    world_spawn_at(x, y);
    task_push_ptr(t);
    task_push_int(arg);
    return slot_spawn(list, creator);
}

// ---- states ----

void dormant(Task* t, AnimInstance* m)
{
    guardian7_play_on(m, 1.0f);
    // The eye is held at full and marked as falling, so the pulse in the waking state starts by
    // dimming from 255 without a jump.
    t->work[GUARDIAN7_WORK_EYE] = 255;
    t->work[GUARDIAN7_WORK_EYE_FALLING] = 1;
    if (wake_flag_set(t->ints[GUARDIAN7_INT_WAKE_FLAG])) {
        t->state = GUARDIAN7_WAKING;
        t->work[GUARDIAN7_WORK_FRAMES] = 0;
    }
}

void waking(Task* t, AnimInstance* m)
{
    guardian7_play_on(m, 1.0f);
    eye_pulse(t);
    int32_t& frames = t->work[GUARDIAN7_WORK_FRAMES];
    // Sixty updates are counted here; the 61st starts the blend into the landing sequence and its
    // sound.
    if (frames < WAKE_FRAMES) {
        frames++;
        return;
    }
    t->state = GUARDIAN7_LANDING;
    frames = 0;
    anim_tween_to_key(m, GUARDIAN7_SEQ_LANDING, 0, 4);
    play(SE_WAKE, 1.0f, -200.0f);
}

void landing(Task* t, AnimInstance* m)
{
    // The blend started by waking() leaves the model on the dormant sequence until it is done, so
    // the sequence number tells the blend apart from the landing itself. The attack states use the
    // same test on their own sequences.
    if (m->sequence == GUARDIAN7_SEQ_DORMANT) {
        eye_pulse(t);
        if (anim_tween_step(m)) {
            start(m, GUARDIAN7_SEQ_LANDING, 1.0f);
            t->depth = object_depth_base + 3;
            t->z = float(int16_t(t->depth));
        }
        return;
    }
    t->work[GUARDIAN7_WORK_EYE] = 0;
    // The silhouette fades in: the subtracted tint falls to nothing.
    if (t->sprite.corner_colours[0][0] != 0)
        for (auto& c : t->sprite.corner_colours)
            for (int i = 0; i < 3; i++)
                c[i] = uint8_t(c[i] - TINT_STEP);
    if (!anim_tween_step(m))
        return;
    if (m->key == 6) {
        start(m, GUARDIAN7_SEQ_HOVER, 1.0f);
        t->state = GUARDIAN7_HOVER;
        return;
    }
    // The key is read before guardian7_next_key moves it on; read afterwards, the impact would
    // come one key early.
    const bool impact = m->key == 4;
    guardian7_next_key(m, 1.0f);
    if (impact)
        landing_impact(t);
}

void enter_rise(Task* t)
{
    const float f0 = tempo(t);
    t->floats[GUARDIAN7_FLOAT_RISE] = 140.0f / float(guardian7_frames(f0, 25.0f));
    t->floats[GUARDIAN7_FLOAT_RATE] = 0.3f / float(guardian7_frames(f0, 70.0f));
    // The gaze is updated by the states that call guardian7_track_gaze, and the rise does not, so
    // an old offset would stay for the whole flight.
    gaze_off(t);
    // With both callbacks cleared the body takes no hits while it is away; landing_impact sets
    // them again.
    t->post_update_fn = nullptr;
    t->after_hit_fn = nullptr;
    // guardian7_hit is what fades the red of a wound, and it has just been switched off, so a
    // flash still under way must be cleared here.
    set_rgb(t, 0);
    for (auto& c : t->sprite.corner_colours)
        c[3] = 255;
}

void hover(Task* t, AnimInstance* m)
{
    guardian7_play_on(m, tempo(t));
    guardian7_track_gaze(t);
    int32_t& frames = t->work[GUARDIAN7_WORK_FRAMES];
    // The count is raised before the comparison, so an idle time of 100 means the attack is chosen
    // on the 101st hover update.
    if (++frames <= t->work[GUARDIAN7_WORK_IDLE])
        return;
    // The scatter and the rise both use this counter and expect it to start from 0.
    frames = 0;
    const int32_t next = guardian7_choose_attack(t);
    t->state = next;
    // Indexed by state minus GUARDIAN7_FIRST_HAND, so the order must follow the state numbers from
    // there on. The scatter is handled apart and has no entry; a new attack needs either an entry
    // or its own test.
    static const uint16_t blends[] = {GUARDIAN7_SEQ_FIRST_HAND, GUARDIAN7_SEQ_SECOND_HAND, GUARDIAN7_SEQ_BOTH_ARMS,
                                      GUARDIAN7_SEQ_RISING};
    if (next == GUARDIAN7_SCATTER)
        blend(t, GUARDIAN7_SEQ_SCATTER);
    else
        blend(t, blends[next - GUARDIAN7_FIRST_HAND]);
    if (next == GUARDIAN7_RISING)
        enter_rise(t);
}

// States 4 and 5: one hand throws, the arm rests and turns solid again.
void hand_attack(Task* t, AnimInstance* m)
{
    const bool first = t->state == GUARDIAN7_FIRST_HAND;
    const uint16_t seq = first ? GUARDIAN7_SEQ_FIRST_HAND : GUARDIAN7_SEQ_SECOND_HAND;
    int32_t& arm = t->work[first ? GUARDIAN7_WORK_FIRST_ARM : GUARDIAN7_WORK_SECOND_ARM];
    const float f0 = tempo(t);
    guardian7_track_gaze(t);
    if (m->sequence != seq) {
        if (anim_tween_step(m)) {
            start(m, seq, f0);
            // The arm is given up once the blend has finished, and key 3 gives it back before the
            // sequence returns to the hover at key 4.
            arm = 0;
        }
        return;
    }
    if (!anim_tween_step(m))
        return;
    // Reached when the tween to the next key has run out, so each case says what happens on
    // leaving that key. The shots go out on leaving key 2, from the hand's part in the model.
    switch (m->key) {
    case 2:
        guardian7_next_key(m, f0);
        guardian7_fire_hand_shots(m->parts_by_id[first ? GUARDIAN7_PART_FIRST_HAND : GUARDIAN7_PART_SECOND_HAND], t);
        break;
    case 3:
        guardian7_next_key(m, f0);
        arm = 1;
        break;
    case 4:
        start(m, GUARDIAN7_SEQ_HOVER, f0);
        t->state = GUARDIAN7_HOVER;
        break;
    default: guardian7_next_key(m, f0); break;
    }
}

void both_arms(Task* t, AnimInstance* m)
{
    guardian7_track_gaze(t);
    if (m->sequence != GUARDIAN7_SEQ_BOTH_ARMS) {
        if (anim_tween_step(m)) {
            start(m, GUARDIAN7_SEQ_BOTH_ARMS, 1.0f);
            set_limbs(t, 0, -1);
        }
        return;
    }
    // The arms stay away for the whole sequence and come back on leaving key 5, together with the
    // change to the hover.
    if (!anim_tween_step(m))
        return;
    if (m->key == 5) {
        start(m, GUARDIAN7_SEQ_HOVER, 1.0f);
        set_limbs(t, 1, -1);
        t->state = GUARDIAN7_HOVER;
        return;
    }
    guardian7_next_key(m, 1.0f);
}

void spawn_scatter_shot(Task* t)
{
    // The shot takes its arguments in push order: the body, the speed, the damage and a final 0.
    // Changing the order here means changing the creator as well.
    world_spawn_at(t->x + SCATTER_X, t->y + SCATTER_Y);
    task_push_ptr(t);
    task_push_int(t->ints[GUARDIAN7_INT_SCATTER_SPEED]);
    task_push_int(t->ints[GUARDIAN7_INT_SCATTER_DAMAGE]);
    task_push_int(0);
    slot_spawn(SCATTER_LIST, guardian7_scatter_shot_create);
}

void scatter(Task* t, AnimInstance* m)
{
    const float f0 = tempo(t);
    guardian7_track_gaze(t);
    if (m->sequence != GUARDIAN7_SEQ_SCATTER) {
        if (anim_tween_step(m)) {
            start(m, GUARDIAN7_SEQ_SCATTER, f0);
            play(SE_WAKE, 122.0f / 127.0f, -100.0f);
            set_limbs(t, 0, -1);
        }
        return;
    }
    // Counted while key 7 is held, and hover() has reset the counter, so shots leave on the 3rd,
    // 6th, 9th update of that key and so on.
    if (m->key == 7 && ++t->work[GUARDIAN7_WORK_FRAMES] % 3 == 0)
        spawn_scatter_shot(t);
    if (!anim_tween_step(m))
        return;
    if (m->key == 14) {
        start(m, GUARDIAN7_SEQ_HOVER, f0);
        t->state = GUARDIAN7_HOVER;
        return;
    }
    // The arms return one key before the sequence ends, so they are back when the hover begins.
    if (m->key == 13)
        set_limbs(t, 1, -1);
    guardian7_next_key(m, f0);
}

// y eased toward the high hover, never lower than 176 px above the screen.
void ease_high(Task* t, float sy)
{
    // The easing aims at -174, just below the limit of -176, so the limit is met in a finite
    // number of updates instead of being approached for ever. From -216 the first update moves 42
    // * 0.025, about 1 px, to -215.
    t->y += ((sy + HIGH_Y) - t->y) * HIGH_EASE;
    if (t->y - sy > HIGH_LIMIT)
        t->y = sy + HIGH_LIMIT;
}

void tint_by_scale(Task* t)
{
    // The smaller the figure, the stronger the tint: scale 1 gives 0 and 0.7 gives 76. The scale
    // must not exceed 1 here, as a negative result would wrap to a bright value; returning()
    // clamps it before this call.
    set_rgb(t, uint8_t(int32_t(255.0f - t->floats[GUARDIAN7_FLOAT_SCALE] * 255.0f)));
}

void rising(Task* t, AnimInstance* m, float sy)
{
    const float f0 = tempo(t);
    if (m->sequence != GUARDIAN7_SEQ_RISING && m->sequence != GUARDIAN7_SEQ_HIGH) {
        if (anim_tween_step(m)) {
            start(m, GUARDIAN7_SEQ_RISING, f0);
            play(SE_WAKE, 1.0f, -225.0f);
            set_limbs(t, 0, 0);
        }
        return;
    }
    float& scale = t->floats[GUARDIAN7_FLOAT_SCALE];
    // The target of 0.68 lies under the floor of 0.7, so the easing crosses the floor after about
    // 50 updates from full size. The unclamped value is kept for the exit test below, while the
    // figure itself never gets smaller than 0.7.
    const float eased = scale + (RISE_SCALE_TARGET - scale) * RISE_EASE;
    scale = eased < SCALE_HIGH ? SCALE_HIGH : eased;
    for (auto& c : t->sprite.corner_colours)
        c[3] = 255;
    tint_by_scale(t);
    int32_t& frames = t->work[GUARDIAN7_WORK_FRAMES];
    // First climb toward -220, which ends on passing -216; from -76 that takes about 46 updates.
    // Then, once the scale is under 0.8, the figure settles down to the high hover.
    if (frames == 0) {
        t->y += ((sy + RISE_TOP) - t->y) * RISE_EASE_Y;
        if (t->y - sy < RISE_TURN)
            frames = 1;
    } else if (scale < SCALE_SETTLE) {
        ease_high(t, sy);
    }
    if (m->sequence == GUARDIAN7_SEQ_RISING) {
        if (anim_tween_step(m)) {
            if (m->key == 1)
                start(m, GUARDIAN7_SEQ_HIGH, f0);
            else
                guardian7_next_key(m, f0);
        }
        return;
    }
    if (anim_tween_step(m))
        guardian7_next_key(m, f0);
    // This is reached in the high sequence alone, as the rising one returns above. If the scale
    // got to its floor earlier, the eased value stays under it and the change happens as soon as
    // the sequence allows.
    if (eased < SCALE_HIGH) {
        scale = SCALE_HIGH;
        frames = 0;
        t->state = GUARDIAN7_HIGH;
        spawn_child(t, DESCENT_LIST, guardian7_descent_create, 0.0f, 0.0f, t->ints[GUARDIAN7_INT_COLUMNS]);
    }
}

void high(Task* t, AnimInstance* m, float sy)
{
    ease_high(t, sy);
    if (!anim_tween_step(m))
        return;
    // Read before the key moves on. Leaving key 3 starts the way back.
    const bool leave = m->key == 3;
    guardian7_next_key(m, 1.0f);
    if (!leave)
        return;
    const float f0 = tempo(t);
    // The long blend runs while returning() moves the figure, and lasts 94 times the tempo in
    // updates: 141 at a tempo of 1.5. returning() then waits for it before the landing keys play.
    anim_tween_to_key(m, GUARDIAN7_SEQ_LANDING, 0, guardian7_frames(f0, 94.0f));
    t->floats[GUARDIAN7_FLOAT_RATE] = 0.3f / float(guardian7_frames(f0, 96.0f));
    t->work[GUARDIAN7_WORK_FRAMES] = 0;
    t->state = GUARDIAN7_RETURN;
}

void returning(Task* t, AnimInstance* m, float sy)
{
    const float f0 = tempo(t);
    int32_t& frames = t->work[GUARDIAN7_WORK_FRAMES];
    float& scale = t->floats[GUARDIAN7_FLOAT_SCALE];
    // The figure keeps its small size on the way down and grows once it has turned. The target of
    // 1.2 lies beyond full size, so 1 is passed and clamped exactly, which the landing's test
    // below relies on.
    if (frames > 0) {
        scale += (RETURN_SCALE_TARGET - scale) * t->floats[GUARDIAN7_FLOAT_RATE];
        if (scale > 1.0f) {
            scale = 1.0f;
            // The crown comes back when the figure has both its full size and its final height.
            if (t->work[GUARDIAN7_WORK_CROWN] == 0 && frames == 2)
                t->work[GUARDIAN7_WORK_CROWN] = 1;
        }
    }
    tint_by_scale(t);
    if (frames == 0) {
        // Sinks toward 500 and turns on passing 400, so the easing never has to arrive. From -176
        // this takes about 95 updates.
        t->y += ((sy + RETURN_LOW) - t->y) * RETURN_EASE;
        if (t->y - sy > RETURN_TURN) {
            frames = 1;
            // Even steps back up to the hover height, spread over 20 times the tempo: from 401 at
            // tempo 1.5 it is -477 / 30, about -16 px an update.
            t->floats[GUARDIAN7_FLOAT_RISE] = (START_Y - (t->y - sy)) / float(guardian7_frames(f0, 20.0f));
            // From a tempo of about 1.15 up this rate is 0 or less: the figure
            // would never regrow (it would shrink without end) and never land.
            // Such a tempo keeps the rate the return began with.
            const float rate = RETURN_RATE - f0 * RETURN_RATE_TEMPO;
            if (rate > 0.0f)
                t->floats[GUARDIAN7_FLOAT_RATE] = rate;
            play(SE_WAKE, 1.0f, -200.0f);
        }
    } else if (frames == 1) {
        t->y += t->floats[GUARDIAN7_FLOAT_RISE];
        // The last step may go past the mark, so the height is set exactly; the hover does not
        // move the figure and would keep the error.
        if (t->y - sy < START_Y) {
            frames = 2;
            t->y = sy + START_Y;
        }
    }
    if (m->sequence != GUARDIAN7_SEQ_LANDING) {
        if (anim_tween_step(m))
            start(m, GUARDIAN7_SEQ_LANDING, 1.0f);
        return;
    }
    if (!anim_tween_step(m))
        return;
    switch (m->key) {
    case 4:
        // The impact waits for the full size.
        if (scale < 1.0f)
            return;
        // landing_impact runs while the state is still the return, so it takes the full form with
        // hits and crown, not the one for a transformation.
        guardian7_next_key(m, 1.0f);
        scale = 1.0f;
        landing_impact(t);
        break;
    case 6:
        start(m, GUARDIAN7_SEQ_HOVER, f0);
        frames = 0;
        t->state = GUARDIAN7_HOVER;
        break;
    default: guardian7_next_key(m, 1.0f); break;
    }
}

void transform(Task* t, AnimInstance* m)
{
    if (m->sequence != GUARDIAN7_SEQ_TRANSFORM) {
        if (anim_tween_step(m))
            start(m, GUARDIAN7_SEQ_TRANSFORM, 1.0f);
        return;
    }
    if (!anim_tween_step(m))
        return;
    const uint16_t key = m->key;
    if (key == 9) {
        const float f0 = tempo(t);
        // The pause between attacks follows the shortened tempo from the first transformation on:
        // a tempo of 1 cut to 0.9 gives about 90 updates.
        t->work[GUARDIAN7_WORK_IDLE] = int32_t(f0 * 100.0f);
        t->work[GUARDIAN7_WORK_FRAMES] = 0;
        // Each phase has its own attack cycle, so the step left from the last phase would start
        // the new one in the middle.
        t->work[GUARDIAN7_WORK_STEP] = 0;
        t->work[GUARDIAN7_WORK_CROWN] = 1;
        start(m, GUARDIAN7_SEQ_HOVER, f0);
        t->state = GUARDIAN7_HOVER;
        return;
    }
    guardian7_next_key(m, 1.0f);
    // These tests use the key copied before the advance. The phase goes up on leaving key 0, not
    // when the hit lands, and the overlay is away until the landing at key 7 sets it again.
    if (key == 0) {
        t->work[GUARDIAN7_WORK_PHASE]++;
        t->work[GUARDIAN7_WORK_CORE_OVERLAY] = 0;
    } else if (key == 2) {
        play(SE_HAND_2, 1.0f, -450.0f);
    } else if (key == 5) {
        play(SE_WAKE, 1.0f, -50.0f);
    } else if (key == 7) {
        landing_impact(t);
    }
}

TaskRef mark_ref(const Task* t)
{
    return TaskRef(t->ptrs[GUARDIAN7_PTR_MARK], t->work[GUARDIAN7_WORK_MARK_SERIAL]);
}

// The pointer and serial must be stored together, since mark_ref() needs a matching pair; a null
// mark is kept with serial 0.
void keep_mark(Task* t, Task* mark)
{
    t->ptrs[GUARDIAN7_PTR_MARK] = mark;
    t->work[GUARDIAN7_WORK_MARK_SERIAL] = int32_t(mark ? mark->serial : 0);
}

// The start and the wait must be given the same settings, so both take them from here.
GuardianVictory victory()
{
    return guardian_victory(VICTORY_ACTION, BANNER, VICTORY_MUSIC_FADE);
}

// The defeat's ending, during key 2 of the transformation sequence.
void defeat_ending(Task* t, float sx, float sy)
{
    auto& c = t->sprite.corner_colours;
    int32_t& frames = t->work[GUARDIAN7_WORK_FRAMES];
    int32_t& light = t->work[GUARDIAN7_WORK_LIGHT];
    // Stages run in order: 0 the light grows, 1 the figure turns blue and fades out, 2 waits for
    // the mark to go idle, 3 waits for the victory. Stage 4 is handled in defeat().
    switch (t->work[GUARDIAN7_WORK_ENDING]) {
    case 0: {
        // The rate slot is free by now and serves as the light's height. At 0.25 an update a
        // height of 7 takes up to 28 updates, longer than the 17 the brightness needs, and
        // clamping makes the equality test below exact.
        float& height = t->floats[GUARDIAN7_FLOAT_RATE];
        height += LIGHT_GROWTH;
        if (height > LIGHT_HEIGHT)
            height = LIGHT_HEIGHT;
        if (light < 255)
            light += LIGHT_STEP;
        if (light >= 255 && height == LIGHT_HEIGHT && ++frames > 10) {
            t->work[GUARDIAN7_WORK_ENDING] = 1;
            keep_mark(t, fx_spawn_defeat_mark(MARK_X, MARK_Y, foreground_depth));
        }
        break;
    }
    case 1:
        if (c[0][2] != 255) {
            for (auto& corner : c)
                corner[2] = uint8_t(corner[2] + LIGHT_STEP);
            // The equality makes this happen once, on the tenth blue step. It relies on
            // begin_defeat() having set the colours to 0.
            if (c[0][2] == SPARKS_AT_BLUE) {
                Task* mark = mark_ref(t).get();
                for (const auto& p : SPARKS)
                    fx_spawn_converging_spark(mark, t->x - sx + p[0], t->y - sy + p[1]);
                se_play(SE_SPARKS, PRIORITY);
            }
        }
        if (c[0][3] != 0) {
            // The light and the alpha both start at 255 and fall by 5, so they reach 0 together
            // after 51 updates.
            light -= LIGHT_FALL;
            for (auto& corner : c)
                corner[3] = uint8_t(corner[3] - LIGHT_FALL);
            if (c[0][3] == PICTURE_AT_ALPHA) {
                world_spawn_at(sx + CHILD_X, sy + CHILD_Y);
                slot_spawn(PICTURE_LIST, guardian7_defeat_picture_create);
            }
        }
        if (c[0][3] == 0)
            t->work[GUARDIAN7_WORK_ENDING] = 2;
        break;
    case 2:
        if (!guardian_mark_idle(mark_ref(t)))
            break;
        // The counter still holds the count from the light stage and is handed to
        // guardian_victory_wait next, so it starts again from 0.
        frames = 0;
        keep_mark(t, guardian_victory_start(mark_ref(t), victory()));
        t->work[GUARDIAN7_WORK_ENDING] = 3;
        break;
    case 3:
        if (guardian_victory_wait(frames, victory()))
            t->work[GUARDIAN7_WORK_ENDING] = 4;
        break;
    default: break;
    }
}

// False once the victory's fade has let the player go.
bool defeat(Task* t, AnimInstance* m, float sx, float sy)
{
    // A latch: the slowdown and the music change are asked for on the first defeat update and not
    // again.
    if (t->work[GUARDIAN7_WORK_DEFEAT_BEGUN] == 0) {
        t->work[GUARDIAN7_WORK_DEFEAT_BEGUN] = 1;
        guardian_defeat_slow();
        guardian_defeat_music();
    }
    if (m->sequence != GUARDIAN7_SEQ_TRANSFORM) {
        if (anim_tween_step(m)) {
            start(m, GUARDIAN7_SEQ_TRANSFORM, 1.0f);
            play(SE_DEFEAT_1, 1.0f, -150.0f);
            play(SE_DEFEAT_2, 1.0f, -450.0f);
            t->work[GUARDIAN7_WORK_FRAMES] = 0;
        }
        return true;
    }
    auto& c = t->sprite.corner_colours;
    if (c[0][0] != 255)
        for (auto& corner : c) {
            corner[0] = uint8_t(corner[0] + DEFEAT_RED_STEP);
            corner[1] = uint8_t(corner[1] + DEFEAT_RED_STEP);
        }
    // The animation is not stepped on this key, so the pose is held for as long as the ending
    // takes. Once the ending is done, the result decides whether the body task goes on.
    if (m->key == 2) {
        if (t->work[GUARDIAN7_WORK_ENDING] == 4)
            return !guardian_victory_end(mark_ref(t));
        defeat_ending(t, sx, sy);
        return true;
    }
    if (!anim_tween_step(m))
        return true;
    if (m->key == 0)
        t->work[GUARDIAN7_WORK_CORE_OVERLAY] = 0;
    guardian7_next_key(m, 1.0f);
    return true;
}

void begin_defeat(Task* t)
{
    // Clearing the callbacks comes first, so no further hit can start a second defeat or a
    // transformation while this one runs.
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
    anim_tween_to_key(guardian7_model(t), GUARDIAN7_SEQ_TRANSFORM, 0, PROXY_TWEEN);
    guardian_defeat_blow();
    gaze_off(t);
    t->state = GUARDIAN7_DEFEAT;
    t->work[GUARDIAN7_WORK_ENDING] = 0;
    t->work[GUARDIAN7_WORK_EYE] = 0;
    set_rgb(t, 0);
    for (auto& c : t->sprite.corner_colours)
        c[3] = 255;
    set_limbs(t, 0, 0);
    guardian_defeat_lock();
}

void begin_transformation(Task* t)
{
    anim_tween_to_key(guardian7_model(t), GUARDIAN7_SEQ_TRANSFORM, 0, PROXY_TWEEN);
    gaze_off(t);
    t->state = GUARDIAN7_TRANSFORM;
    t->work[GUARDIAN7_WORK_EYE] = 0;
    set_limbs(t, 0, 0);
    t->post_update_fn = nullptr;
    // Each transformation shortens the timings by a tenth, so after two the tempo is 0.81 of its
    // first value. There is no floor here; guardian7_frames keeps the results at 1 or more.
    t->floats[GUARDIAN7_FLOAT_TEMPO] *= 0.9f;
    play(SE_TRANSFORM, 1.0f, 25.0f);
    play(SE_WOUNDED, 100.0f / 127.0f, 0.0f);
}

}  // namespace

// ================================================================ helpers

AnimInstance* guardian7_model(const Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[GUARDIAN7_PTR_MODEL]);
}

// Truncates and never gives less than 1, because callers divide by the result: 1.5 times 25 gives
// 37, and 0.25 times 1 would give 1.
int32_t guardian7_frames(float f0, float k)
{
    const int32_t n = int32_t(f0 * k);
    return n < 1 ? 1 : n;
}

// Moves on by one key without looking for the end of a sequence. A caller that has to leave on a
// certain key must test m->key before this call.
void guardian7_next_key(AnimInstance* m, float speed)
{
    anim_set_key(uint16_t(m->key + 1), m);
    anim_tween_next_key(m, speed);
}

void guardian7_play_on(AnimInstance* m, float speed)
{
    if (anim_tween_step(m))
        guardian7_next_key(m, speed);
}

bool guardian7_subtracts(const Task* body)
{
    switch (body->state) {
    case GUARDIAN7_DORMANT:
    case GUARDIAN7_WAKING:
    case GUARDIAN7_LANDING:
    case GUARDIAN7_RISING:
    case GUARDIAN7_HIGH:
    case GUARDIAN7_DEFEAT: return true;
    // On the way back the answer depends on whether landing_impact has set the post-update
    // callback yet, so it changes in mid-state.
    case GUARDIAN7_RETURN: return body->post_update_fn == nullptr;
    default: return false;
    }
}

// ================================================================ body

void guardian7_create(Task* t)
{
    guardian_start_free();
    t->depth = object_depth_base - 6;
    t->z = float(int16_t(t->depth));
    t->layer = 3;
    t->sprite.valid = 0;
    sprite_init_on_field_texture(&t->sprite);
    AnimInstance* m = anim_create(GUARDIAN7_SET_BODY);
    t->ptrs[GUARDIAN7_PTR_MODEL] = m;
    anim_set_sequence(GUARDIAN7_SEQ_DORMANT, m, 0);
    anim_tween_next_key(m, 1.0f);
    float sx, sy;
    room_get_scroll(t->view, &sx, &sy);
    t->x = sx + START_X;
    t->y = sy + START_Y;
    t->update_fn = guardian7_update;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->draw_fn = guardian7_draw;
    t->destroy_fn = guardian7_release;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;

    const int32_t flag = t->ints[GUARDIAN7_INT_SET_FLAG];
    // A number outside the table, such as -1, means no flag is written.
    if (flag >= 0 && flag < FLAG_COUNT)
        flag_op(uint8_t(t->ints[GUARDIAN7_INT_SET_VALUE]), FLAG_OP_SET, uint16_t(flag));

    // Level 0 gives a tempo of 1.5, level 2 gives 1 and level 5 gives 0.25. Higher levels stay at
    // that floor, and a smaller tempo means shorter timings.
    float f0 = 1.75f - float(t->ints[GUARDIAN7_INT_LEVEL] + 1) * 0.25f;
    if (f0 < TEMPO_MIN)
        f0 = TEMPO_MIN;
    t->floats[GUARDIAN7_FLOAT_TEMPO] = f0;
    t->floats[GUARDIAN7_FLOAT_SCALE] = 1.0f;
    // The tempo and scale are already set, so neither may be moved into the range this loop
    // clears.
    for (int i = GUARDIAN7_FLOAT_GAZE_X; i <= GUARDIAN7_FLOAT_RATE; i++)
        t->floats[i] = 0.0f;
    // The work slots have to be cleared before the serials, the idle time and the eye are stored
    // further down.
    for (int32_t& w : t->work)
        w = 0;

    world_spawn_at(t->x, t->y);
    task_push_ptr(t);
    Task* tail = slot_spawn(int16_t(t->list + 1), guardian7_tail_create);
    world_spawn_at(t->x, t->y);
    task_push_ptr(t);
    // These four integers fill the arms' slots 0 to 3 in push order: beam damage, cool-down,
    // charge time and stream damage. The charge is the fixed 45.
    task_push_int(t->ints[GUARDIAN7_INT_BEAM_DAMAGE]);
    task_push_int(t->ints[GUARDIAN7_INT_BEAM_COOL]);
    task_push_int(45);
    task_push_int(t->ints[GUARDIAN7_INT_STREAM_DAMAGE]);
    Task* arms = slot_spawn(int16_t(t->list + 1), guardian7_arms_create);
    Task* proxy = obj_attach_follower(t);
    t->ptrs[GUARDIAN7_PTR_TAIL] = tail;
    t->ptrs[GUARDIAN7_PTR_ARMS] = arms;
    t->ptrs[GUARDIAN7_PTR_PROXY] = proxy;
    t->ptrs[GUARDIAN7_PTR_MARK] = nullptr;
    t->work[GUARDIAN7_WORK_TAIL_SERIAL] = int32_t(tail->serial);
    t->work[GUARDIAN7_WORK_ARMS_SERIAL] = int32_t(arms->serial);
    t->work[GUARDIAN7_WORK_PROXY_SERIAL] = int32_t(proxy ? proxy->serial : 0);
    spawn_child(t, LIGHT_LIST, guardian7_light_create, sx + CHILD_X, sy + CHILD_Y,
                t->ints[GUARDIAN7_INT_LIGHT_FLAG]);
    spawn_child(t, RING_LIST, guardian7_ring_create, sx + CHILD_X, sy + CHILD_Y, t->ints[GUARDIAN7_INT_WAKE_FLAG]);

    sprite_set_colours(&t->sprite, 255, 255, 255, 255);
    t->work[GUARDIAN7_WORK_IDLE] = IDLE_AT_START;
    t->work[GUARDIAN7_WORK_EYE] = 255;
    t->life = t->ints[GUARDIAN7_INT_LIFE];
    t->state = GUARDIAN7_DORMANT;
    t->orient = 0;
    t->anim_seq = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
}

bool guardian7_update(Task* t)
{
    AnimInstance* m = guardian7_model(t);
    // Without a model the body stays alive but does nothing, as the states below all use the
    // model.
    if (!m)
        return true;
    anim_recompute_step(m);
    obj_refresh_scroll(t);
    float sx, sy;
    room_get_scroll(t->view, &sx, &sy);
    bool keep = true;
    switch (t->state) {
    case GUARDIAN7_DORMANT: dormant(t, m); break;
    case GUARDIAN7_WAKING: waking(t, m); break;
    case GUARDIAN7_LANDING: landing(t, m); break;
    case GUARDIAN7_HOVER: hover(t, m); break;
    case GUARDIAN7_FIRST_HAND:
    case GUARDIAN7_SECOND_HAND: hand_attack(t, m); break;
    case GUARDIAN7_BOTH_ARMS: both_arms(t, m); break;
    case GUARDIAN7_RISING: rising(t, m, sy); break;
    case GUARDIAN7_HIGH: high(t, m, sy); break;
    case GUARDIAN7_RETURN: returning(t, m, sy); break;
    case GUARDIAN7_SCATTER: scatter(t, m); break;
    case GUARDIAN7_TRANSFORM: transform(t, m); break;
    case GUARDIAN7_DEFEAT: keep = defeat(t, m, sx, sy); break;
    default: break;
    }
    const float scale = t->floats[GUARDIAN7_FLOAT_SCALE];
    // Applied after the state has run, so the model shows this update's scale; at exactly 1 there
    // is nothing to apply.
    if (scale != 1.0f)
        anim_scale_rotate(m, scale, 0.0f);
    return keep;
}

int32_t guardian7_choose_attack(Task* t)
{
    const Task* p = player();
    // With no player the answer is the left side, so an attack is still chosen: the second hand in
    // phase 0 and the first hand later.
    const bool right = p && p->x >= PLAYER_SIDE;
    int32_t& step = t->work[GUARDIAN7_WORK_STEP];
    const int32_t s = step;
    // Phase 0 takes the hand on the player's side, later phases the other.
    const int32_t phase0_arm = right ? GUARDIAN7_FIRST_HAND : GUARDIAN7_SECOND_HAND;
    const int32_t later_arm = right ? GUARDIAN7_SECOND_HAND : GUARDIAN7_FIRST_HAND;
    // The step walks a fixed cycle. Phase 0: hand three times, scatter. Phase 1: hand, scatter,
    // rise, hand, scatter. Later phases: rise, both arms, hand, scatter, rise, both arms twice,
    // scatter, hand, scatter. The switch on s uses the step as it was before the increment.
    switch (t->work[GUARDIAN7_WORK_PHASE]) {
    case 0:
        if (s == 3) {
            step = 0;
            return GUARDIAN7_SCATTER;
        }
        step++;
        return phase0_arm;
    case 1:
        if (s == 1) {
            step = 2;
            return GUARDIAN7_SCATTER;
        }
        if (s == 2) {
            step = 3;
            return GUARDIAN7_RISING;
        }
        if (s == 4) {
            step = 0;
            return GUARDIAN7_SCATTER;
        }
        step++;
        return later_arm;
    default:
        if (s == 9) {
            step = 0;
            return GUARDIAN7_SCATTER;
        }
        step++;
        switch (s) {
        case 0:
        case 4: return GUARDIAN7_RISING;
        case 1:
        case 5:
        case 6: return GUARDIAN7_BOTH_ARMS;
        case 3:
        case 7: return GUARDIAN7_SCATTER;
        default: return later_arm;
        }
    }
}

void guardian7_track_gaze(Task* t)
{
    const Task* p = player();
    if (!p) {
        gaze_off(t);
        return;
    }
    // The gaze takes fixed offsets and does not follow smoothly: up by 4 for a player at y 163 or
    // above, and 4 to a side when x is under 136 or from 487 on. A player at x 300 gives 0.
    t->floats[GUARDIAN7_FLOAT_GAZE_Y] = p->y > 163.0f ? 0.0f : -4.0f;
    t->floats[GUARDIAN7_FLOAT_GAZE_X] = p->x < 136.0f ? -4.0f : p->x < 487.0f ? 0.0f : 4.0f;
}

void guardian7_fire_hand_shots(const AnimPartState* hand, Task* t)
{
    const Task* p = player();
    if (!p || !hand)
        return;
    const float hx = t->x + hand->x, hy = t->y + hand->y;
    const int32_t phase = t->work[GUARDIAN7_WORK_PHASE];
    // The first two phases throw one shot whose side comes from the player's position. From phase
    // 2 on the side comes from the aimed angle, and each shot gets a fourth argument, its own
    // angle.
    if (phase < 2) {
        world_spawn_at(hx, hy);
        task_push_ptr(t);
        task_push_int(phase);
        task_push_int(hx <= p->x ? 1 : 0);
        slot_spawn(HAND_SHOT_LIST, guardian7_hand_shot_create);
        if (phase == 0)
            play(SE_HAND_0, 1.0f, -100.0f);
        else
            play(SE_HAND_1, 1.0f, -200.0f);
        return;
    }
    // y grows downward, so a player straight below the hand gives 90 degrees. atan2 returns
    // negative angles for a player above, and the turn added below makes them positive.
    float a = std::atan2((p->base_y + AIM_Y) - hy, (p->base_x + AIM_X) - hx) * 180.0f / GUARDIAN7_PI;
    if (a < 0.0f)
        a += 360.0f;
    const int32_t side = std::cos(a * GUARDIAN7_PI / 180.0f) >= 0.0f ? 1 : 0;
    for (int i = 0; i < HAND_FAN; i++) {
        world_spawn_at(hx, hy);
        task_push_ptr(t);
        task_push_int(2);
        task_push_int(side);
        // The offsets are -50, -25, 0, 25 and 50 degrees, so the middle shot goes at the player.
        // The sum is not brought back into one turn: an aim of 10 sends the first shot at -40.
        task_push_float(a + float(i - 2) * HAND_FAN_STEP);
        slot_spawn(HAND_SHOT_LIST, guardian7_hand_shot_create);
    }
    play(SE_HAND_2, 1.0f, -175.0f);
    play(SE_HAND_2_LOW, 122.0f / 127.0f, -275.0f);
}

bool guardian7_hit(Task* t)
{
    auto& c = t->sprite.corner_colours;
    // Fades the last wound's red by one step a call. It comes before the damage, which sets the
    // red back to 255, so a fresh flash starts at full strength.
    if (c[0][0] != 0)
        for (auto& corner : c)
            corner[0] = uint8_t(corner[0] - TINT_STEP);
    if (t->attack_hit == 1)
        play(SE_ARMOUR, 100.0f / 127.0f, 0.0f);
    // Damage is read from the follower task, not from the body. If that task is gone, the damage
    // counts as 0 and the hit stops there.
    Task* proxy = TaskRef(t->ptrs[GUARDIAN7_PTR_PROXY], t->work[GUARDIAN7_WORK_PROXY_SERIAL]).get();
    const int32_t d = proxy ? proxy->damage : 0;
    if (d <= 0)
        return true;
    obj_refresh_scroll(t);
    const GuardianPartPose core = guardian_part_pose(guardian7_model(t), GUARDIAN7_PART_CORE);
    fx_spawn_hit_spark(proxy, t->x + core.x - 20.0f, t->y + core.y - 30.0f, 39.0f, 60.0f, 1);
    t->life -= d;
    for (auto& corner : c)
        corner[0] = 255;
    const int32_t phase = t->work[GUARDIAN7_WORK_PHASE];
    // Life must fall below the limit, not just reach it, and a hit moves on by one phase at most.
    // A blow that passes both limits in phase 0 leads to phase 1, and the second change needs
    // another hit.
    if ((phase == 0 && t->life < t->ints[GUARDIAN7_INT_PHASE1_BELOW]) ||
        (phase == 1 && t->life < t->ints[GUARDIAN7_INT_PHASE2_BELOW])) {
        begin_transformation(t);
    } else if (phase < 2 || t->life >= 1) {
        play(SE_WOUNDED, 100.0f / 127.0f, 0.0f);
    } else {
        // Reached from phase 2 on, with life below 1. In the first two phases life may go below 1
        // without a defeat, since the condition above takes those hits.
        begin_defeat(t);
    }
    return true;
}

void guardian7_release(Task* t)
{
    // The mask has the bit of the model's pointer slot set and no other, so a further model kept
    // in another slot would need its own bit here.
    guardian_release(t, 1u << GUARDIAN7_PTR_MODEL);
}
