// The last form's attack stance, from its second life on: it calls its first
// life orb, then hovers and attacks. Three groups of attacks have a level each
// that the spent lives raise; the level picks the attack within its group. Each
// attack dashes to its place, winds up, fires during the hold of its swing's
// key 1 and glides back to idle.
#include <cmath>

#include "core/maths.h"
#include "core/task.h"
#include "effects/particle_orb.h"
#include "effects/shots.h"
#include "guardians/guardian1/shot.h"
#include "guardians/guardian5/guardian5.h"
#include "guardians/guardian7/guardian7.h"
#include "guardians/guardian8/attacks.h"
#include "guardians/guardian8/guardian8.h"
#include "guardians/guardian8/guardian8_internal.h"
#include "guardians/guardian8/last_form.h"
#include "render/anim.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/slot.h"
#include "world/spawn_at.h"

namespace {

// Runs a hovering form's fight: it enters, idles for a set wait, picks an attack by group and
// level, and returns to idle. Two machines work side by side in an attack. A pose driver
// (volley_poses or poses) compares the body's sequence with the wanted one in anim_seq, and the
// attack's own function moves the form and fires. They meet in the shared step and timer words, so
// the driver must run first in a frame for the attack to act on the step it sets. Targets are
// given in screen coordinates and stored in room coordinates. A handler asks for tail steering by
// raising a flag that is cleared at the start of each update.
enum : int32_t {
    // States.
    ENTER = 0,
    IDLE = 1,
    ORB_VOLLEY = 3,
    HAND_SHOTS = 4,
    GROUND_SHOTS = 5,
    PARTICLE_ORB = 6,
    FAST_SWEEP = 7,
    LEAD_SHOTS = 8,
    STRIKES = 9,
    SCATTER = 10,
    // Frame words and sequences.
    FW_DASH = 1,
    FW_LEFT = 2,
    FW_RIGHT = 3,
    SEQ_IDLE = 1,
    TAIL_REST = 0,
    TAIL_SHIFT = 5,
    // Controller values read.
    INT_LATER_LIFE = 14,
    INT_ORB_DAMAGE = 15,
    INT_HAND_DAMAGE = 16,
    INT_GROUND_DAMAGE = 17,
    INT_PARTICLE_DAMAGE = 18,
    INT_FAST_DAMAGE = 19,
    INT_LEAD_DAMAGE = 20,
    INT_STRIKE_DAMAGE = 21,
    INT_SCATTER_DAMAGE = 22,
    SE_DASH = 156,
    SE_DASH_LOW = 98,
    SE_SWING = 156,
    SHOT_LEVEL = 2,
    SCATTER_LEVEL = 4,
    FIRING_LIST = 10,
    SHOT_LIST = 15,
    FAST_FRAMES = 79,
    LEAD_FRAMES = 60,
};

constexpr float PI = 3.14159265358979f;
constexpr float DASH = 0.0325f, SLOW = 0.0265f, WIND = 0.0285f, RETURN = 0.0365f;
// Squared distances: 2500 is 50 units from the target, 4800 about 69. The easing never quite
// lands, so a dash counts as done inside this radius.
constexpr float CLOSE = 2500.0f, CLOSE_WIDE = 4800.0f;
constexpr float HOVER_BOUND = 270.0f, FIRST_BOUND = 160.0f, MIDDLE = 320.0f, PLAYER_HALF = 20.0f;
constexpr float BEND = 0.025f;

AnimInstance* body(const Task* t)
{
    return guardian8_form_body(t);
}

AnimInstance* tail(const Task* t)
{
    return guardian8_form_tail(t);
}

// A missing model reads as sequence 0, and key_of likewise gives key 0, so the pose code can
// compare without testing for null.
uint16_t sequence_of(const AnimInstance* m)
{
    return m ? m->sequence : 0;
}

uint16_t key_of(const AnimInstance* m)
{
    return m ? m->key : 0;
}

int32_t& step_of(Task* t)
{
    return t->work[GUARDIAN8_LAST_WORK_STEP];
}

// Counts the idle wait, then the frames of an attack's hold. The particle orb also watches this
// word, so it must stay 0 until that orb is fired.
int32_t& timer_of(Task* t)
{
    return t->work[GUARDIAN8_LAST_WORK_FRAMES];
}

int32_t lives(const Task* t)
{
    return t->work[GUARDIAN8_LAST_WORK_LIVES];
}

// A request for this frame alone: the update clears it first and acts on it after the state's
// handler.
void steer(Task* t)
{
    t->work[GUARDIAN8_LAST_WORK_STEER] = 1;
}

void dash_sound()
{
    guardian8_last_form_dash_sound();
}

void swing_sound()
{
    guardian8_last_form_swing_sound();
}

// Room position less the scroll. The fixed places in this stance (the middle at 320, for one) are
// screen positions and must be compared with this, not with t->x.
float screen_x(const Task* t)
{
    return t->x - t->draw_x;
}

float screen_y(const Task* t)
{
    return t->y - t->draw_y;
}

// What the attacks read of the player: its box's screen and room corners. A
// player that has gone stands in at the form itself, so nothing aims off.
struct PlayerAt {
    float sx, sy, rx, ry;
};

PlayerAt player_at(const Task* t)
{
    if (player_ref_valid && player_ref)
        return {player_ref->x, player_ref->y, player_ref->base_x, player_ref->base_y};
    return {screen_x(t) - PLAYER_HALF, screen_y(t), t->x - PLAYER_HALF, t->y};
}

float px_of(const Task* t)
{
    return player_at(t).sx + PLAYER_HALF;
}

// The scroll is added once, here. If the view moves later, the target stays at its place in the
// room.
void set_target(Task* t, float sx, float sy)
{
    t->floats[GUARDIAN8_LAST_FLOAT_TX] = t->draw_x + sx;
    t->floats[GUARDIAN8_LAST_FLOAT_TY] = t->draw_y + sy;
}

// Covers a fixed share of the remaining gap per call, so the form starts fast and slows: at DASH a
// gap of 100 becomes 96.75, then about 93.6.
void approach(Task* t, float rate)
{
    t->x += (t->floats[GUARDIAN8_LAST_FLOAT_TX] - t->x) * rate;
    t->y += (t->floats[GUARDIAN8_LAST_FLOAT_TY] - t->y) * rate;
}

float distance_squared(const Task* t)
{
    const float dx = t->floats[GUARDIAN8_LAST_FLOAT_TX] - t->x, dy = t->floats[GUARDIAN8_LAST_FLOAT_TY] - t->y;
    return dx * dx + dy * dy;
}

// Moves first, then tests, so the answer is for the new position.
bool approach_close(Task* t, float rate, float close = CLOSE)
{
    approach(t, rate);
    return distance_squared(t) < close;
}

// Frame word 2 (facing left) unless the target lies right of the form.
void face_target(Task* t)
{
    t->anim_seq = t->floats[GUARDIAN8_LAST_FLOAT_TX] > t->x ? FW_RIGHT : FW_LEFT;
}

// Turns hovering back on with no speed left over from before, and clears the timer so that the
// idle wait starts from nothing.
void return_to_idle(Task* t)
{
    t->floats[GUARDIAN8_LAST_FLOAT_HOVER_LOW] = HOVER_BOUND;
    t->floats[GUARDIAN8_LAST_FLOAT_VY] = 0.0f;
    t->work[GUARDIAN8_LAST_WORK_HOVER] = 1;
    t->state = IDLE;
    timer_of(t) = 0;
}

// The body's move goes on; at its end, the next key.
void advance(AnimInstance* m)
{
    if (anim_tween_step(m))
        guardian8_form_next_key(m);
}

// The body's tween is the clock; the tail's result is dropped and both are sent to the key after
// the body's.
void advance_both(Task* t)
{
    anim_tween_step(tail(t));
    if (anim_tween_step(body(t)))
        guardian8_form_both_to_key(t, uint16_t(key_of(body(t)) + 1));
}

void tween(AnimInstance* m, uint16_t sequence, uint16_t key, int32_t frames)
{
    if (m)
        anim_tween_to_key(m, sequence, key, frames);
}

// Faces the way asked: a body not yet standing that way first settles over 5
// frames into key 0 of the way it stands (the pose driver then turns it).
// `always`: the frame word is set even when it already stands that way.
void face(Task* t, int32_t word, bool always = true)
{
    // Meant for words 2 and 3. When the body is in the other way's sequence this blends to its key
    // 0, the common point from which the driver can switch sides.
    const uint16_t other = word == FW_LEFT ? FW_RIGHT : FW_LEFT;
    if (sequence_of(body(t)) == word) {
        if (always)
            t->anim_seq = uint16_t(word);
        return;
    }
    t->anim_seq = uint16_t(word);
    tween(body(t), other, 0, 5);
}

// A body held in its swing's key 1, before the hold has run out.
bool holding(const Task* t)
{
    // The tween must have been stepped this frame before asking, since stepping is what ends the
    // hold and changes the key.
    const AnimInstance* b = body(t);
    return b && b->key == 1 && b->counter <= b->hold;
}

// Body and tail to the swing of `word` (the tail's sequence 5 lower) over 20
// and 21 frames; the tail takes its first step at once.
void wind_up(Task* t, int32_t word)
{
    // anim_seq changes now while the body's sequence is still 2 or 3. That mismatch tells the
    // driver a wind-up is running. For word 8 the tail goes to sequence 3, and its extra frame is
    // used up by the step taken here, so both end together.
    t->anim_seq = uint16_t(word);
    tween(body(t), uint16_t(word), 0, 20);
    tween(tail(t), uint16_t(word - TAIL_SHIFT), 0, 21);
    anim_tween_step(tail(t));
}

// Body at sequence 1 and tail at sequence 0, key 0, both moving on.
void to_rest(Task* t)
{
    // FW_DASH also equals the idle sequence, so a driver that finds this word just keeps the idle
    // keys running.
    t->anim_seq = FW_DASH;
    guardian8_form_start(body(t), SEQ_IDLE);
    guardian8_form_start(tail(t), TAIL_REST);
}

// Called when the wind-up's blend ends: the sequences now really become the swing's. The timer is
// zeroed here, so firing frames are counted from the start of the swing.
void swing_poses(Task* t)
{
    guardian8_form_start(body(t), t->anim_seq);
    guardian8_form_start(tail(t), uint16_t(t->anim_seq - TAIL_SHIFT));
    timer_of(t) = 0;
}

// ---------------------------------------------------------------- the shots

void spawn_growing_orb(Task* t, const Task* c, bool left)
{
    // Angles run clockwise on the screen because y grows downward: 160 degrees points left and
    // slightly down. The orb appears about 4.7 to the side and 1.7 below a point 80 above the
    // form.
    const float a = (left ? 160.0f : 20.0f) / 180.0f * PI;
    world_spawn_at(t->x + 5.0f * std::cos(a), t->y - 80.0f + 5.0f * std::sin(a));
    task_push_int(left ? 0 : 1);
    task_push_int(SHOT_LEVEL);
    task_push_int(c->ints[INT_ORB_DAMAGE]);
    task_push_int(0);
    task_push_float(a);
    slot_spawn(t->list, shot_growing_orb_create);
}

void spawn_hand_shot(Task* t, const Task* c, bool left)
{
    world_spawn_at(t->x + (left ? -18.0f : 18.0f), std::trunc(t->y - 70.0f));
    task_push_int(SHOT_LEVEL);
    task_push_int(c->ints[INT_HAND_DAMAGE]);
    task_push_int(left ? 0 : 1);
    task_push_int(0);
    task_push_ptr(t);
    slot_spawn(t->list, guardian1_shot_create);
}

void spawn_ground_shot(Task* t, const Task* c, float x, float y, float heading)
{
    world_spawn_at(x, y);
    task_push_int(SHOT_LEVEL);
    task_push_int(c->ints[INT_GROUND_DAMAGE]);
    task_push_int(0);
    task_push_float(heading);
    slot_spawn(t->list, guardian8_ground_shot_create);
}

void spawn_particle_orb(Task* t, const Task* c)
{
    // Placed at the origin and handed the form with the pair 0, -80, the same height above the
    // form that other shots here start from.
    world_spawn_at(0.0f, 0.0f);
    task_push_ptr(t);
    task_push_int(SHOT_LEVEL);
    task_push_int(c->ints[INT_PARTICLE_DAMAGE]);
    // Sequence 12 is the left swing and 13 the right, so this must run while the swing is on.
    task_push_int(sequence_of(body(t)) == 12 ? 0 : 1);
    task_push_int(0);
    task_push_int(0);  // it launches while the form's work 0 (the timer) is set
    task_push_float(0.0f);
    task_push_float(-80.0f);
    slot_spawn(FIRING_LIST, shot_particle_orb_create);
}

void spawn_fast_shot(Task* t, const Task* c, float heading)
{
    // The side comes from the wanted swing: 14 is the left one, anything else counts as right.
    world_spawn_at(t->x + (t->anim_seq == 14 ? -50.0f : 50.0f), std::trunc(t->y - 50.0f));
    task_push_int(0);
    task_push_int(c->ints[INT_FAST_DAMAGE]);
    task_push_float(heading);
    slot_spawn(t->list, guardian8_fast_shot_create);
}

void spawn_lead_shot(Task* t, const Task* c)
{
    world_spawn_at(t->x, t->y - 80.0f);
    task_push_ptr(t);
    task_push_int(0);
    task_push_int(SHOT_LEVEL);
    task_push_int(c->ints[INT_LEAD_DAMAGE]);
    task_push_int(c->ints[INT_LEAD_DAMAGE]);
    slot_spawn(SHOT_LIST, guardian5_shot_create);
}

void spawn_strike_pattern(Task* t, const Task* c)
{
    // The height is fixed on the screen at 440 whatever the form's own height; just x follows the
    // form.
    world_spawn_at(t->x, t->draw_y + 440.0f);
    task_push_ptr(t);
    task_push_int(0);
    task_push_int(c->ints[INT_STRIKE_DAMAGE]);
    task_push_int(-1);
    slot_spawn(FIRING_LIST, guardian8_strike_pattern_create);
}

void spawn_scatter_shot(Task* t, const Task* c)
{
    world_spawn_at(t->x, t->y - 80.0f);
    task_push_ptr(t);
    task_push_int(SCATTER_LEVEL);
    task_push_int(c->ints[INT_SCATTER_DAMAGE]);
    task_push_int(1);
    slot_spawn(SHOT_LIST, guardian7_scatter_shot_create);
}

// ---------------------------------------------------------------- entering and idle

void settle_life(Task* t)
{
    // Counts a spent life once it is marked unsettled and no orb is pending. It runs in any state,
    // even in the middle of an attack, so a new level can open there and takes effect at the next
    // choice.
    int32_t* w = t->work;
    if (w[GUARDIAN8_LAST_WORK_UNSETTLED] <= 0 || w[GUARDIAN8_LAST_WORK_PENDING] > 0)
        return;
    const int32_t spent = ++w[GUARDIAN8_LAST_WORK_LIVES];
    w[GUARDIAN8_LAST_WORK_UNSETTLED] = 0;
    w[GUARDIAN8_LAST_WORK_PENDING] = 0;
    // Forgetting the last group makes next_group take its default branch, which from 2 to 8 lives
    // names the group opened just below. The new attack is thus the first one used.
    w[GUARDIAN8_LAST_WORK_LAST_GROUP] = -1;
    // The group each life opens, and its level.
    static constexpr int32_t opens[9][2] = {{-1, 0}, {-1, 0}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}, {0, 3}, {2, 3}};
    // The range also guards the index: rows 0 and 1 hold -1, which would write to the word before
    // the group levels. Example: the fifth life sets group 1 to level 2, the fast sweep.
    if (spent >= 2 && spent <= 8)
        w[GUARDIAN8_LAST_WORK_GROUP0 + opens[spent][0]] = opens[spent][1];
}

void call_first_orb(Task* t)
{
    world_spawn_at(320.0f, 240.0f);
    task_push_ptr(t);
    task_push_int(0);
    slot_spawn(t->list, guardian8_life_orb_create);
    // Counted as pending at once. enter waits for this count to fall to zero, and settle_life will
    // not count a life before then.
    t->work[GUARDIAN8_LAST_WORK_PENDING]++;
}

void enter(Task* t)
{
    AnimInstance* b = body(t);
    AnimInstance* m = tail(t);
    switch (step_of(t)) {
    case 0: {
        // Set again on each frame, unlike the attack targets, so the entrance follows a moving
        // view.
        set_target(t, MIDDLE, FIRST_BOUND);
        approach(t, DASH);
        if (sequence_of(b) == SEQ_IDLE)
            advance(b);
        else if (anim_tween_step(b))
            guardian8_form_start(b, SEQ_IDLE);
        // The tail is stepped here just until it reaches its resting sequence; after that the
        // steering moves it.
        if (sequence_of(m) != TAIL_REST && anim_tween_step(m))
            guardian8_form_start(m, TAIL_REST);
        steer(t);
        // A much tighter test than the attacks use, one unit, because the position is then snapped
        // to the target and a larger jump would show.
        if (distance_squared(t) >= 1.0f)
            return;
        t->floats[GUARDIAN8_LAST_FLOAT_HOVER_LOW] = FIRST_BOUND;
        t->work[GUARDIAN8_LAST_WORK_HOVER] = 1;
        t->x = t->floats[GUARDIAN8_LAST_FLOAT_TX];
        t->y = t->floats[GUARDIAN8_LAST_FLOAT_TY];
        // The form can arrive before its body has reached the idle sequence. It then stays in step
        // 0, already placed and hovering, and the orb is not called until the body is ready.
        if (sequence_of(b) == SEQ_IDLE) {
            step_of(t) = 1;
            timer_of(t) = 0;
            tween(b, 0, 3, 60);
            call_first_orb(t);
        }
        return;
    }
    case 1:
        // The orb is done with: blend back to idle from whatever pose the body has reached, even
        // if the calling pose was not complete.
        if (t->work[GUARDIAN8_LAST_WORK_PENDING] <= 0) {
            timer_of(t) = 0;
            t->work[GUARDIAN8_LAST_WORK_PENDING] = 0;
            t->work[GUARDIAN8_LAST_WORK_LAST_GROUP] = -1;
            step_of(t) = 2;
            tween(b, SEQ_IDLE, 0, 30);
        } else if (sequence_of(b) != 0 && anim_tween_step(b)) {
            guardian8_form_sequence(b, 0, 3);
            tween(b, SEQ_IDLE, 0, 30);
        }
        steer(t);
        return;
    default:
        if (anim_tween_step(b)) {
            guardian8_form_start(b, SEQ_IDLE);
            t->floats[GUARDIAN8_LAST_FLOAT_HOVER_LOW] = HOVER_BOUND;
            t->state = IDLE;
            step_of(t) = 0;
            // The trail and the post-update are switched on just now, so neither runs during the
            // entrance.
            t->work[GUARDIAN8_LAST_WORK_TRAIL] = 1;
            t->post_update_fn = guardian8_last_form_post_update;
        }
        steer(t);
        return;
    }
}

// The group after `last`, by the draw r of ten and the groups' levels.
int32_t next_group(const Task* t, int32_t last, int r)
{
    const int32_t* level = &t->work[GUARDIAN8_LAST_WORK_GROUP0];
    const int32_t spent = lives(t);
    // Takes a if it has a level, else b, else the fallback, which the callers set to the last
    // group. A group is therefore repeated only when neither of the others is open.
    auto first_open = [&](int32_t a, int32_t b, int32_t otherwise) {
        return level[a] > 0 ? a : level[b] > 0 ? b : otherwise;
    };
    switch (last) {
    case 0:
        // With one life spent the first group is the sole choice; with two, this and the same test
        // under case 1 make groups 0 and 1 alternate.
        if (spent == 1)
            return 0;
        if (spent == 2)
            return 1;
        // Five of the ten draws prefer each of the other two groups, an even chance when both are
        // open. With last 0 and r 4, group 1 comes first if it has a level, otherwise group 2.
        return r == 2 || r == 4 || r == 6 || r == 7 || r == 9 ? first_open(1, 2, 0) : first_open(2, 1, 0);
    case 1:
        if (spent == 2)
            return 0;
        return r == 0 || r == 1 || r == 3 || r == 5 || r == 8 ? first_open(2, 0, 1) : first_open(0, 2, 1);
    case 2:
        return r == 0 || r == 1 || r == 4 || r == 7 || r == 9 ? first_open(0, 1, 2) : first_open(1, 0, 2);
    default:
        // Reached after a life is settled or a pick is skipped. It matches the table in
        // settle_life: lives 2 and 5 open group 1, lives 3, 6 and 8 open group 2, and the rest
        // give group 0.
        return spent == 2 || spent == 5 ? 1 : spent == 3 || spent == 6 || spent == 8 ? 2 : 0;
    }
}

// The attack of each group by its level (0 for none).
constexpr int32_t ATTACKS[3][4] = {
    {0, ORB_VOLLEY, PARTICLE_ORB, STRIKES},
    {0, HAND_SHOTS, FAST_SWEEP, 0},
    {0, GROUND_SHOTS, LEAD_SHOTS, SCATTER},
};

void aim_attack(Task* t, int32_t state)
{
    // Sets the first dash's target and the left swing's sequence; the right swing is that number
    // plus one. The driver depends on base, so it must be set before the attack's first frame.
    const PlayerAt p = player_at(t);
    const float px = p.sx + PLAYER_HALF;
    const bool right_half = px >= MIDDLE;
    float x = 0.0f, y = 0.0f;
    int32_t base = 0;
    switch (state) {
    case ORB_VOLLEY:
        // Stands 120 to the side of the player that the form is already on, kept between 40 and
        // 600. A player at 100 on the form's right would give -20, so the target is 40.
        x = p.rx + PLAYER_HALF >= t->x ? std::fmax(px - 120.0f, 40.0f) : std::fmin(px + 120.0f, 600.0f);
        y = 400.0f;
        base = 8;
        break;
    case HAND_SHOTS:
        // Goes to the far side from the player, so the shots have the screen's width to cross.
        x = right_half ? 60.0f : 580.0f;
        y = 380.0f;
        base = 8;
        break;
    case GROUND_SHOTS:
        // Keeps 300 away, toward the larger side. Testing the corner against 300 is the same as
        // testing the middle against 320: a middle at 330 gives 30, raised to 40.
        x = p.sx >= 300.0f ? std::fmax(px - 300.0f, 40.0f) : std::fmin(px + 300.0f, 600.0f);
        y = 280.0f;
        base = 10;
        break;
    case PARTICLE_ORB:
        x = right_half ? 220.0f : 420.0f;
        y = 210.0f;
        base = 12;
        break;
    case FAST_SWEEP:
        if (lives(t) < 6) {
            x = right_half ? 480.0f : 160.0f;
            y = 240.0f;
        } else {
            x = right_half ? std::fmax(px - 130.0f, 80.0f) : std::fmin(px + 130.0f, 560.0f);
            y = 400.0f;
        }
        base = 14;
        break;
    case LEAD_SHOTS:
        x = 320.0f;
        y = 100.0f;
        base = 16;
        break;
    case STRIKES:
        x = right_half ? 220.0f : 400.0f;
        y = 400.0f;
        base = 12;
        break;
    default:  // SCATTER
        x = right_half ? p.sx - 150.0f : p.sx + 150.0f;
        y = 400.0f;
        base = 16;
        break;
    }
    set_target(t, x, y);
    t->work[GUARDIAN8_LAST_WORK_BASE_SEQUENCE] = base;
}

void choose_attack(Task* t)
{
    int32_t& last = t->work[GUARDIAN8_LAST_WORK_LAST_GROUP];
    // Beyond eight lives no new group opens, so instead of the fixed default pick the draw starts
    // as if group 0 had just been used.
    if (last < 0 && lives(t) > 8)
        last = 0;
    const int32_t g = next_group(t, last, rng_below(10));
    int32_t level = t->work[GUARDIAN8_LAST_WORK_GROUP0 + g];
    // Keeps the level inside the attack table's four columns.
    if (level < 0 || level > 3)
        level = 0;
    const int32_t state = ATTACKS[g][level];
    if (state == 0) {
        // The slot has no attack: the state stays idle, and the next pick goes through
        // next_group's default branch.
        last = -1;
    } else {
        last = g;
        t->state = state;
        aim_attack(t, state);
    }
    // A skipped pick dashes on the spot too, and leaves hovering off.
    face_target(t);
    // Settles the body into idle's key 0 first; the pose driver, finding the dash's word in
    // anim_seq, switches to that sequence when this blend ends.
    tween(body(t), SEQ_IDLE, 0, 5);
    t->work[GUARDIAN8_LAST_WORK_HOVER] = 0;
    step_of(t) = 0;
    dash_sound();
}

void idle(Task* t)
{
    AnimInstance* b = body(t);
    AnimInstance* m = tail(t);
    int32_t& timer = timer_of(t);
    // The wait is counted just while the body plays its idle sequence. After an attack it must
    // first blend back, and the count starts then.
    if (sequence_of(b) == SEQ_IDLE) {
        advance(b);
        if (timer < t->work[GUARDIAN8_LAST_WORK_IDLE])
            timer++;
    } else if (anim_tween_step(b)) {
        guardian8_form_start(b, SEQ_IDLE);
        timer = 0;
    }
    if (sequence_of(m) != TAIL_REST) {
        if (anim_tween_step(m))
            guardian8_form_start(m, TAIL_REST);
    } else {
        steer(t);
    }
    if (timer < t->work[GUARDIAN8_LAST_WORK_IDLE])
        return;
    // Cleared before the test for a player, so with none the whole wait is served again before the
    // next test.
    timer = 0;
    // Nothing to attack without a player: the form idles at its bound.
    if (player_ref_valid && player_ref)
        choose_attack(t);
}

// ---------------------------------------------------------------- orb volley and hand shots

void volley_poses(Task* t, const Task* c)
{
    AnimInstance* b = body(t);
    const uint16_t q = sequence_of(b);
    const int32_t word = t->anim_seq;
    // The body stands or dashes facing a side. What follows depends on the wanted word: the same
    // side, the other side, or a swing already winding up.
    if (q == FW_LEFT || q == FW_RIGHT) {
        if (word == q) {
            // The dash has arrived: let the current move finish, then wind up. In other steps the
            // dash pose simply keeps moving.
            if (step_of(t) == 1) {
                if (anim_tween_step(b))
                    wind_up(t, q == FW_LEFT ? 8 : 9);
            } else {
                advance(b);
                steer(t);
            }
        } else if (word == FW_LEFT || word == FW_RIGHT) {
            if (anim_tween_step(b)) {
                // The turn requested by face has reached key 0, so the side can be switched
                // without a jump, and the wind-up starts on the same frame.
                guardian8_form_sequence(b, uint16_t(word), 0);
                wind_up(t, word == FW_LEFT ? 8 : 9);
            }
        } else {
            // The word is already the swing's, so this is the wind-up's blend. Its end starts the
            // real swing.
            anim_tween_step(tail(t));
            if (anim_tween_step(b)) {
                swing_poses(t);
                swing_sound();
            }
        }
        return;
    }
    if (q == 8 || q == 9) {
        const bool left = q == 8;
        switch (key_of(b)) {
        case 1:
            advance_both(t);
            // Tested after the step, so the frame on which the hold runs out or the key changes
            // fires nothing.
            if (!holding(t))
                return;
            if (t->state == ORB_VOLLEY) {
                // Counts before testing: orbs come on held frames 3, 6, 9 and so on.
                if (++timer_of(t) % 3 == 0)
                    spawn_growing_orb(t, c, left);
            } else {
                // Tests before counting: shots come on held frames 0, 30, 60, the first as the
                // hold begins.
                if (timer_of(t) % 30 == 0)
                    spawn_hand_shot(t, c, left);
                timer_of(t)++;
            }
            return;
        case 2: {
            if (!anim_tween_step(b))
                return;
            to_rest(t);
            t->work[GUARDIAN8_LAST_WORK_HOVER] = 0;
            timer_of(t) = 0;
            step_of(t) = 2;
            const float sx = screen_x(t);
            // Glides back to the middle of the third of the screen it is in: at 300 it goes to
            // 320, at 450 to 530.
            set_target(t, sx < 220.0f ? 110.0f : sx < 420.0f ? 320.0f : 530.0f, 240.0f);
            dash_sound();
            return;
        }
        default:
            advance_both(t);
            return;
        }
    }
    // The body is in neither a facing nor a swing, as at the start of a dash or after to_rest. It
    // either keeps its keys moving or finishes its blend and takes the wanted facing.
    if (word == FW_DASH)
        advance(b);
    else if (anim_tween_step(b))
        guardian8_form_start(b, uint16_t(word));
    steer(t);
}

void volley(Task* t, const Task* c)
{
    // First, because the driver moves the step to 2 and sets the return target, which the switch
    // then uses in the same frame.
    volley_poses(t, c);
    switch (step_of(t)) {
    case 0: {
        if (!approach_close(t, DASH))
            return;
        step_of(t) = 1;
        // The volley turns toward the player; the hand shots turn toward the middle of the screen,
        // since they are fired from an edge.
        const bool right = t->state == ORB_VOLLEY ? t->x > player_at(t).rx + PLAYER_HALF : screen_x(t) > MIDDLE;
        face(t, right ? FW_LEFT : FW_RIGHT, false);
        return;
    }
    case 1:
        // Keeps drifting to the same target, more slowly, while the driver winds up, swings and
        // fires. Nothing here ends the step; the driver does.
        approach(t, SLOW);
        return;
    default:
        if (approach_close(t, DASH))
            return_to_idle(t);
        return;
    }
}

// ---------------------------------------------------------------- the swinging attacks

void poses(Task* t)
{
    AnimInstance* b = body(t);
    const uint16_t q = sequence_of(b);
    const int32_t word = t->anim_seq;
    const int32_t base = t->work[GUARDIAN8_LAST_WORK_BASE_SEQUENCE];
    // Steps below 4 are dashes, 4 is turning, winding up and the swing's start, 5 is its key 1,
    // and 6 means the swing is over. The attack functions set 4; this driver sets 5 and 6.
    const bool swinging = step_of(t) == 4 || step_of(t) == 5;
    if (q == FW_LEFT || q == FW_RIGHT) {
        if (word == q) {
            if (!anim_tween_step(b)) {
                if (!swinging)
                    steer(t);
                return;
            }
            // The key moves on in both cases, but a swinging body gets no tween to the key after
            // it: wind_up sets the blend to the swing instead.
            if (b)
                anim_set_key(uint16_t(b->key + 1), b);
            if (!swinging) {
                anim_tween_next_key(b, 1.0f);
                steer(t);
            } else {
                wind_up(t, q == FW_LEFT ? base : base + 1);
            }
        } else if (word == FW_LEFT || word == FW_RIGHT) {
            // Before a swing the turn leads straight into the wind-up; during a dash the body just
            // takes the new facing and plays on.
            if (swinging) {
                if (anim_tween_step(b)) {
                    guardian8_form_sequence(b, uint16_t(word), 0);
                    wind_up(t, word == FW_LEFT ? base : base + 1);
                }
            } else {
                if (anim_tween_step(b))
                    guardian8_form_start(b, uint16_t(word));
                steer(t);
            }
        } else {
            anim_tween_step(tail(t));
            if (anim_tween_step(b)) {
                swing_poses(t);
                step_of(t) = 4;
            }
        }
        return;
    }
    // Neither a facing nor this attack's swing: the start of a dash, or the rest after the swing.
    // For a base of 10 the swings are 10 and 11.
    if (q != base && q != base + 1) {
        if (word == FW_DASH)
            advance(b);
        else if (anim_tween_step(b))
            guardian8_form_start(b, uint16_t(word));
        steer(t);
        return;
    }
    anim_tween_step(tail(t));
    if (key_of(b) == 1) {
        // Set before the step below, so attacks see 5 through key 1 and find 6 on the frame its
        // tween ends.
        step_of(t) = 5;
        if (anim_tween_step(b)) {
            to_rest(t);
            step_of(t) = 6;
        }
    } else if (anim_tween_step(b)) {
        guardian8_form_both_to_key(t, uint16_t(key_of(b) + 1));
    }
}

// Frame word 3 (turning toward sequence 2) at or left of the middle, else 2.
void face_by_middle(Task* t)
{
    face(t, screen_x(t) <= MIDDLE ? FW_RIGHT : FW_LEFT);
}

// The angle from (x, y) to the player's middle, in degrees 0..360 (0 along +x, 90 down).
float aim_at_player(const Task* t, float x, float y)
{
    const PlayerAt p = player_at(t);
    // atan2 gives -180 to 180, so negative angles are shifted: a player up and to the left at -135
    // becomes 225.
    float a = std::atan2(p.ry + PLAYER_HALF - y, p.rx + PLAYER_HALF - x) * 180.0f / PI;
    if (a < 0.0f)
        a += 360.0f;
    return a;
}

void ground_shots(Task* t, const Task* c)
{
    switch (step_of(t)) {
    case 0:
        if (!approach_close(t, DASH))
            return;
        face(t, t->x > player_at(t).rx + PLAYER_HALF ? FW_LEFT : FW_RIGHT);
        step_of(t) = 4;
        swing_sound();
        return;
    case 4:
        approach(t, SLOW);
        return;
    case 5: {
        approach(t, SLOW);
        int32_t& timer = timer_of(t);
        // Three shots, 25 frames apart, provided the hold lasts that long. The timer runs on
        // regardless of the hold, so a moment that misses it is not made up later.
        if (holding(t) && (timer == 0 || timer == 25 || timer == 50)) {
            const bool left = sequence_of(body(t)) == 10;
            const float x = t->x + (left ? -18.0f : 18.0f), y = t->y - 30.0f;
            float& aim = t->floats[GUARDIAN8_LAST_FLOAT_AIM];
            if (timer == 0) {
                aim = aim_at_player(t, x, y);
                // Limits steep aims on the side being faced: 120 at least to the left, and 60 in
                // place of 60 to 180 to the right. A player straight below, at 90, gives 120 or
                // 60.
                if (left && aim < 120.0f)
                    aim = 120.0f;
                else if (!left && aim >= 60.0f && aim <= 180.0f)
                    aim = 60.0f;
            }
            float h = aim;
            // Both later shots are spread around the first aim, which is stored and not taken
            // again. Facing right with an aim of 60, the second goes at 90 and the third at 30;
            // facing left the signs are swapped.
            if (timer == 25)
                h = left ? aim - 30.0f : aim + 30.0f;
            else if (timer == 50)
                h = left ? aim + 30.0f : aim - 30.0f;
            spawn_ground_shot(t, c, x, y, h);
        }
        timer++;
        return;
    }
    case 6:
        t->work[GUARDIAN8_LAST_WORK_HOVER] = 0;
        timer_of(t) = 0;
        // The swing is over: pick a place to glide to, on the form's own side of the screen, and
        // leave hovering off until it arrives.
        set_target(t, screen_x(t) < MIDDLE ? 210.0f : 430.0f, 240.0f);
        step_of(t) = 7;
        t->floats[GUARDIAN8_LAST_FLOAT_AIM] = 0.0f;
        dash_sound();
        return;
    default:
        if (approach_close(t, DASH))
            return_to_idle(t);
        return;
    }
}

void orb_or_strikes(Task* t, const Task* c)
{
    int32_t& step = step_of(t);
    // Taken after the last frame's move, so on arrival it tells which side the form has dashed to.
    const bool left_half = screen_x(t) <= MIDDLE;
    switch (step) {
    case 0:
    case 1:
    case 2:
        if (!approach_close(t, DASH))
            return;
        if (t->state == PARTICLE_ORB) {
            // The orb has two dashes: the one chosen in aim_attack, then one outward to the near
            // edge. The swing follows with that target kept.
            if (step == 0) {
                step = 1;
                set_target(t, left_half ? 100.0f : 540.0f, 160.0f);
                t->anim_seq = left_half ? FW_LEFT : FW_RIGHT;
                dash_sound();
            } else {
                face_by_middle(t);
                step = 4;
                swing_sound();
            }
        } else if (step < 2) {
            // The strikes cross the screen twice before the swing. With the player on the right
            // the form goes to 220, then 520, then 120.
            set_target(t, left_half ? 520.0f : 120.0f, 400.0f);
            t->anim_seq = left_half ? FW_RIGHT : FW_LEFT;
            step++;
            dash_sound();
        } else {
            // The swing is made while rising to the top middle, drawn there at the slower WIND
            // rate.
            set_target(t, MIDDLE, 120.0f);
            face_by_middle(t);
            step = 4;
            swing_sound();
        }
        return;
    case 3:
    case 4:
        // Kept at zero until the hold, both as the mark that nothing has been fired and because
        // the particle orb launches when it is set.
        timer_of(t) = 0;
        approach(t, WIND);
        return;
    case 5:
        approach(t, WIND);
        if (timer_of(t) == 0 && holding(t)) {
            // Serves as a one-time flag: the hold lasts many frames but the attack is spawned
            // once. return_to_idle clears it.
            timer_of(t) = 1;
            if (t->state == PARTICLE_ORB)
                spawn_particle_orb(t, c);
            else
                spawn_strike_pattern(t, c);
        }
        return;
    case 6:
        step = 7;
        return;
    default:
        if (approach_close(t, RETURN))
            return_to_idle(t);
        return;
    }
}

void fast_sweep(Task* t, const Task* c)
{
    int32_t& step = step_of(t);
    const float px = px_of(t);
    const bool late = lives(t) >= 7;
    switch (step) {
    case 0:
    case 1:
    case 2:
        // The wider radius cuts the corners, so the three dashes run into each other.
        if (!approach_close(t, DASH, CLOSE_WIDE))
            return;
        if (step == 0) {
            if (!late)
                set_target(t, screen_x(t) >= MIDDLE ? 160.0f : 480.0f, 240.0f);
            else
                set_target(t, px >= MIDDLE ? px - 130.0f : px + 130.0f, 440.0f);
        } else if (step == 1) {
            if (!late)
                set_target(t, screen_x(t) >= MIDDLE ? 80.0f : 560.0f, 390.0f);
            else
                set_target(t, px >= MIDDLE ? 80.0f : 560.0f, 240.0f);
        } else {
            face(t, screen_x(t) > MIDDLE ? FW_LEFT : FW_RIGHT);
            step = 4;
            swing_sound();
            return;
        }
        dash_sound();
        step++;
        face_target(t);
        return;
    case 4:
        approach(t, WIND);
        return;
    case 5: {
        approach(t, WIND);
        if (!holding(t))
            return;
        // One shot per held frame, up to 79; after that the form just waits for the swing to end.
        if (++timer_of(t) > FAST_FRAMES)
            return;
        const bool left = t->anim_seq == 14;
        float& aim = t->floats[GUARDIAN8_LAST_FLOAT_AIM];
        const float target_sy = t->floats[GUARDIAN8_LAST_FLOAT_TY] - t->draw_y;
        float h;
        // The bend is for late lives with a high target, after 19 level shots. Each heading moves
        // a fortieth of the way to 120 or 60, starting from the last: 180, then 178.5, then about
        // 177.
        if (lives(t) > 6 && target_sy < 300.0f && timer_of(t) >= 20)
            h = aim + ((left ? 120.0f : 60.0f) - aim) * BEND;
        else
            h = left ? 180.0f : 0.0f;
        spawn_fast_shot(t, c, h);
        // Stored for level shots as well, so the bend starts from the heading last fired.
        aim = h;
        return;
    }
    default:
        // Returns to idle where it stands, with no glide back. The aim is cleared for the next
        // attack that uses this word.
        t->floats[GUARDIAN8_LAST_FLOAT_AIM] = 0.0f;
        return_to_idle(t);
        return;
    }
}

// Steps 2 and 3 of the lead shots, 1 to 3 of the scatter: the swing once the
// body stands in one of its ways.
void swing_when_standing(Task* t)
{
    const uint16_t q = sequence_of(body(t));
    if (q == FW_LEFT || q == FW_RIGHT) {
        // The swing takes whichever way the body already stands, so there is no turn and the
        // driver goes straight to the wind-up.
        t->anim_seq = q;
        step_of(t) = 4;
    }
    swing_sound();
}

void lead_or_scatter(Task* t, const Task* c)
{
    int32_t& step = step_of(t);
    const PlayerAt p = player_at(t);
    const float px = p.sx + PLAYER_HALF;
    switch (step) {
    case 0:
    case 1:
    case 2:
    case 3:
        if (!approach_close(t, DASH, CLOSE_WIDE))
            return;
        if (step == 0) {
            // The lead shots start from 80 above the player's corner; the scatter goes to the
            // third of the screen the player is in, at height 160.
            if (t->state == LEAD_SHOTS)
                set_target(t, px, p.sy - 80.0f);
            else
                set_target(t, px < 240.0f ? 120.0f : px < 440.0f ? 320.0f : 520.0f, 160.0f);
            step = 1;
            face_target(t);
            dash_sound();
        } else if (step == 1 && t->state == LEAD_SHOTS) {
            const float d = px - screen_x(t);
            // A player who has moved more than 100 sideways is followed with one more dash. Step 2
            // does not measure again, so the chase ends there.
            if (d < -100.0f || d > 100.0f) {
                set_target(t, px, p.sy - 80.0f);
                step = 2;
                face_target(t);
                dash_sound();
            } else {
                const uint16_t q = sequence_of(body(t));
                if (q == FW_LEFT || q == FW_RIGHT)
                    step = 4;
                swing_sound();
            }
        } else {
            swing_when_standing(t);
        }
        return;
    case 4:
        approach(t, WIND);
        return;
    case 5:
        approach(t, WIND);
        if (!holding(t))
            return;
        if (t->state == LEAD_SHOTS) {
            // The count stops at 60 and even counts fire, giving at most 30 shots. It began at
            // zero when the swing started.
            if (timer_of(t) < LEAD_FRAMES && ++timer_of(t) % 2 == 0)
                spawn_lead_shot(t, c);
        } else {
            // One shot on each held frame, so the length of the hold sets the number.
            spawn_scatter_shot(t, c);
        }
        return;
    case 6:
        step = 7;
        return;
    default:
        if (!approach_close(t, RETURN, CLOSE_WIDE))
            return;
        // Writes the idle state itself because, unlike return_to_idle, it leaves hovering off.
        t->floats[GUARDIAN8_LAST_FLOAT_HOVER_LOW] = HOVER_BOUND;
        t->state = IDLE;
        t->work[GUARDIAN8_LAST_WORK_HOVER] = 0;
        t->floats[GUARDIAN8_LAST_FLOAT_VY] = 0.0f;
        timer_of(t) = 0;
        return;
    }
}

}  // namespace

void guardian8_last_form_dash_sound()
{
    guardian8_form_sound(SE_DASH, 1.0f, 100.0f);
    guardian8_form_sound(SE_DASH_LOW, 1.0f, -125.0f);
}

void guardian8_last_form_swing_sound()
{
    guardian8_form_sound(SE_SWING, 1.0f, 0.0f);
}

// Gives code outside the unnamed namespace access to the driver. The base sequence must already be
// set, as aim_attack does.
void guardian8_last_form_attack_pose(Task* t)
{
    poses(t);
}

bool guardian8_last_form_attack_update(Task* t)
{
    // The owner holds the damage values passed to the shots; without it the update stops and
    // reports false.
    Task* c = guardian8_owner(t);
    if (!c)
        return false;
    anim_recompute_step(body(t));
    anim_recompute_step(tail(t));
    // Must come before anything that turns room positions into screen ones or sets a target, as
    // both read the scroll.
    obj_refresh_scroll(t);
    t->work[GUARDIAN8_LAST_WORK_STEER] = 0;
    if (t->work[GUARDIAN8_LAST_WORK_HOVER])
        guardian8_last_form_hover(t);
    // Before the state's handler, so a life settled now already counts if idle picks an attack
    // this frame.
    settle_life(t);
    // Relies on the numbering of the states, 5 to 10. The volley and hand shots, 3 and 4, are left
    // out because volley runs its own driver.
    if (t->state >= GROUND_SHOTS && t->state <= SCATTER)
        guardian8_last_form_attack_pose(t);
    switch (t->state) {
    case ENTER:
        enter(t);
        break;
    case IDLE:
        idle(t);
        break;
    case ORB_VOLLEY:
    case HAND_SHOTS:
        volley(t, c);
        break;
    case GROUND_SHOTS:
        ground_shots(t, c);
        break;
    case PARTICLE_ORB:
    case STRIKES:
        orb_or_strikes(t, c);
        break;
    case FAST_SWEEP:
        fast_sweep(t, c);
        break;
    case LEAD_SHOTS:
    case SCATTER:
        lead_or_scatter(t, c);
        break;
    default:
        break;
    }
    // Last of the movement, so the tail is steered from the form's final place in this frame.
    if (t->work[GUARDIAN8_LAST_WORK_STEER])
        guardian8_steer_tail(t);
    guardian8_last_form_end_frame(t);
    return true;
}
