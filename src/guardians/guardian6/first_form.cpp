/*
 * Runs the first form from its greeting to the blend into the transformation, one state handler a
 * frame. The idle state chooses an attack from a running count; the attack plays out, moves the
 * count on and returns to idle, giving bolts, sparks, pillars, bolts, pillars, sparks and round
 * again. The ended form is looked for only in idle, so an attack under way finishes before the
 * collapse. Apart from the casts' own frame timer, progress follows the model's keys: handlers
 * wait for the current tween to finish before they act.
 */
#include "audio/se.h"
#include "effects/fx.h"
#include "guardians/guardian6/guardian6.h"
#include "guardians/guardian6/internal.h"
#include "input/rumble.h"
#include "render/anim.h"
#include "render/fade.h"
#include "world/flags.h"
#include "world/slot.h"

using namespace guardian6;

namespace {

enum : int {
    SE_CAST = 111,
    SE_RISE = 157,
    SE_SPARKS = 52,
    SE_LANDING = 17,
    SE_LANDING_LOW = 159,
    SE_SETTLE = 127,
    GLOW_STEP = 15,
    CAST_STEP_FRAMES = 3,
    CAST_END_FRAMES = 7,
    PILLAR_CAST_FRAMES = 100,
    BOLT_CAST_FRAMES = 90,
    SEQ_IDLE = 0,
    SEQ_GREETING = 1,
    SEQ_SPARKS = 2,
    SEQ_BOLT_CAST = 3,
    SEQ_PILLAR_CAST = 4,
    SEQ_COLLAPSE = 5,
    SEQ_COLLAPSED = 6,
    SEQ_TRANSFORM = 7,
    FLAG_LIMIT = 4096,
};

constexpr float BOLT_GATE_Y = 30.0f, BOLT_TARGET_Y = 460.0f;

// The pillar pairs of the two pillar attacks, by the cast's frame 20, 40, 60, 80.
constexpr float pillar_pairs[2][4][2] = {
    {{60, 580}, {280, 360}, {180, 460}, {100, 540}},
    {{280, 360}, {120, 520}, {200, 440}, {60, 580}},
};

// A gate near the top of the screen and the point its bolt is aimed at near the bottom. Equal
// values give a vertical bolt, while 200 to 160 leans it outwards.
struct BoltPair {
    float gate_x, target_x;
};
constexpr BoltPair first_rain[] = {{80, 80}, {200, 160}, {320, 320}, {440, 480}, {560, 560}};
constexpr BoltPair second_rain[] = {{40, 40}, {145, 180}, {250, 250}, {390, 390}, {495, 460}, {600, 600}};

// An offset from the anchor and a heading in degrees. The entries come in mirrored pairs, where
// heading h becomes 180 - h: 162 pairs with 18, and 248 with 292 after a full turn is added.
struct Spark {
    float dx, dy;
    int32_t heading;
};
// The right half mirrors the left about x 200 of the anchor.
constexpr Spark spark_fan[8] = {
    {125, 105, 248}, {275, 105, 292}, {88, 140, 210},  {312, 140, 330},
    {90, 195, 162},  {310, 195, 18},  {130, 225, 120}, {270, 225, 60},
};

float tempo_of(const Task* t)
{
    return t->floats[GUARDIAN6_FLOAT_TEMPO];
}

// Scales a frame count by the tempo and drops the fraction, so a tempo of 0.75 makes 22 of 30.
int32_t frames_of(float tempo, float frames)
{
    return int32_t(tempo * frames);
}

void greet(Task* t)
{
    const int32_t flag = t->ints[14];
    // A flag number outside 0 to 4095 sets nothing, but the rumble still plays.
    if (flag >= 0 && flag < FLAG_LIMIT)
        flag_op(uint8_t(t->ints[15]), FLAG_OP_SET, uint16_t(flag));
    rumble(t, 15);
}

void greeting(Task* t, AnimInstance* m)
{
    const float tempo = tempo_of(t);
    // The model is still in an earlier sequence here; it plays on to the end of key 1 before the
    // greeting starts.
    if (m->sequence != SEQ_GREETING) {
        if (!anim_tween_step(m))
            return;
        if (m->key == 1) {
            start_sequence(m, SEQ_GREETING, tempo);
            play(SE_RISE, -75.0f);
        } else {
            next_key(m, tempo);
        }
        return;
    }
    if (!anim_tween_step(m))
        return;
    switch (m->key) {
    case 0:
        next_key(m, tempo);
        greet(t);
        break;
    case 1:
        // Key 2 stands for the blend back to idle, so the default case below runs once that blend
        // is done.
        anim_set_key(2, m);
        anim_tween_to_key(m, SEQ_IDLE, 0, frames_of(tempo, 30.0f));
        break;
    default:
        start_sequence(m, SEQ_IDLE, tempo);
        t->work[GUARDIAN6_WORK_TIMER] = 0;
        // The intro counted arrivals in this slot, so it has to be cleared for the attack cycle to
        // begin with its first entry.
        t->work[GUARDIAN6_WORK_COUNT] = 0;
        t->state = GUARDIAN6_IDLE;
        break;
    }
}

void idle(Task* t, AnimInstance* m)
{
    const float tempo = tempo_of(t);
    // Tested before the tween step, so the collapse does not wait for the idle key to finish.
    if (t->work[GUARDIAN6_WORK_FORM] == GUARDIAN6_FORM_ENDED) {
        anim_tween_to_key(m, SEQ_COLLAPSE, 0, 10);
        t->state = GUARDIAN6_COLLAPSE;
        return;
    }
    if (!anim_tween_step(m))
        return;
    if (m->key != 1) {
        next_key(m, tempo);
        return;
    }
    t->work[GUARDIAN6_WORK_TIMER] = 0;
    // Counts 0 and 3 rain bolts, 1 and 5 throw sparks, and 2 and 4 fall to the default and raise
    // pillars.
    switch (t->work[GUARDIAN6_WORK_COUNT]) {
    case 0:
    case 3:
        t->state = GUARDIAN6_BOLT_RAIN;
        t->work[GUARDIAN6_WORK_ATTACK] = 0;
        // The casts keep the idle sequence running and name a second sequence here, from which
        // only the casting part takes its pose. Sparks replace the whole sequence instead.
        t->work[GUARDIAN6_WORK_CAST_SEQ] = SEQ_BOLT_CAST;
        next_key(m, tempo);
        break;
    case 1:
    case 5:
        t->state = GUARDIAN6_SPARKS;
        start_sequence(m, SEQ_SPARKS, tempo);
        break;
    default:
        t->state = GUARDIAN6_PILLARS;
        t->work[GUARDIAN6_WORK_ATTACK] = 1;
        t->work[GUARDIAN6_WORK_CAST_SEQ] = SEQ_PILLAR_CAST;
        next_key(m, tempo);
        break;
    }
}

void cast_spawns(Task* t, int32_t frame)
{
    if (t->state == GUARDIAN6_PILLARS) {
        if (frame % 20 != 0 || frame < 20 || frame > 80)
            return;
        // Frames 20, 40, 60 and 80 give indices 0 to 3. Count 4 uses the second table, so its
        // frame 40 raises pillars at 120 and 520.
        const float* pair = pillar_pairs[t->work[GUARDIAN6_WORK_COUNT] == 4 ? 1 : 0][frame / 20 - 1];
        guardian6_spawn_pillar(t, GUARDIAN6_PILLAR_DELAYED, pair[0]);
        guardian6_spawn_pillar(t, GUARDIAN6_PILLAR_DELAYED, pair[1]);
        return;
    }
    if (frame != 20)
        return;
    if (t->work[GUARDIAN6_WORK_COUNT] == 3) {
        for (const BoltPair& b : second_rain)
            guardian6_spawn_bolt(t, GUARDIAN6_BOLT_GATE, b.gate_x, BOLT_GATE_Y, b.target_x, BOLT_TARGET_Y);
    } else {
        for (const BoltPair& b : first_rain)
            guardian6_spawn_bolt(t, GUARDIAN6_BOLT_GATE, b.gate_x, BOLT_GATE_Y, b.target_x, BOLT_TARGET_Y);
    }
}

// Runs two things at once: the casting part goes through six timed steps while the rest of the
// model keeps idling by its own keys. Steps 0 to 2 last 4 frames each, step 3 holds for 101 with
// pillars or 91 with bolts, and steps 4 and 5 last 8 each.
void cast(Task* t, AnimInstance* m)
{
    int32_t& timer = t->work[GUARDIAN6_WORK_TIMER];
    int32_t& step = t->work[GUARDIAN6_WORK_CAST_STEP];
    int32_t& glow = t->work[GUARDIAN6_WORK_GLOW];
    timer++;
    switch (step) {
    case 0:
    case 1:
    case 2:
        if (timer > CAST_STEP_FRAMES) {
            step++;
            timer = 0;
            guardian6_select_cast_pose(m, t);
            play(SE_CAST, 200.0f);
        }
        break;
    case 3:
        // Full brightness is reached on frame 17 of the hold, just before the first spawns on
        // frame 20.
        if (glow < 255)
            glow = glow + GLOW_STEP > 255 ? 255 : glow + GLOW_STEP;
        cast_spawns(t, timer);
        if (timer > (t->state == GUARDIAN6_PILLARS ? PILLAR_CAST_FRAMES : BOLT_CAST_FRAMES)) {
            step = 4;
            timer = 0;
            guardian6_select_cast_pose(m, t);
        }
        break;
    default:
        if (glow > 0)
            glow = glow < GLOW_STEP ? 0 : glow - GLOW_STEP;
        if (timer <= CAST_END_FRAMES)
            break;
        timer = 0;
        if (step == 4) {
            step = 5;
            guardian6_select_cast_pose(m, t);
            break;
        }
        step = 0;
        // Sixteen frames of fading take 240 off a full glow, and this clears the 15 that remain.
        glow = 0;
        // The step and sequence are reset before the pose is chosen, because the choice reads
        // both; the part goes back to the idle sequence's first pose.
        t->work[GUARDIAN6_WORK_CAST_SEQ] = 0;
        guardian6_select_cast_pose(m, t);
        t->work[GUARDIAN6_WORK_COUNT]++;
        t->state = GUARDIAN6_IDLE;
        break;
    }
    if (anim_tween_step(m)) {
        anim_set_key(uint16_t(m->key + 1), m);
        // After the key changes the cast pose is chosen again and the part attached before the
        // next tween starts, so the arm stays with the cast.
        guardian6_select_cast_pose(m, t);
        anim_attach_part(GUARDIAN6_PART_CAST, m);
        anim_tween_next_key(m, tempo_of(t));
    }
}

void sparks(Task* t, AnimInstance* m)
{
    const float tempo = tempo_of(t);
    if (!anim_tween_step(m))
        return;
    switch (m->key) {
    case 0:
        next_key(m, tempo);
        break;
    case 1:
        next_key(m, tempo);
        // The eight sparks leave together when key 1 ends.
        for (const Spark& s : spark_fan)
            guardian6_spawn_spark(t, s.dx, s.dy, s.heading);
        play(SE_RISE, -125.0f);
        play(SE_SPARKS, -200.0f);
        break;
    default: {
        start_sequence(m, SEQ_IDLE, tempo);
        t->state = GUARDIAN6_IDLE;
        t->work[GUARDIAN6_WORK_TIMER] = 0;
        int32_t& count = t->work[GUARDIAN6_WORK_COUNT];
        // The cycle wraps only here: count 1 goes on to 2, and count 5, the last attack, goes back
        // to 0.
        count = count > 4 ? 0 : count + 1;
        break;
    }
    }
}

void land(Task* t)
{
    // The drop is added to the body's own position, so it stays lower after the landing.
    t->y += 15.0f;
    thud(t);
    se_play(SE_LANDING, SE_PRIORITY);
    play(SE_LANDING_LOW, -102.5f);
}

void collapse(Task* t, AnimInstance* m)
{
    const float tempo = tempo_of(t);
    // The blend begun in idle has to finish before the collapse sequence itself starts.
    if (m->sequence != SEQ_COLLAPSE) {
        if (anim_tween_step(m))
            start_sequence(m, SEQ_COLLAPSE, tempo);
        return;
    }
    if (!anim_tween_step(m))
        return;
    switch (m->key) {
    case 2:
        next_key(m, tempo);
        land(t);
        break;
    case 4:
        anim_set_key(5, m);
        // The blend into the lying pose runs under key 5, whose case then starts that sequence and
        // changes state.
        anim_tween_to_key(m, SEQ_COLLAPSED, 0, frames_of(tempo, 30.0f));
        break;
    case 5:
        start_sequence(m, SEQ_COLLAPSED, tempo);
        play(SE_SETTLE, -250.0f, 120.0f / 127.0f);
        t->state = GUARDIAN6_COLLAPSED;
        break;
    default:
        next_key(m, tempo);
        break;
    }
}

void collapsed(Task* t, AnimInstance* m)
{
    if (!anim_tween_step(m))
        return;
    if (m->key != 1) {
        next_key(m, tempo_of(t));
        return;
    }
    t->state = GUARDIAN6_TRANSFORM;
    // The state is handed over with this blend still running; another handler takes it from there.
    anim_tween_to_key(m, SEQ_TRANSFORM, 0, 10);
}

}  // namespace

void guardian6_first_form(Task* t)
{
    AnimInstance* m = model(t, GUARDIAN6_PTR_FIRST);
    // Without the first form's model nothing runs and the state stays as it is.
    if (!m)
        return;
    switch (t->state) {
    case GUARDIAN6_GREETING:
        greeting(t, m);
        break;
    case GUARDIAN6_IDLE:
        idle(t, m);
        break;
    case GUARDIAN6_PILLARS:
    case GUARDIAN6_BOLT_RAIN:
        cast(t, m);
        break;
    case GUARDIAN6_SPARKS:
        sparks(t, m);
        break;
    case GUARDIAN6_COLLAPSE:
        collapse(t, m);
        break;
    default:
        collapsed(t, m);
        break;
    }
}
