/*
 * Drives the guardian's change into its second form and the fight that follows. The transform
 * spins a part of the first model up to speed, swaps the forms behind a colour and alpha fade, and
 * hands over in the hold state. From then on the form loops: it fades out, a separate circle task
 * glides to a new place, the body reappears there, and an attack is chosen and played, then faded
 * out. The model's keys time the attacks, the circle is looked up afresh by pointer and serial,
 * and one work timer serves several states in turn, so it is reset when they change.
 */
#include <cmath>
#include <initializer_list>

#include "audio/se.h"
#include "core/maths.h"
#include "core/task_ref.h"
#include "guardians/guardian6/guardian6.h"
#include "guardians/guardian6/internal.h"
#include "render/anim.h"
#include "render/sprite.h"
#include "world/slot.h"

using namespace guardian6;

namespace {

enum : int {
    SE_CAST = 111,
    SE_RISE = 157,
    SE_RAIN = 126,
    SE_VOLLEY = 48,
    SE_VOLLEY_LOW = 113,
    SEQ_TRANSFORM = 7,
    KEY_SPIN = 6,
    WHIRR = 800,
    WHIRR_FALL = 50,
    HOLD_FRAMES = 80,
    FADE = 5,
    FADE_IN = 15,
    GLOW_STEP = 5,
    GLOW_FADE = 15,
    ORBS = 4,
    RAIN_LEVEL = 2,
    RAIN_COUNT = 3,
};

constexpr float SPIN_TOP = 20.0f, SPIN_EASE = 0.025f, SPIN_START = 5.0f;
constexpr float SCALE_STEP = 0.00135f, SCALE_LEAST = 0.9f;
constexpr float BODY_X = 40.0f, BODY_Y = 70.0f;      // the second form's place beside the first
constexpr float ABOVE_X = 160.0f, ABOVE_Y = 120.0f;  // the body over its circle

struct Pattern {
    uint16_t sequence;
    float x, y;
    int32_t side;
};
// The index is the place: 0 and 1 are the centre, 2 to 4 the left, 5 to 7 the right. The last
// field picks between the paired sequences in choose_attack. Positions are relative to the view.
constexpr Pattern patterns[8] = {
    {1, 320, 130, 0}, {2, 320, 190, 1}, {9, 200, 140, 0},  {9, 260, 190, 0},
    {9, 160, 240, 0}, {10, 440, 140, 1}, {10, 380, 190, 1}, {10, 480, 240, 1},
};

bool in(int v, std::initializer_list<int> set)
{
    for (int s : set)
        if (s == v)
            return true;
    return false;
}

// The next place: after the centre any side with equal chance; after a side the
// other side (40 %) or the centre.
int32_t next_pattern(int32_t previous)
{
    // After a side the same side never follows. Four draws in ten go to the other side, three in
    // nine for each of its places; the other six are split evenly between the two centre places.
    // So each centre place has a 30 % chance and each place opposite about 13 %.
    if (previous == 2 || previous == 3 || previous == 4 || previous == 5 || previous == 6 || previous == 7) {
        const bool left = previous <= 4;
        if (in(rng_below(10), {0, 4, 5, 7})) {
            const int r = rng_below(9);
            if (left)
                return in(r, {1, 2, 5}) ? 6 : in(r, {3, 4, 7}) ? 5 : 7;
            return in(r, {0, 3, 8}) ? 3 : in(r, {1, 2, 5}) ? 2 : 4;
        }
        const int r = rng_below(10);
        if (left)
            return in(r, {0, 2, 3, 7, 9}) ? 0 : 1;
        return in(r, {1, 2, 4, 5, 9}) ? 0 : 1;
    }
    // Any other previous value counts as the centre. Each side place has two of the twelve draws;
    // 8 and 10 fall through to 7.
    const int r = rng_below(12);
    if (in(r, {0, 4}))
        return 4;
    if (in(r, {1, 6}))
        return 3;
    if (in(r, {2, 7}))
        return 2;
    if (in(r, {3, 11}))
        return 5;
    if (in(r, {5, 9}))
        return 6;
    return 7;
}

float tempo_of(const Task* t)
{
    return t->floats[GUARDIAN6_FLOAT_TEMPO];
}

Task* circle_of(const Task* t)
{
    return TaskRef(t->ptrs[GUARDIAN6_PTR_CIRCLE], t->work[GUARDIAN6_WORK_CIRCLE_SERIAL]).get();
}

// The circle's spin target of that size, keeping the sign it has.
void circle_spin(Task* c, float size)
{
    // A target of -10 with size 2 becomes -2, so the circle slows down without reversing.
    if (c)
        c->floats[GUARDIAN6_CIRCLE_FLOAT_TARGET] = std::copysign(size, c->floats[GUARDIAN6_CIRCLE_FLOAT_TARGET]);
}

void add_rgb(Task* t, int step)
{
    // The first corner's red stands for the whole colour, as set_rgb writes one value to all
    // corners and channels.
    const int v = int(t->sprite.corner_colours[0][0]) + step;
    set_rgb(t, uint8_t(v < 0 ? 0 : v > 255 ? 255 : v));
}

void raise_glow(Task* t)
{
    int32_t& glow = t->work[GUARDIAN6_WORK_GLOW];
    if (glow < 255)
        glow = glow + GLOW_STEP > 255 ? 255 : glow + GLOW_STEP;
}

// The spin of part 18 speeds toward 20 degrees a frame; each half turn whirrs
// higher the faster it goes.
void spin(Task* t, AnimInstance* a1)
{
    AnimPartState* part = a1->parts_by_id[GUARDIAN6_PART_SPIN];
    if (!part)
        return;
    part->start_angle = part->angle;
    anim_recompute_step(a1);
    // The gap to the top speed closes by 2.5 % a frame: a step of 5 becomes 5.375. It comes ever
    // closer without reaching 20, so guardian6_transform sets the final value itself.
    part->step_angle += (SPIN_TOP - part->step_angle) * SPIN_EASE;
    part->angle += part->step_angle;
    if (part->angle > 360.0f) {
        play(SE_RISE, 175.0f);
        part->angle -= 360.0f;
    }
    float& turned = t->floats[GUARDIAN6_FLOAT_SPIN];
    turned += part->step_angle;
    // While the spin lasts, the timer slot holds the pitch of the next whirr. It starts at 800 and
    // loses 50 in each frame without one. At 20 degrees a frame nine such frames leave 350, played
    // as 87.5; at 5 degrees 36 frames leave -1000, played as -250.
    int32_t& pitch = t->work[GUARDIAN6_WORK_TIMER];
    if (turned > 180.0f) {
        turned = 0.0f;
        // The volume depends little on the alpha: 127 of 127 when opaque, 117 of 127 when
        // invisible.
        int v = int(float(alpha_of(t)) * 10.0f / 255.0f + 117.0f);
        v = v < 0 ? 0 : v > 127 ? 127 : v;
        play(SE_RISE, float(int16_t(pitch)) * 0.25f, float(v) / 127.0f);
        pitch = WHIRR;
    } else {
        pitch -= WHIRR_FALL;
    }
}

void to_fade_out(Task* t)
{
    t->state = GUARDIAN6_SECOND_FADE_OUT;
    play(SE_CAST, -75.0f);
}

// The end of an attack: the glow and the body fade; faded, back to the choice.
void exit_steps(Task* t)
{
    int32_t& glow = t->work[GUARDIAN6_WORK_GLOW];
    if (glow > 0)
        glow = glow < GLOW_FADE ? 0 : glow - GLOW_FADE;
    // At 5 a frame an opaque body needs 51 frames, and until it is gone the attack stays active.
    if (alpha_of(t) != 0 && fade_alpha(t, -FADE) != 0)
        return;
    t->work[GUARDIAN6_WORK_GLOW] = 0;
    t->work[GUARDIAN6_WORK_ATTACKING] = 0;
    // The state must be tested before to_fade_out, which overwrites it.
    if (t->state == GUARDIAN6_ORBS) {
        t->work[GUARDIAN6_WORK_TIMER] = 0;
        t->work[GUARDIAN6_WORK_ORBS] = 0;
    }
    to_fade_out(t);
}

void forced_exit(Task* t)
{
    // With the alpha at 0, exit_steps does not wait for the fade and ends the attack in this call.
    set_alpha(t, 0);
    exit_steps(t);
}

// A key of an attack's end: the exit steps, and the body on to its next key, or
// at the last key the forced exit once its tween ends.
void ending_key(Task* t, AnimInstance* body, float tempo, uint16_t last)
{
    exit_steps(t);
    if (body->key != last)
        advance(body, tempo);
    else if (anim_tween_step(body))
        forced_exit(t);
}

void pillar_rain(Task* t, AnimInstance* body, float tempo)
{
    // Key 1, handled by the default case, builds up the glow and sounds the rain as key 2 is
    // reached; the rain itself starts when the tween of key 2 ends. Keys 3 and 4 fade the body
    // out.
    switch (body->key) {
    case 0:
        if (anim_tween_step(body)) {
            next_key(body, tempo);
            play(SE_CAST, 200.0f);
        }
        break;
    case 2:
        raise_glow(t);
        if (anim_tween_step(body)) {
            next_key(body, tempo);
            // The order is the one the rain reads: its own level, the number of pillars, then the
            // level and damage passed on to each pillar.
            for (int32_t v : {int32_t(RAIN_LEVEL), int32_t(RAIN_COUNT), t->ints[5], t->ints[6]})
                task_push_int(v);
            spawn_child(t, t->list, t->x, t->y, guardian6_pillar_rain_create);
        }
        break;
    case 3:
    case 4:
        ending_key(t, body, tempo, 4);
        break;
    default:
        raise_glow(t);
        if (anim_tween_step(body)) {
            next_key(body, tempo);
            if (body->key == 2) {
                se_play(SE_RISE, SE_PRIORITY);
                play(SE_RAIN, 25.0f, 120.0f / 127.0f);
            }
        }
        break;
    }
}

void orbs(Task* t, AnimInstance* body, float tempo)
{
    switch (body->key) {
    case 3:
    case 4:
        ending_key(t, body, tempo, 4);
        break;
    default:
        advance(body, tempo);
        break;
    }
    int32_t& fired = t->work[GUARDIAN6_WORK_ORBS];
    // Tested after the switch, so a key reached in this frame already counts. The timer starts at
    // 0 and 0 % gap is 0, so the first orb leaves at once; with a gap of 10 the four go at counts
    // 0, 10, 20 and 30.
    if ((body->key == 2 || body->key == 3) && fired < ORBS) {
        // The gap divides: never below one frame.
        const int32_t gap = t->work[GUARDIAN6_WORK_ORB_GAP] < 1 ? 1 : t->work[GUARDIAN6_WORK_ORB_GAP];
        int32_t& timer = t->work[GUARDIAN6_WORK_TIMER];
        if (timer % gap == 0) {
            guardian6_spawn_orb(t);
            fired++;
        }
        timer++;
    }
}

void volleys(Task* t, AnimInstance* body, float tempo)
{
    Task* c = circle_of(t);
    switch (body->key) {
    case 0:
    case 1:
        advance(body, tempo);
        break;
    case 3:
        if (anim_tween_step(body)) {
            next_key(body, tempo);
            if (c) {
                // The circle does the firing. Its counters are cleared along with the change of
                // state, so it starts the volleys from the beginning.
                c->work[GUARDIAN6_CIRCLE_WORK_VOLLEY_TIMER] = 0;
                c->work[GUARDIAN6_CIRCLE_WORK_VOLLEYS] = 0;
                c->state = GUARDIAN6_CIRCLE_FIRING;
            }
            circle_spin(c, 10.0f);
            play(SE_VOLLEY, -150.0f);
            play(SE_VOLLEY_LOW, -325.0f);
        }
        break;
    case 4:
        raise_glow(t);
        // The body holds until the circle's volleys are over.
        if ((!c || c->state == GUARDIAN6_CIRCLE_FOLLOWING) && anim_tween_step(body)) {
            next_key(body, tempo);
            circle_spin(c, 2.0f);
        }
        break;
    case 5:
    case 6:
    case 7:
        ending_key(t, body, tempo, 7);
        break;
    default:
        raise_glow(t);
        advance(body, tempo);
        break;
    }
}

void choose_attack(Task* t, AnimInstance* body, AnimInstance* wing, float tempo)
{
    struct Attack {
        int32_t state, kind;
        uint16_t wing[2], body[2];
    };
    // In each pair of sequences the first entry is for side 0 and the second for side 1.
    static const Attack volley = {GUARDIAN6_VOLLEYS, 2, {0, 1}, {7, 8}};
    static const Attack centre_rain = {GUARDIAN6_PILLAR_RAIN, 3, {0, 1}, {5, 6}};
    static const Attack centre_orbs = {GUARDIAN6_ORBS, 0, {0, 1}, {3, 4}};
    static const Attack side_rain = {GUARDIAN6_PILLAR_RAIN, 3, {2, 3}, {11, 12}};
    static const Attack side_orbs = {GUARDIAN6_ORBS, 0, {2, 3}, {13, 14}};
    const Attack* a;
    if (t->state == GUARDIAN6_CHOOSE_CENTRE) {
        const int r = rng_below(11);
        // In the centre, five draws in eleven give the volleys, two the rain and four the orbs. At
        // the sides rain and orbs are equally likely, and there are no volleys.
        a = in(r, {1, 2, 7, 8, 10}) ? &volley : in(r, {4, 6}) ? &centre_rain : &centre_orbs;
    } else {
        a = in(rng_below(10), {0, 1, 3, 5, 8}) ? &side_rain : &side_orbs;
    }
    // This slot was filled from the pattern when the place was chosen, so place 1, in the centre
    // but with side 1, plays volleys with body sequence 8 and wing sequence 1.
    const int side = t->work[GUARDIAN6_WORK_COUNT] == 1 ? 1 : 0;
    t->work[GUARDIAN6_WORK_ATTACKING] = 1;
    t->state = a->state;
    t->work[GUARDIAN6_WORK_ATTACK] = a->kind;
    t->work[GUARDIAN6_WORK_GLOW] = 0;
    if (a->state == GUARDIAN6_ORBS) {
        t->work[GUARDIAN6_WORK_TIMER] = 0;
        t->work[GUARDIAN6_WORK_ORBS] = 0;
    }
    start_sequence(wing, a->wing[side], tempo);
    start_sequence(body, a->body[side], tempo);
}

// Needs a body: the last call uses it without a test, and guardian6_second_form has already
// returned when there is none.
void fade_out_and_choose(Task* t, AnimInstance* body, float tempo)
{
    Task* c = circle_of(t);
    if (c) {
        float& speed = c->floats[GUARDIAN6_CIRCLE_FLOAT_SPEED];
        const float target = c->floats[GUARDIAN6_CIRCLE_FLOAT_TARGET];
        // Close to its target the speed is set to it exactly, which ends the endless approach.
        if (std::fabs(speed - target) < 0.1f)
            speed = target;
    }
    advance(body, tempo);
    // The new place is chosen in the frame after the alpha has reached 0, so the body is never
    // seen to move.
    if (alpha_of(t) != 0) {
        fade_alpha(t, -FADE);
        return;
    }
    t->state = GUARDIAN6_GLIDE;
    t->work[GUARDIAN6_WORK_BROKEN] = 0;
    int32_t& pattern = t->work[GUARDIAN6_WORK_PATTERN];
    pattern = next_pattern(pattern);
    const Pattern& p = patterns[pattern];
    const Base b = screen_base(t);
    if (body)
        anim_set_sequence(body->set && body->set->sequence_count > p.sequence ? p.sequence : 0, body, 0);
    // The place becomes a room position here, with the scroll of this moment; later scrolling does
    // not move the target.
    t->floats[GUARDIAN6_FLOAT_TARGET_X] = b.x + p.x;
    t->floats[GUARDIAN6_FLOAT_TARGET_Y] = b.y + p.y;
    t->work[GUARDIAN6_WORK_COUNT] = p.side;
    // The circle spins according to its direction of travel: positive toward the right or straight
    // up and down, negative toward the left.
    if (c)
        c->floats[GUARDIAN6_CIRCLE_FLOAT_TARGET] = c->x <= t->floats[GUARDIAN6_FLOAT_TARGET_X] ? 10.0f : -10.0f;
    anim_tween_next_key(body, tempo);
}

void glide(Task* t)
{
    const float tx = t->floats[GUARDIAN6_FLOAT_TARGET_X], ty = t->floats[GUARDIAN6_FLOAT_TARGET_Y];
    // A circle that has gone counts as arrived: the form shows itself at the
    // place it was to lead to.
    if (Task* c = circle_of(t)) {
        const float ease = t->floats[GUARDIAN6_FLOAT_EASE];
        c->x += (tx - c->x) * ease;
        c->y += (ty - c->y) * ease;
        const float dx = tx - c->x, dy = ty - c->y;
        // The easing covers a fraction of what is left and would go on for long, so within about
        // 1.4 pixels the circle is put on the target.
        if (dx * dx + dy * dy >= 2.0f)
            return;
        c->x = tx;
        c->y = ty;
        circle_spin(c, 2.0f);
    }
    t->state = GUARDIAN6_SECOND_FADE_IN;
    // The body moves only now, while invisible. For place 0 the circle stops at 320, 130 in the
    // view and the body's origin lands at 160, 10.
    t->x = tx - ABOVE_X;
    t->y = ty - ABOVE_Y;
    play(SE_CAST, -75.0f);
}

}  // namespace

bool guardian6_transform(Task* t)
{
    AnimInstance* a1 = model(t, GUARDIAN6_PTR_FIRST);
    if (!a1)
        return true;
    // The change waits for the running tween to end, so the first form is not cut off in the
    // middle of a movement.
    if (a1->sequence != SEQ_TRANSFORM) {
        if (anim_tween_step(a1))
            start_sequence(a1, SEQ_TRANSFORM, tempo_of(t));
        return true;
    }
    if (a1->key != KEY_SPIN) {
        if (!anim_tween_step(a1))
            return true;
        if (a1->key != 4) {
            next_key(a1, tempo_of(t));
            return true;
        }
        // The spin starts: key 5 is passed over, the first form's speed-up undone.
        t->floats[GUARDIAN6_FLOAT_TEMPO] = base_tempo(t);
        anim_set_key(KEY_SPIN, a1);
        anim_tween_next_key(a1, tempo_of(t));
        if (AnimPartState* part = a1->parts_by_id[GUARDIAN6_PART_SPIN])
            part->step_angle = SPIN_START;
        t->work[GUARDIAN6_WORK_TIMER] = WHIRR;
        play(SE_RISE, 50.0f);
        return true;
    }
    spin(t, a1);
    // The shrinking begins with the brightening below, since the colour is still 0 while the spin
    // gathers speed.
    if (t->sprite.corner_colours[0][0] != 0) {
        float& scale = t->floats[GUARDIAN6_FLOAT_SCALE];
        if (scale > SCALE_LEAST)
            scale -= SCALE_STEP;
        anim_scale_rotate(a1, scale, 0.0f);
    }
    AnimPartState* part = a1->parts_by_id[GUARDIAN6_PART_SPIN];
    // The steps below wait until the spin is within half a degree of its top speed.
    if (!part || SPIN_TOP - part->step_angle >= 0.5f)
        return true;
    part->step_angle = SPIN_TOP;
    Task* c = circle_of(t);
    if (c && c->state < GUARDIAN6_CIRCLE_REAPPEARING) {
        c->state = GUARDIAN6_CIRCLE_REAPPEARING;
        c->x = t->x + part->x;
        c->y = t->y + part->y;
    }
    // Read once, before the fades change it. In steps of 5 the colour rises from 0 to 255 in 51
    // frames, then the alpha falls to 0, then the colour falls back. Each stage returns early, so
    // they run one after another, and the tests for 0 and 255 play their sounds once, at the start
    // of a stage.
    const uint8_t red = t->sprite.corner_colours[0][0];
    if (alpha_of(t) != 0 && red != 255) {
        if (red == 0)
            play(SE_CAST, 200.0f);
        add_rgb(t, FADE);
        return true;
    }
    advance(model(t, GUARDIAN6_PTR_BODY), tempo_of(t));
    if (alpha_of(t) != 0) {
        fade_alpha(t, -FADE);
        return true;
    }
    if (c) {
        c->state = GUARDIAN6_CIRCLE_FOLLOWING;
        c->floats[GUARDIAN6_CIRCLE_FLOAT_TARGET] = 2.0f;
    }
    if (red != 0) {
        if (red == 255)
            play(SE_CAST, -350.0f);
        add_rgb(t, -FADE);
        return true;
    }
    // The old form has faded out, so the sprite can be made opaque again for the new one. The
    // timer still holds a whirr pitch and must be cleared before the hold counts with it.
    sprite_set_colours(&t->sprite, 0, 0, 0, 255);
    t->state = GUARDIAN6_HOLD;
    t->work[GUARDIAN6_WORK_TIMER] = 0;
    t->work[GUARDIAN6_WORK_FORM] = GUARDIAN6_FORM_SECOND;
    t->x += BODY_X;
    t->y += BODY_Y;
    return true;
}

bool guardian6_second_form(Task* t)
{
    AnimInstance* body = model(t, GUARDIAN6_PTR_BODY);
    AnimInstance* wing = model(t, GUARDIAN6_PTR_WING);
    const float tempo = tempo_of(t);
    // Handled before the test for a body, so the defeat runs even without one. The hold is
    // excepted by name and goes on to the switch.
    if (t->state >= GUARDIAN6_DEFEAT && t->state != GUARDIAN6_HOLD)
        return guardian6_defeat(t);
    if (!body)
        return true;
    switch (t->state) {
    case GUARDIAN6_HOLD:
        advance(body, tempo);
        if (++t->work[GUARDIAN6_WORK_TIMER] > HOLD_FRAMES) {
            t->work[GUARDIAN6_WORK_TIMER] = 0;
            to_fade_out(t);
        }
        return true;
    case GUARDIAN6_SECOND_FADE_OUT:
        fade_out_and_choose(t, body, tempo);
        return true;
    case GUARDIAN6_GLIDE:
        glide(t);
        return true;
    case GUARDIAN6_SECOND_FADE_IN:
        advance(body, tempo);
        if (fade_alpha(t, FADE_IN) == 255)
            t->state = body->sequence < 5 ? GUARDIAN6_CHOOSE_CENTRE : GUARDIAN6_CHOOSE_SIDE;
        return true;
    case GUARDIAN6_CHOOSE_CENTRE:
    case GUARDIAN6_CHOOSE_SIDE:
        // A break is acted on while the form is choosing, not during an attack. It replaces the
        // attack with a fade that leads to the next place.
        if (t->work[GUARDIAN6_WORK_BROKEN] == 1) {
            t->state = GUARDIAN6_BROKEN_OFF;
            advance(body, tempo);
        } else if (anim_tween_step(body)) {
            // The keys before 2 are the opening movement; the attack is drawn when the tween of
            // key 2 ends.
            if (body->key == 2)
                choose_attack(t, body, wing, tempo);
            else
                next_key(body, tempo);
        }
        return true;
    case GUARDIAN6_BROKEN_OFF: {
        int32_t& glow = t->work[GUARDIAN6_WORK_GLOW];
        if (glow > 0)
            glow = glow < GLOW_STEP ? 0 : glow - GLOW_STEP;
        if (alpha_of(t) == 0 || fade_alpha(t, -FADE) == 0) {
            t->work[GUARDIAN6_WORK_BROKEN] = 0;
            t->work[GUARDIAN6_WORK_GLOW] = 0;
            t->work[GUARDIAN6_WORK_ATTACKING] = 0;
            to_fade_out(t);
        }
        advance(body, tempo);
        return true;
    }
    case GUARDIAN6_PILLAR_RAIN:
        // The attacks leave the switch with break, and the other states return, which is why the
        // wing below moves during attacks alone.
        pillar_rain(t, body, tempo);
        break;
    case GUARDIAN6_ORBS:
        orbs(t, body, tempo);
        break;
    case GUARDIAN6_VOLLEYS:
        volleys(t, body, tempo);
        break;
    default:
        return true;
    }
    // The wing follows every attack; each time round it rustles.
    if (wing && anim_tween_step(wing)) {
        // Tested before the key changes, so the sound comes as the wing leaves key 0, once for
        // each pass through its sequence.
        if (wing->key == 0)
            play(SE_RISE, 75.0f, 125.0f / 127.0f);
        next_key(wing, tempo);
    }
    return true;
}
