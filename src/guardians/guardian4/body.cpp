// Guardian 4's controller and body. The controller makes the shaft from its
// first after-hit and ends the room once the player has fallen out of the shaft
// after the victory. The body rises from the bottom, waits with its eye shut
// until the lid hands hold it open, and alternates the hand reach and the charge
// and beam; it steers the shaft's scroll speed by its state.
#include "guardians/guardian4/guardian4.h"

#include <cmath>

#include "audio/bank.h"
#include "audio/bgm.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/game_flags.h"
#include "core/maths.h"
#include "core/pacing.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "effects/fx.h"
#include "guardians/bossroom.h"
#include "guardians/guardian3/guardian3.h"
#include "guardians/guardian_steps.h"
#include "guardians/guardians.h"
#include "input/rumble.h"
#include "render/anim.h"
#include "render/fade.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/room.h"
#include "world/scriptdata.h"
#include "world/slot.h"
#include "world/solid.h"
#include "world/spawn_at.h"

namespace {

constexpr float G4_PI = 3.14159265358979f;

enum : int32_t {
    SE_PRIORITY = 15,
    SE_ARMOUR = 7,
    SE_RISE = 17,
    SE_WOUNDED = 19,
    SE_FALLEN = 20,
    SE_HAND_UP = 42,
    SE_BEAM = 49,
    SE_SPORE = 52,
    SE_BEAM_HUM = 126,
    SE_SHOT = 127,
    SE_BEAM_ROAR = 142,
    SHAFT_LIST = 3,
    PARTS_LIST_STEP = 1,
    LID_LIST = 10,
    ATTACK_LIST = 10,
    BLEND_ALPHA = 2,
    BANNER = 4,
    VICTORY_ACTION = 4,
    VICTORY_MUSIC = 9,
    VICTORY_FRAMES = 480,
    SPARK_AT = 20,
    DEFEAT_SEQUENCE = 3,
    CHARGE_SEQUENCE = 2,
    REACH_SEQUENCE = 1,
    CORE_FIRST_CELL = 35,
    FLAG_COUNT = 4096,
    SOLID_TOP = 0,
    REAR_DRAWN_PARTS = 7,
    HAND_PART_OFFSET = 5,  // the rear part whose height places the hand model
    EYE_BLINK = 8,         // frames per step of the closing eye while it settles
    CLOSING_STEP = 10,
    SHOT_AIM_FRAMES = 60,
    SECOND_SHOT_AT = 30,
    SECOND_SHOT_AIM = 10,
};

enum : uint32_t {
    FW1_QUIET_LOG = 0x20000,
    FW0_FADE_FULL = 0x4000000,
};

constexpr float RISE_LIMIT = 430.0f, SETTLE = 2.24f;
constexpr float REACH_TOP = 320.0f, REACH_PUSH = 0.45f, AIM_PUSH = 0.25f;
constexpr float AIM_TURN = 6.0f, BEAM_TURN = 0.75f;
// Tempos are frame factors, so a larger one is slower. These growths above 1 make the hand's
// animation wind down a little with each key it completes.
constexpr float HAND_SETTLE_GROWTH = 1.15f, HAND_CLOSE_GROWTH = 1.25f;
constexpr float BRAKE = 0.975f, FOLLOW = 0.025f, STOPPED_BELOW = 0.1f;
constexpr float MARK_X = 320.0f, MARK_Y = 120.0f;
constexpr float EYE = 49.0f, STALK_W = 59.0f;
constexpr float LID_LEFT = -80.0f, LID_RIGHT = 720.0f, LID_Y = 240.0f;
constexpr float PLAYER_FALLEN = 480.0f;
// A level of 6 or more would give a tempo of 0 or less: every move would take
// no time. Guardian 0 keeps its tempo above the same floor.
constexpr float TEMPO_MIN = 0.25f;

// dx and dy lead from the part's position to the box's top left corner, and w and h are its size.
// The boxes are placed anew from the current poses each frame, so the footholds move with the
// figure.
struct SolidTop {
    bool front;  // a part of the front model, else of the centre model
    int part;
    float dx, dy, w, h;
};
constexpr SolidTop solid_tops[] = {
    {true, 1, -72.0f, -28.0f, 143.0f, 57.0f},  {false, 0, -70.0f, -20.0f, 139.0f, 40.0f},
    {false, 1, -70.0f, -20.0f, 139.0f, 40.0f}, {false, 2, -71.0f, -29.0f, 141.0f, 57.0f},
    {false, 3, -71.0f, -29.0f, 141.0f, 57.0f}, {false, 4, -60.0f, -23.0f, 119.0f, 45.0f},
    {false, 5, -60.0f, -23.0f, 119.0f, 45.0f},
};

Task* player()
{
    return player_ref_valid ? player_ref : nullptr;
}

void play(int id, float volume, float pitch)
{
    se_play_entry(se_entry_for_id(id), id, SE_PRIORITY, volume, pitch, 0.5f);
}

void rumble(Task* t, int32_t frames)
{
    task_push_int(0);
    task_push_int(frames);
    slot_spawn(t->list, rumble_create);
}

AnimInstance* model(Task* t, int n)
{
    return static_cast<AnimInstance*>(t->ptrs[n]);
}

Task* shaft_of(Task* t)
{
    return guardian4_shaft_of(t, GUARDIAN4_PTR_SHAFT, GUARDIAN4_WORK_SHAFT_SERIAL);
}

// The lookup compares the stored serial, so it gives null once the centre has gone. Callers
// therefore ask again each time and test the result.
Task* centre_of(Task* t)
{
    return TaskRef(t->ptrs[GUARDIAN4_PTR_CENTRE], t->work[GUARDIAN4_WORK_CENTRE_SERIAL]).get();
}

Task* front_of(Task* t)
{
    return TaskRef(t->ptrs[GUARDIAN4_PTR_FRONT], t->work[GUARDIAN4_WORK_FRONT_SERIAL]).get();
}

TaskRef mark_ref(const Task* t)
{
    return TaskRef(t->ptrs[GUARDIAN4_PTR_MARK], t->work[GUARDIAN4_WORK_MARK_SERIAL]);
}

// The three figure models that play as one: the rear model and the centre's and
// front part's (absent when a part is gone).
struct Figure {
    // Index 0 is the rear model, 1 the centre's and 2 the front's. The solid tops and the defeat
    // sparks rely on this order.
    AnimInstance* m[3];
};
// Built afresh for each use, because the centre or front task can end between frames and take its
// model with it.
Figure figure(Task* t)
{
    Task* c = centre_of(t);
    Task* f = front_of(t);
    return {{model(t, GUARDIAN4_PTR_REAR), c ? static_cast<AnimInstance*>(c->ptrs[GUARDIAN4_CENTRE_PTR_MODEL]) : nullptr,
             f ? static_cast<AnimInstance*>(f->ptrs[GUARDIAN4_FRONT_PTR_MODEL]) : nullptr}};
}

// A whole-frame tween length; never below one frame.
int32_t frames_of(float frames)
{
    // The fraction is dropped: a tempo of 1.5 on 60 frames gives 90, while 0.4 would give 0 and is
    // raised to 1.
    const int32_t n = int32_t(int16_t(int32_t(frames)));
    return n < 1 ? 1 : n;
}

// One frame of the figure's move; true when the rear model's move completed.
bool figure_step(Figure& f)
{
    // The rear model alone sets the timing. The other two are stepped too, but their results are
    // ignored, so the three change keys together. Without a rear model no move is ever reported as
    // complete.
    const bool done = f.m[0] && anim_tween_step(f.m[0]);
    for (int i = 1; i < 3; i++)
        if (f.m[i])
            anim_tween_step(f.m[i]);
    return done;
}

// With `tween` false the models stand on the new key without starting towards the one after, which
// leaves the caller free to choose a different move.
void figure_next_key(Figure& f, float factor, bool tween)
{
    for (AnimInstance* m : f.m)
        if (m) {
            anim_set_key(uint16_t(m->key + 1), m);
            if (tween)
                anim_tween_next_key(m, factor);
        }
}

void figure_to_key(Figure& f, uint16_t sequence, uint16_t key, int32_t frames)
{
    for (AnimInstance* m : f.m)
        if (m)
            anim_tween_to_key(m, sequence, key, frames);
}

// The figure stands at (sequence, key) and moves on at the factor. A set with
// fewer sequences than asked for plays its first.
void figure_set(Figure& f, uint16_t sequence, uint16_t key, float factor)
{
    for (AnimInstance* m : f.m)
        if (m) {
            const bool has = m->set && m->set->sequence_count > sequence;
            anim_set_sequence(has ? sequence : 0, m, key);
            anim_tween_next_key(m, factor);
        }
}

// Running the models: on the rear model's completed move all three take the
// next key and move on at the factor.
void run_models(Task* t, float factor)
{
    Figure f = figure(t);
    if (figure_step(f))
        figure_next_key(f, factor, true);
}

// True comes just on the frame a key is completed. Callers use that to stretch the hand's tempo
// once per key rather than once per frame.
bool run_hand(Task* t, float factor)
{
    AnimInstance* hand = model(t, GUARDIAN4_PTR_HAND);
    if (!hand || !anim_tween_step(hand))
        return false;
    anim_set_key(uint16_t(hand->key + 1), hand);
    anim_tween_next_key(hand, factor);
    return true;
}

// The hand's base (rear part 0) in room coordinates.
GuardianPartPose base_of(Task* t)
{
    const GuardianPartPose p = guardian_part_pose(model(t, GUARDIAN4_PTR_REAR), 0);
    return {t->x + p.x, t->y + p.y, p.angle};
}

void set_red(Task* t, uint8_t red)
{
    for (auto& c : t->sprite.corner_colours)
        c[0] = red;
}

// Both times scale with the tempo. At 1.5 the shot comes at frame 120 and the hand leaves after
// 330; at 0.5 these are 40 and 110. Phase 2 calls this again with its new tempo.
void set_work(Task* t, float tempo)
{
    t->work[GUARDIAN4_WORK_SHOT_AT] = int32_t(int16_t(int32_t(tempo * 80.0f)));
    t->work[GUARDIAN4_WORK_HOLD_FRAMES] = int32_t(int16_t(int32_t(tempo * 220.0f)));
}

void reach_setup(Task* t)
{
    t->work[GUARDIAN4_WORK_LAST_ATTACK] = GUARDIAN4_ATTACK_REACH;
    Figure f = figure(t);
    figure_to_key(f, REACH_SEQUENCE, 1, frames_of(t->floats[GUARDIAN4_FLOAT_TEMPO] * 60.0f));
    // The hand must start from rest: extend() adds to this speed each frame, and a leftover value
    // would make it leap.
    t->floats[GUARDIAN4_FLOAT_REACH_SPEED] = 0.0f;
    play(SE_HAND_UP, 1.0f, 75.0f);
    t->state = GUARDIAN4_REACH;
}

void charge_setup(Task* t, const Task* shaft)
{
    t->work[GUARDIAN4_WORK_LAST_ATTACK] = GUARDIAN4_ATTACK_CHARGE;
    // The charge length from the data, scaled by the tempo. The figure's move is at least one
    // frame long, while the count below keeps d as it is.
    const int32_t d = int32_t(float(shaft->ints[GUARDIAN4_INT_CHARGE]) * t->floats[GUARDIAN4_FLOAT_TEMPO]);
    Figure f = figure(t);
    figure_to_key(f, CHARGE_SEQUENCE, 1, frames_of(float(d)));
    t->work[GUARDIAN4_WORK_FRAMES] = d;
    if (Task* c = centre_of(t)) {
        c->floats[GUARDIAN4_CENTRE_FLOAT_GLOW_SCALE] = 1.0f;
        // The rate spreads a growth of 2.2 over the charge: with d = 110 it is 0.02 a frame. A d
        // of 0 takes the fixed rate and so avoids the division.
        c->floats[GUARDIAN4_CENTRE_FLOAT_GLOW_RATE] = d != 0 ? 2.2f / float(d) : 0.5f;
        c->anim_seq = CORE_FIRST_CELL;
        c->work[0] = c->work[3] = c->work[4] = 0;
    }
    const GuardianPartPose b = base_of(t);
    // The pushed pointer becomes the effect's ptrs[0]. Through it the effect follows the body,
    // reads the remaining frames and sees when the charge state ends.
    task_push_ptr(t);
    world_spawn_at(b.x, b.y - 8.0f);
    slot_spawn(int16_t(t->list + PARTS_LIST_STEP), guardian4_charge_create);
    t->state = GUARDIAN4_CHARGE;
}

// The attack once the eye is wide open.
void choose_attack(Task* t, const Task* shaft)
{
    // The last attack weighs the next. In phase 1 the first is a reach, then a repeat has 2
    // chances in 10 and a change 8. In phase 2 a reach follows a reach 2 times in 10 and a charge
    // 6 times in 10; with no attack before, it is 5 in 10.
    const int32_t r = rng_below(10);
    const int32_t last = t->work[GUARDIAN4_WORK_LAST_ATTACK];
    bool reach;
    if (t->work[GUARDIAN4_WORK_PHASE2] == 0)
        reach = last == GUARDIAN4_ATTACK_NONE || (last == GUARDIAN4_ATTACK_REACH ? r >= 8 : r <= 7);
    else if (last == GUARDIAN4_ATTACK_REACH)
        reach = r == 3 || r == 8;
    else if (last == GUARDIAN4_ATTACK_CHARGE)
        reach = r == 0 || r == 2 || r == 3 || r == 5 || r == 7 || r == 8;
    else
        reach = r == 2 || r == 4 || r == 5 || r == 6 || r == 7;
    if (reach)
        reach_setup(t);
    else
        charge_setup(t, shaft);
}

void hand_shot(Task* t, const Task* shaft)
{
    // Used for the main shot and for the second one in phase 2. The two ints arrive as the shot's
    // speed and damage and the float as its aim, so the order within each kind matters.
    const GuardianPartPose b = base_of(t);
    task_push_int(shaft->ints[GUARDIAN4_INT_SHOT_FIRST]);
    task_push_int(shaft->ints[GUARDIAN4_INT_SHOT_FIRST + 1]);
    task_push_float(t->floats[GUARDIAN4_FLOAT_AIM]);
    task_push_ptr(t);
    // The start lies 20 pixels below the hand's full reach, the same point guardian4_aim_hand
    // measures from, so that the aim and the flight agree.
    world_spawn_at(b.x, b.y - (t->floats[GUARDIAN4_FLOAT_REACH] - 20.0f));
    slot_spawn(ATTACK_LIST, guardian4_hand_shot_create);
    play(SE_SHOT, 1.0f, 275.0f);
    if (Task* c = centre_of(t))
        c->work[GUARDIAN4_CENTRE_WORK_MUZZLE] = 255;
}

// The hand rises by its speed, which grows by `push`, up to the top.
void extend(Task* t, float push)
{
    float& reach = t->floats[GUARDIAN4_FLOAT_REACH];
    // Once the hand is at the top nothing more is added, so its speed stops growing as well.
    if (!(reach < REACH_TOP))
        return;
    float& speed = t->floats[GUARDIAN4_FLOAT_REACH_SPEED];
    // The speed grows before it is used. With a push of 0.45 from rest the reach is 316.35 after
    // 37 frames and hits the top on the 38th.
    speed += push;
    reach += speed;
    // The clamp makes the top an exact value, which the reach and aim states test for to know that
    // the hand has arrived.
    if (reach > REACH_TOP)
        reach = REACH_TOP;
}

// States 3 and 4 run the figure back to sequence 0 and play it there.
void models_home(Task* t)
{
    Figure f = figure(t);
    // Read before the step, to tell which move is ending. The first one to finish is the tween
    // back, which places the figure in sequence 0; later ones just take the next key.
    const bool home = f.m[0] && f.m[0]->sequence == 0;
    if (!figure_step(f))
        return;
    if (home)
        figure_next_key(f, t->floats[GUARDIAN4_FLOAT_TEMPO], true);
    else
        figure_set(f, 0, 0, t->floats[GUARDIAN4_FLOAT_TEMPO]);
}

void steer_shaft(Task* t, Task* shaft)
{
    float& speed = shaft->floats[GUARDIAN4_SHAFT_FLOAT_SPEED];
    if (t->life < 1) {
        // Multiplying by 0.975 alone would approach 0 without stopping, so at 0.1 or below the
        // speed is set to 0.
        speed = speed > STOPPED_BELOW ? speed * BRAKE : 0.0f;
        return;
    }
    switch (t->state) {
    case GUARDIAN4_CLOSING:
    case GUARDIAN4_WAITING:
    case GUARDIAN4_DEFEAT:
    case GUARDIAN4_RISING:
    case GUARDIAN4_SETTLING:
        speed *= BRAKE;
        break;
    default:
        // In the attacking states the speed closes 2.5 percent of the gap to its target per frame:
        // from 0 towards 4 it goes to 0.1, then 0.1975. The change is gradual in both directions.
        speed += (shaft->floats[GUARDIAN4_SHAFT_FLOAT_TARGET] - speed) * FOLLOW;
        break;
    }
}

void settling(Task* t, Task* shaft)
{
    float& rise = t->floats[GUARDIAN4_FLOAT_RISE];
    // The rise enters at -20 and gains 2.24 a frame, so the body slows over 8 more frames and
    // climbs 79.36 pixels. On the ninth it would be 0.16, which ends the climb.
    rise += SETTLE;
    run_models(t, 1.0f);
    const bool rising = !(rise > 0.0f);
    float& hand_tempo = t->floats[GUARDIAN4_FLOAT_HAND_TEMPO];
    if (rising) {
        t->y += rise;
        if (run_hand(t, hand_tempo * HAND_SETTLE_GROWTH))
            hand_tempo *= HAND_SETTLE_GROWTH;
        return;
    }
    run_hand(t, 1.0f);
    // Put back to 0 each frame. The 2.24 added at the next call then makes it positive again, so
    // the climbing branch is not entered a second time.
    rise = 0.0f;
    if (t->anim_seq > GUARDIAN4_EYE_SHUT) {
        // The eye shuts by one cell every 8 frames. The count starts from the 0 set when the rise
        // ended.
        if (++t->work[GUARDIAN4_WORK_FRAMES] % EYE_BLINK == 0)
            t->anim_seq--;
        return;
    }
    Task* c = centre_of(t);
    // The fight waits until the centre's count has passed 3. With the centre gone there is nothing
    // to wait for and it starts at once.
    if (c && c->work[GUARDIAN4_CENTRE_WORK_PULLED_IN] <= 3)
        return;
    t->state = GUARDIAN4_WAITING;
    // The scroll starts the fight from a standstill, and steer_shaft then builds it up once an
    // attack begins. The shaft's state and the centre's flag change on the same frame as the
    // body's, so the parts agree.
    shaft->floats[GUARDIAN4_SHAFT_FLOAT_SPEED] = 0.0f;
    shaft->state = GUARDIAN4_SHAFT_FIGHT;
    hand_tempo = 1.0f;
    if (c)
        c->work[GUARDIAN4_CENTRE_WORK_FIGHT] = 0;
}

void closing(Task* t)
{
    // The count has to exceed 10, so the eye closes by one cell every 11 frames.
    if (++t->work[GUARDIAN4_WORK_FRAMES] > CLOSING_STEP) {
        t->anim_seq--;
        t->work[GUARDIAN4_WORK_FRAMES] = 0;
    }
    run_models(t, t->floats[GUARDIAN4_FLOAT_TEMPO]);
    float& hand_tempo = t->floats[GUARDIAN4_FLOAT_HAND_TEMPO];
    // While the eye is still fairly open the hand runs at a plain factor of 1. From cell 6 down
    // each completed key makes it slower by a quarter.
    if (t->anim_seq >= 7)
        run_hand(t, 1.0f);
    else if (run_hand(t, hand_tempo * HAND_CLOSE_GROWTH))
        hand_tempo *= HAND_CLOSE_GROWTH;
    if (t->anim_seq > GUARDIAN4_EYE_SHUT)
        return;
    // The stretched hand tempo is put back to the body's own here; otherwise the slowdown would
    // carry over into the next attack and build up.
    hand_tempo = t->floats[GUARDIAN4_FLOAT_TEMPO];
    t->floats[GUARDIAN4_FLOAT_AIM] = 0.0f;
    t->work[GUARDIAN4_WORK_HOLDING] = 0;
    t->state = GUARDIAN4_WAITING;
}

void waiting(Task* t, const Task* shaft)
{
    run_models(t, t->floats[GUARDIAN4_FLOAT_TEMPO]);
    // Nothing in this function opens the eye; it waits for the cell to reach open. The frame count
    // is cleared first because the aiming state counts up from it.
    if (t->anim_seq == GUARDIAN4_EYE_OPEN) {
        t->work[GUARDIAN4_WORK_FRAMES] = 0;
        choose_attack(t, shaft);
        return;
    }
    // No hand is holding: the count is brought back to 0 if it fell below, and an eye that is
    // partly open starts to close.
    if (t->work[GUARDIAN4_WORK_HOLDING] < 1) {
        t->work[GUARDIAN4_WORK_HOLDING] = 0;
        if (t->anim_seq > GUARDIAN4_EYE_SHUT) {
            t->work[GUARDIAN4_WORK_FRAMES] = 0;
            t->state = GUARDIAN4_CLOSING;
        }
    }
}

void reach(Task* t, const Task* shaft)
{
    run_hand(t, t->floats[GUARDIAN4_FLOAT_HAND_TEMPO]);
    if (t->floats[GUARDIAN4_FLOAT_REACH] < REACH_TOP) {
        extend(t, REACH_PUSH);
        // While the hand rises a spore is thrown on every second frame. The tick is cleared just
        // once, when the body is made, so it carries on from one reach to the next.
        if (++t->work[GUARDIAN4_WORK_SPORE_TICK] % 2 == 0) {
            const GuardianPartPose b = base_of(t);
            task_push_int(shaft->ints[GUARDIAN4_INT_SPORE_FIRST]);
            task_push_int(shaft->ints[GUARDIAN4_INT_SPORE_FIRST + 1]);
            task_push_ptr(t);
            // Spores start at the full reach, where the eye is, unlike the hand shot, which starts
            // 20 pixels lower.
            world_spawn_at(b.x, b.y - t->floats[GUARDIAN4_FLOAT_REACH]);
            slot_spawn(ATTACK_LIST, guardian4_spore_create);
            play(SE_SPORE, 122.0f / 127.0f, 50.0f);
        }
    }
    Figure f = figure(t);
    // Read before the step. The first move to finish is the one leading into the reach sequence,
    // so the figure is then set in it at key 1; a later one moves on from there.
    const bool in_reach = f.m[0] && f.m[0]->sequence == REACH_SEQUENCE;
    if (!figure_step(f))
        return;
    const float tempo = t->floats[GUARDIAN4_FLOAT_TEMPO];
    if (!in_reach) {
        figure_set(f, REACH_SEQUENCE, 1, tempo);
        return;
    }
    // The key advances without a tween because at key 2 the figure goes back to sequence 0
    // instead. That takes 60 frames times the tempo, 90 at a tempo of 1.5, and the aiming state
    // sees it through.
    figure_next_key(f, tempo, false);
    if (f.m[0]->key != 2) {
        for (AnimInstance* m : f.m)
            if (m)
                anim_tween_next_key(m, tempo);
        return;
    }
    figure_to_key(f, 0, 0, frames_of(tempo * 60.0f));
    t->state = GUARDIAN4_AIM;
}

void aim_and_fire(Task* t, const Task* shaft)
{
    run_hand(t, t->floats[GUARDIAN4_FLOAT_HAND_TEMPO]);
    // The figure may finish its move before the hand is fully up, so this state goes on raising
    // it, with the gentler push.
    extend(t, AIM_PUSH);
    int32_t& frames = t->work[GUARDIAN4_WORK_FRAMES];
    // The count runs only at the top, so the shot and hold times start when the hand has arrived,
    // however long the rise took.
    if (!(t->floats[GUARDIAN4_FLOAT_REACH] < REACH_TOP)) {
        frames++;
        if (frames > t->work[GUARDIAN4_WORK_HOLD_FRAMES]) {
            t->state = GUARDIAN4_RETURN;
            play(SE_HAND_UP, 1.0f, 30.0f);
            // The hand also starts its way down from rest, since the return uses the same speed
            // slot.
            t->floats[GUARDIAN4_FLOAT_REACH_SPEED] = 0.0f;
            frames = 0;
        } else if (frames == t->work[GUARDIAN4_WORK_SHOT_AT]) {
            hand_shot(t, shaft);
        }
    }
    // The state is tested again because the branch above may have just started the return and
    // cleared the count, which would pass this limit. Aiming ends after 60 frames at the top: with
    // a tempo of 1.5 the shot at 120 keeps an aim 60 frames old.
    if (t->state == GUARDIAN4_AIM && frames < SHOT_AIM_FRAMES)
        guardian4_aim_hand(t);
    models_home(t);
}

void hand_return(Task* t, const Task* shaft)
{
    run_hand(t, t->floats[GUARDIAN4_FLOAT_HAND_TEMPO]);
    float& reach = t->floats[GUARDIAN4_FLOAT_REACH];
    float& aim = t->floats[GUARDIAN4_FLOAT_AIM];
    if (reach > 0.0f) {
        float& speed = t->floats[GUARDIAN4_FLOAT_REACH_SPEED];
        // The descent gathers 0.25 a frame. From 320 the hand has come down 116.25 by frame 30 and
        // is home on frame 51, so the second shot still leaves a raised hand.
        speed += AIM_PUSH;
        reach -= speed;
    }
    bool aimed = false;
    if (t->work[GUARDIAN4_WORK_PHASE2] != 0) {
        const int32_t frames = ++t->work[GUARDIAN4_WORK_FRAMES];
        if (frames == SECOND_SHOT_AT)
            hand_shot(t, shaft);
        // In phase 2 the hand follows the player for frames 1 to 9, then eases back. The second
        // shot at frame 30 therefore goes out at the partly eased aim.
        if (frames < SECOND_SHOT_AIM) {
            guardian4_aim_hand(t);
            aimed = true;
        }
    }
    // The aim loses a quarter of its distance to upright per frame, by the shorter way round: 100
    // becomes 75 and 300 becomes 315.
    if (!aimed)
        aim = aim < 180.0f ? aim - aim / 4.0f : aim + (360.0f - aim) / 4.0f;
    // Down to 0 ends the return: a hand that stopped exactly at 0 would wait there for ever.
    if (!(reach > 0.0f)) {
        reach = 0.0f;
        aim = 0.0f;
        t->work[GUARDIAN4_WORK_FRAMES] = 0;
        t->state = GUARDIAN4_CLOSING;
    }
    models_home(t);
}

void charge(Task* t)
{
    run_hand(t, t->floats[GUARDIAN4_FLOAT_HAND_TEMPO]);
    // The charge effect copies this count each frame to decide whether its rays may restart. The
    // end of the state depends on the figure's move, not on this number.
    t->work[GUARDIAN4_WORK_FRAMES]--;
    Figure f = figure(t);
    if (!figure_step(f))
        return;
    figure_set(f, CHARGE_SEQUENCE, 1, t->floats[GUARDIAN4_FLOAT_TEMPO]);
    // The beam numbers its segments from this count. Starting at 0 gives the very first segment
    // its boxes and lets the opening sound play.
    t->work[GUARDIAN4_WORK_FRAMES] = 0;
    t->state = GUARDIAN4_BEAM;
    rumble(t, 30);
}

void beam_ends(Task* t)
{
    if (t->work[GUARDIAN4_WORK_PHASE2] == 0) {
        t->state = GUARDIAN4_CLOSING;
        return;
    }
    // In phase 2 the body closes 2 times in 10, charges again 2 times and reaches 6 times.
    const int32_t r = rng_below(10);
    if (r == 0 || r == 3) {
        t->state = GUARDIAN4_CLOSING;
    } else if (r == 8 || r == 9) {
        t->state = GUARDIAN4_CHARGE;
    } else {
        // The state is entered without reach_setup, so the sound is played here and LAST_ATTACK
        // still names the charge. reach() brings the figure into its sequence when the current
        // move ends.
        play(SE_HAND_UP, 1.0f, 75.0f);
        t->state = GUARDIAN4_REACH;
    }
}

void beam(Task* t, const Task* shaft)
{
    float& aim = t->floats[GUARDIAN4_FLOAT_AIM];
    const Task* p = player();
    if (t->work[GUARDIAN4_WORK_PHASE2] != 0 && p) {
        const float px = p->x + 20.0f;
        // In phase 2 the beam leans up to 10 degrees towards the player: left of 240 the target is
        // 350, right of 400 it is 10, and between them straight up. At 0.75 a frame a full lean
        // from upright takes 14 frames.
        const float target = px < 240.0f ? 350.0f : px > 400.0f ? 10.0f : 0.0f;
        aim = math_turn_angle_toward(aim, target, BEAM_TURN);
    }
    int32_t& frames = t->work[GUARDIAN4_WORK_FRAMES];
    const GuardianPartPose b = base_of(t);
    // The aim counts from straight up, but the segment needs a heading from the right: 350 becomes
    // 260, 0 becomes 270 and 10 becomes 280.
    task_push_float(aim < 90.0f ? aim + 270.0f : aim - 90.0f);
    // These arrive as the segment's ints 0 and 1, damage and then frame number. The frame number
    // decides which segments carry boxes, so it must be pushed before the count goes up below.
    task_push_int(shaft->ints[GUARDIAN4_INT_BEAM]);
    task_push_int(frames);
    task_push_ptr(t);
    world_spawn_at(b.x, b.y - 126.0f);
    slot_spawn(ATTACK_LIST, guardian4_beam_create);
    if (frames == 0)
        play(SE_BEAM, 1.0f, 100.0f);
    if (frames % 5 == 0) {
        play(SE_BEAM_HUM, 107.0f / 127.0f, -175.0f);
        play(SE_BEAM_ROAR, 100.0f / 127.0f, -225.0f);
    }
    frames++;
    run_hand(t, t->floats[GUARDIAN4_FLOAT_HAND_TEMPO]);

    Figure f = figure(t);
    // Read before the step so that the branches below know which key the finished move belonged
    // to.
    const uint16_t key = f.m[0] ? f.m[0]->key : 0;
    if (!figure_step(f))
        return;
    const float tempo = t->floats[GUARDIAN4_FLOAT_TEMPO];
    // The first move to finish leaves key 1 and starts the way back over 180 frames times the
    // tempo, while the beam goes on. The next one to finish finds another key and ends the attack.
    if (key == 1) {
        figure_next_key(f, tempo, false);
        figure_to_key(f, 0, 0, frames_of(tempo * 180.0f));
        return;
    }
    figure_set(f, 0, 0, tempo);
    // Cleared before the next state is chosen, because closing counts up from it and the aiming
    // after a reach relies on it too.
    frames = 0;
    beam_ends(t);
}

// ---- the defeat ----

void defeat_sparks(Task* t, float sx, float sy)
{
    Task* mark = mark_ref(t).get();
    const Figure f = figure(t);
    // `model` is the index into Figure: 0 rear, 1 centre, 2 front. The parts are spread over the
    // three models so that the sparks come from the whole figure.
    static const struct {
        int model, part;
    } sparks[6] = {{0, 3}, {0, 7}, {0, 0}, {1, 3}, {1, 5}, {2, 2}};
    for (const auto& s : sparks) {
        const GuardianPartPose p = guardian_part_pose(f.m[s.model], s.part);
        fx_spawn_converging_spark(mark, t->x - sx + p.x, t->y - sy + p.y);
    }
}

// While the models stand at key 0 they run to key 1 and stop there.
void defeat_models(Task* t)
{
    Figure f = figure(t);
    // The key test comes first, so once the models have reached key 1 they are not stepped again
    // and hold that pose through the rest of the defeat and the fade.
    if (f.m[0] && f.m[0]->key == 0 && figure_step(f))
        figure_next_key(f, 1.0f, false);
}

void defeat(Task* t, float sx, float sy)
{
    int32_t& frames = t->work[GUARDIAN4_WORK_FRAMES];
    // The -1 left by defeat_blow marks the first frame, so the music, the sound and the change of
    // pose happen once.
    if (frames == -1) {
        guardian_defeat_slow();
        guardian_defeat_music();
        se_play(SE_FALLEN, SE_PRIORITY);
        frames = 0;
        t->depth = object_depth_base + 2;
        // The drop is worked out from the pose and reach at the moment of defeat. It has to come
        // before figure_set, which replaces that pose.
        if (Task* c = centre_of(t))
            c->floats[GUARDIAN4_CENTRE_FLOAT_DROP] =
                guardian_part_pose(model(t, GUARDIAN4_PTR_REAR), 0).y + 20.0f - t->floats[GUARDIAN4_FLOAT_REACH];
        Figure f = figure(t);
        figure_set(f, DEFEAT_SEQUENCE, 0, 1.0f);
    }
    // The count stays at 20 for a single call: it reaches 20 at the end of one, the sparks appear
    // in the next, and that call then moves on to the fading.
    if (frames == SPARK_AT)
        defeat_sparks(t, sx, sy);
    defeat_models(t);
    // The count does not start until the red flash is gone. The after-hit function takes it down
    // by 15 a call, 17 calls from 255, so that function must stay in place until this state ends.
    if (t->sprite.corner_colours[0][0] != 0)
        return;
    if (++frames > SPARK_AT) {
        t->floats[GUARDIAN4_FLOAT_REACH] = 0.0f;
        t->state = GUARDIAN4_FADING;
        t->after_hit_fn = nullptr;
    }
}

void fading(Task* t)
{
    uint8_t(&c)[4][4] = t->sprite.corner_colours;
    for (auto& corner : c)
        corner[3] = uint8_t(corner[3] > 2 ? corner[3] - 2 : 0);
    defeat_models(t);
    // Two comes off 255 each frame, giving 1 on the 127th, so the fade ends below 2 and the last
    // step is set to 0 directly.
    if (c[0][3] >= 2)
        return;
    for (auto& corner : c)
        corner[3] = 0;
    const TaskRef mark = mark_ref(t);
    // The body stays here, already faded out, until the defeat mark is idle; the victory takes
    // that same mark over.
    if (!guardian_mark_idle(mark))
        return;
    t->state = GUARDIAN4_BANNER;
    t->work[GUARDIAN4_WORK_FRAMES] = 0;
    Task* action = guardian_victory_start(
        mark, {VICTORY_ACTION, BANNER, VICTORY_MUSIC, BGM_MODE_PLAY, 0, VICTORY_FRAMES});
    // The victory's action replaces the mark in this slot, with its serial, so that let_go later
    // acts on the action.
    t->ptrs[GUARDIAN4_PTR_MARK] = action;
    t->work[GUARDIAN4_WORK_MARK_SERIAL] = int32_t(action->serial);
}

// The victory's end: the player is let go to fall out of the shaft, whose floor
// is gone, and the shaft's end state tells the controller to wait for the fall.
void let_go(Task* t, Task* shaft)
{
    guardian_let_go(mark_ref(t));
    shaft->state = GUARDIAN4_SHAFT_END;
}

void defeat_blow(Task* t, Task* shaft)
{
    t->floats[GUARDIAN4_FLOAT_REACH_SPEED] = 0.0f;
    // This ends the damaging boxes and the solid tops together, since both are registered in the
    // post update. The player can no longer be hurt by the body or stand on it.
    t->post_update_fn = nullptr;
    // Tells defeat() that its opening steps have not run yet.
    t->work[GUARDIAN4_WORK_FRAMES] = -1;
    t->work[GUARDIAN4_WORK_PHASE2] = 0;
    t->work[GUARDIAN4_WORK_UNUSED] = 0;
    if (shaft) {
        shaft->work[GUARDIAN4_SHAFT_WORK_FIGHT] = 0;
        shaft->state = GUARDIAN4_SHAFT_DEFEAT;
    }
    t->state = GUARDIAN4_DEFEAT;
    Task* mark = fx_spawn_defeat_mark(MARK_X, MARK_Y, foreground_depth);
    // Pointer and serial are stored as a pair; mark_ref needs both to tell whether the mark still
    // exists.
    t->ptrs[GUARDIAN4_PTR_MARK] = mark;
    t->work[GUARDIAN4_WORK_MARK_SERIAL] = int32_t(mark->serial);
    if (Task* c = centre_of(t)) {
        c->life = 0;
        c->work[GUARDIAN4_CENTRE_WORK_PULLED_IN] = 0;
    }
    guardian_defeat_lock();
    guardian_defeat_blow();
}

void log_flag(const Task* t)
{
    const int32_t flag = t->ints[GUARDIAN4_INT_FLAG];
    // A flag outside 0 to 4095 means there is nothing to set, and it would not index the flags.
    if (flag < 0 || flag >= FLAG_COUNT)
        return;
    const int32_t value = t->ints[GUARDIAN4_INT_FLAG_VALUE];
    flag_op(uint8_t(value), FLAG_OP_SET, uint16_t(flag));
    // A message is logged just for a value of 1 with the quiet bit clear, and a message number of
    // 0 means the flag has none.
    if (value == 1 && (flag_words[1] & FW1_QUIET_LOG) == 0)
        if (const int32_t message = scriptdata_message_for_flag(flag))
            scriptdata_log_message(message);
}

Task* spawn_part(Task* t, TaskFn creator)
{
    task_push_ptr(t);
    world_spawn_at(t->x, t->y);
    return slot_spawn(int16_t(t->list + PARTS_LIST_STEP), creator);
}

}  // namespace

float guardian4_tempo(int32_t level)
{
    // Each level takes off a quarter: level 0 gives 1.5, level 2 gives 1.0 and level 5 gives 0.25.
    // Since the tempo multiplies frame counts, a higher level means shorter moves.
    const float tempo = 1.75f - float(level + 1) * 0.25f;
    return tempo < TEMPO_MIN ? TEMPO_MIN : tempo;
}

// ================================================================ controller

void guardian4_create(Task* t)
{
    t->life = 0;
    t->state = GUARDIAN4_CTL_WAIT;
    t->anim_seq = 0;
    t->orient = 0;
    t->post_update_fn = nullptr;
    t->queue_draw_fn = nullptr;
    t->draw_fn = nullptr;
    t->update_fn = guardian4_controller_update;
    t->after_hit_fn = guardian4_controller_hit;
    t->destroy_fn = guardian_room_release;
    guardian_start_free();
}

bool guardian4_controller_hit(Task* t)
{
    // The shaft is made once: the state leaves WAIT below, and later calls return here.
    if (t->state != GUARDIAN4_CTL_WAIT)
        return true;
    float sx = 0.0f, sy = 0.0f;
    if (t->view <= 1)
        room_get_scroll(t->view, &sx, &sy);
    // The whole set of 32 ints is handed on, so the shaft holds them at the same indices and the
    // body's states can read attack speeds and damage from it.
    for (int i = 0; i < 32; i++)
        task_push_int(t->ints[i]);
    world_spawn_at(sx, sy);
    Task* shaft = slot_spawn(SHAFT_LIST, guardian4_shaft_create);
    t->ptrs[GUARDIAN4_CTL_PTR_SHAFT] = shaft;
    t->work[GUARDIAN4_CTL_WORK_SHAFT_SERIAL] = int32_t(shaft->serial);
    t->state = GUARDIAN4_CTL_FIGHT;
    return true;
}

bool guardian4_controller_update(Task* t)
{
    switch (t->state) {
    case GUARDIAN4_CTL_FIGHT: {
        const Task* shaft = guardian4_shaft_of(t, GUARDIAN4_CTL_PTR_SHAFT, GUARDIAN4_CTL_WORK_SHAFT_SERIAL);
        // A shaft or body the pool could not give: the fight ends unbeaten.
        if (!shaft || shaft->work[GUARDIAN4_SHAFT_WORK_NO_BODY] != 0) {
            t->life = 1;
            return false;
        }
        const Task* p = player();
        // let_go puts the shaft into its end state, which lies between these two. The white fade
        // then waits until the player has fallen more than 480 down.
        if (shaft->state > GUARDIAN4_SHAFT_DEFEAT && shaft->state < GUARDIAN4_SHAFT_CREATED && p &&
            p->y > PLAYER_FALLEN) {
            fade_start(255, 255, 255, 0, 5);
            t->state = GUARDIAN4_CTL_FADE;
        }
        break;
    }
    case GUARDIAN4_CTL_FADE:
        if (fade_resume())
            return false;
        break;
    default:
        break;
    }
    return true;
}

// ================================================================ body

void guardian4_body_create(Task* t)
{
    Task* shaft = static_cast<Task*>(t->ptrs[GUARDIAN4_PTR_SHAFT]);
    t->depth = object_depth_base + 4;
    t->z = float(int16_t(t->depth));
    t->layer = 0;
    t->life = t->ints[GUARDIAN4_INT_LIFE];
    t->anim_seq = GUARDIAN4_EYE_OPEN;
    t->orient = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->state = GUARDIAN4_RISING;
    t->sprite.valid = 0;
    sprite_set_colours(&t->sprite, 0, 0, 0, 255);
    sprite_init_on_field_texture(&t->sprite);
    t->update_fn = guardian4_update;
    t->after_hit_fn = guardian4_body_hit;
    t->post_update_fn = guardian4_body_post_update;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->draw_fn = guardian4_body_draw;
    t->destroy_fn = guardian4_body_destroy;
    t->work[GUARDIAN4_WORK_SHAFT_SERIAL] = shaft ? int32_t(shaft->serial) : 0;

    Task* centre = spawn_part(t, guardian4_centre_create);
    // Each part is kept as pointer and serial, so centre_of and front_of can notice when it has
    // gone.
    t->ptrs[GUARDIAN4_PTR_CENTRE] = centre;
    t->work[GUARDIAN4_WORK_CENTRE_SERIAL] = int32_t(centre->serial);
    Task* front = spawn_part(t, guardian4_front_create);
    t->ptrs[GUARDIAN4_PTR_FRONT] = front;
    t->work[GUARDIAN4_WORK_FRONT_SERIAL] = int32_t(front->serial);
    // The body owns these two models and frees them in its destroy function; the centre's and
    // front's are reached through their own tasks.
    for (int n : {GUARDIAN4_PTR_REAR, GUARDIAN4_PTR_HAND}) {
        AnimInstance* m = anim_create(n == GUARDIAN4_PTR_REAR ? GUARDIAN4_SET_REAR : GUARDIAN4_SET_HAND);
        t->ptrs[n] = m;
        anim_set_sequence(0, m, 0);
        anim_tween_next_key(m, 1.0f);
    }
    // The follower stands for the eye. The open eye's box is registered in its name, so damage to
    // the eye arrives on it and stays apart from blows on the armour, which land on the body
    // itself.
    Task* proxy = obj_attach_follower(t);
    t->ptrs[GUARDIAN4_PTR_PROXY] = proxy;
    t->work[GUARDIAN4_WORK_PROXY_SERIAL] = proxy ? int32_t(proxy->serial) : 0;
    t->ptrs[GUARDIAN4_PTR_MARK] = nullptr;

    float sx, sy;
    room_get_scroll(t->view, &sx, &sy);
    int32_t missing = 0;
    for (int side = 0; side < 2; side++) {
        task_push_ptr(t);
        task_push_int(side);
        task_push_int(t->ints[GUARDIAN4_INT_LID_LIFE]);
        task_push_int(t->ints[GUARDIAN4_INT_LID_CONTACT]);
        // The lid hands start 80 pixels outside the screen, at -80 and at 640 + 80 = 720, and
        // halfway down it.
        world_spawn_at(sx + (side == 0 ? LID_LEFT : LID_RIGHT), sy + LID_Y);
        // A serial of 0 means the hand could not be made. The number missing is kept below.
        missing += slot_spawn(LID_LIST, guardian4_lid_hand_create)->serial == 0;
    }

    t->work[GUARDIAN4_WORK_LAST_ATTACK] = GUARDIAN4_ATTACK_NONE;
    for (int i = 3; i <= 6; i++)
        t->work[i] = 0;
    t->work[GUARDIAN4_WORK_FRAMES] = 0;
    t->work[GUARDIAN4_WORK_SPORE_TICK] = 0;
    t->work[GUARDIAN4_WORK_HANDS_MISSING] = missing;
    const float tempo = guardian4_tempo(t->ints[GUARDIAN4_INT_LEVEL]);
    t->floats[GUARDIAN4_FLOAT_TEMPO] = tempo;
    t->floats[GUARDIAN4_FLOAT_RISE] = -20.0f;
    t->floats[GUARDIAN4_FLOAT_REACH] = t->floats[GUARDIAN4_FLOAT_AIM] = 0.0f;
    t->floats[GUARDIAN4_FLOAT_REACH_SPEED] = 0.0f;
    // The hand has its own copy because settling and closing stretch it key by key while the
    // body's tempo must stay as it is.
    t->floats[GUARDIAN4_FLOAT_HAND_TEMPO] = tempo;
    set_work(t, tempo);
    fade_start_shake_xy(15, 0.0f, 1.0f, 5);
    rumble(t, 15);
    se_play_entry(se_entry_for_id(SE_RISE), SE_RISE, SE_PRIORITY, 100.0f / 127.0f, 0.0f, 0.5f);
    log_flag(t);
}

bool guardian4_update(Task* t)
{
    Task* shaft = shaft_of(t);
    // The states below use the shaft without testing it, so the body ends as soon as the shaft has
    // gone.
    if (!shaft)
        return false;
    steer_shaft(t, shaft);
    float sx, sy;
    room_get_scroll(t->view, &sx, &sy);
    switch (t->state) {
    case GUARDIAN4_RISING:
        t->y += t->floats[GUARDIAN4_FLOAT_RISE];
        run_models(t, 1.0f);
        run_hand(t, 1.0f);
        // The body climbs 20 pixels a frame until it is above 430 on the screen; settling then
        // takes over the same speed and slows it.
        if (t->y - sy < RISE_LIMIT) {
            t->state = GUARDIAN4_SETTLING;
            t->work[GUARDIAN4_WORK_FRAMES] = 0;
        }
        break;
    case GUARDIAN4_SETTLING:
        settling(t, shaft);
        break;
    case GUARDIAN4_WAITING:
        waiting(t, shaft);
        break;
    case GUARDIAN4_CLOSING:
        closing(t);
        break;
    case GUARDIAN4_REACH:
        reach(t, shaft);
        break;
    case GUARDIAN4_AIM:
        aim_and_fire(t, shaft);
        break;
    case GUARDIAN4_RETURN:
        hand_return(t, shaft);
        break;
    case GUARDIAN4_CHARGE:
        charge(t);
        break;
    case GUARDIAN4_BEAM:
        beam(t, shaft);
        break;
    case GUARDIAN4_DEFEAT:
        defeat(t, sx, sy);
        break;
    case GUARDIAN4_FADING:
        fading(t);
        break;
    case GUARDIAN4_BANNER:
        // The count was cleared when the victory began, and the same 480 frames were given to it,
        // so the banner goes on frame 481. The next update lets the player go and ends the body.
        if (++t->work[GUARDIAN4_WORK_FRAMES] > VICTORY_FRAMES) {
            bossroom_banner_remove();
            t->state = GUARDIAN4_DONE;
        }
        break;
    case GUARDIAN4_DONE:
        let_go(t, shaft);
        return false;
    default:
        break;
    }
    return true;
}

void guardian4_aim_hand(Task* t)
{
    const Task* p = player();
    if (!p)
        return;
    float sx, sy;
    room_get_scroll(t->view, &sx, &sy);
    const GuardianPartPose b = base_of(t);
    // Measured from the point hand_shot fires from, 20 pixels below the full reach.
    const float hx = b.x - sx, hy = b.y - sy - (t->floats[GUARDIAN4_FLOAT_REACH] - 20.0f);
    float a = std::atan2(p->y + 10.0f - hy, p->x + 20.0f - hx) * 180.0f / G4_PI;
    if (a < 0.0f)
        a += 360.0f;
    a = a > 270.0f ? a - 270.0f : a + 90.0f;
    float& aim = t->floats[GUARDIAN4_FLOAT_AIM];
    // The aim turns by steps of 6 degrees and not at once, so a player who moves quickly can get
    // ahead of it.
    aim = math_turn_angle_toward(aim, a, AIM_TURN);
    // The hand cannot point down into its own stalk, so 135 to 225 is barred: turning from 130
    // towards 170 gives 136, which is put back to 135, and 200 becomes 225.
    if (aim > 135.0f && aim < 180.0f)
        aim = 135.0f;
    else if (aim >= 180.0f && aim < 225.0f)
        aim = 225.0f;
}

bool guardian4_body_hit(Task* t)
{
    if (t->sprite.corner_colours[0][0] != 0)
        for (auto& c : t->sprite.corner_colours)
            c[0] = uint8_t(c[0] > 15 ? c[0] - 15 : 0);
    if (t->attack_hit == 1)
        se_play(SE_ARMOUR, SE_PRIORITY);
    Task* proxy = TaskRef(t->ptrs[GUARDIAN4_PTR_PROXY], t->work[GUARDIAN4_WORK_PROXY_SERIAL]).get();
    // Damage is taken from the eye's follower alone. A blow that lands on the body itself makes
    // the armour sound and costs no life.
    const int32_t d = proxy ? proxy->damage : 0;
    if (d < 1)
        return true;
    set_red(t, 255);
    const GuardianPartPose b = base_of(t);
    fx_spawn_hit_spark(proxy, b.x - 25.0f, b.y - 5.0f - t->floats[GUARDIAN4_FLOAT_REACH], EYE, EYE, 1);
    t->life -= d;
    Task* shaft = shaft_of(t);
    // A hit in phase 1 returns from this block whatever life is left, so the defeat has to come
    // from a later hit in phase 2.
    if (t->work[GUARDIAN4_WORK_PHASE2] == 0) {
        se_play(SE_WOUNDED, SE_PRIORITY);
        if (t->life < t->ints[GUARDIAN4_INT_PHASE2_LIFE]) {
            t->work[GUARDIAN4_WORK_PHASE2] = 1;
            float& tempo = t->floats[GUARDIAN4_FLOAT_TEMPO];
            // The data gives a percentage: a tempo of 1.5 at 60 percent becomes 0.9. The floor is
            // applied again because the product can fall below it.
            tempo = tempo * float(t->ints[GUARDIAN4_INT_PHASE2_TEMPO]) / 100.0f;
            if (tempo < TEMPO_MIN)
                tempo = TEMPO_MIN;
            set_work(t, tempo);
            // The distance of the new tempo from 1 speeds up the scroll: 0.9 adds a tenth. Speed
            // and target are both raised, or steer_shaft would draw the speed back to the old
            // target.
            const float h = std::fabs(tempo - 1.0f);
            if (shaft) {
                float& speed = shaft->floats[GUARDIAN4_SHAFT_FLOAT_SPEED];
                float& target = shaft->floats[GUARDIAN4_SHAFT_FLOAT_TARGET];
                speed += speed * h;
                target += target * h;
            }
        }
        return true;
    }
    if (t->life >= 1)
        se_play(SE_WOUNDED, SE_PRIORITY);
    else
        defeat_blow(t, shaft);
    return true;
}

void guardian4_body_post_update(Task* t)
{
    float sx, sy;
    room_get_scroll(t->view, &sx, &sy);
    const float x0 = t->x - sx, y0 = t->y - sy;
    const GuardianPartPose p0 = guardian_part_pose(model(t, GUARDIAN4_PTR_REAR), 0);
    const float px = x0 + p0.x, py = y0 + p0.y;
    const float reach = t->floats[GUARDIAN4_FLOAT_REACH];
    const int32_t contact = t->ints[GUARDIAN4_INT_CONTACT];
    Task* proxy = TaskRef(t->ptrs[GUARDIAN4_PTR_PROXY], t->work[GUARDIAN4_WORK_PROXY_SERIAL]).get();
    const float ex = px - 25.0f, ey = py - reach - 5.0f;
    // An open eye can be wounded, so its box belongs to the follower. Otherwise the same square is
    // a weapon target of the body's own, which leaves the follower undamaged.
    if (t->anim_seq == GUARDIAN4_EYE_OPEN) {
        if (proxy)
            hitbox_register(HITBOX_CREATURE_BODY, 0, ex, ey, EYE, EYE, proxy, 0, 0, 0);
    } else {
        hitbox_register(HITBOX_WEAPON_TARGET, 1, ex, ey, EYE, EYE, t, 0, 0, 0);
    }
    hitbox_register(HITBOX_CREATURE_ATTACK, contact, ex, ey, EYE, EYE, t, 0, 0, 0);
    // The stalk runs from below the eye down to the base. Its height is the reach itself, so the
    // boxes grow and shrink with the hand.
    const float stalk_x = px - 30.0f, stalk_y = py - reach + 30.0f;
    hitbox_register(HITBOX_CREATURE_ATTACK, contact, stalk_x, stalk_y, STALK_W, reach, t, 0, 0, 0);
    hitbox_register(HITBOX_WEAPON_TARGET, 1, stalk_x, stalk_y, STALK_W, reach, t, 0, 0, 0);

    const Figure f = figure(t);
    for (const SolidTop& s : solid_tops) {
        // Index 2 is the front model and 1 the centre, as figure() fills them.
        const GuardianPartPose p = guardian_part_pose(f.m[s.front ? 2 : 1], s.part);
        coll_solidbox_add(x0 + p.x + s.dx, y0 + p.y + s.dy, s.w, s.h, 0.0f, 0.0f, 0.0f, t, 0.0f, 0.0f, SOLID_TOP);
    }
}

void guardian4_body_draw(Task* t)
{
    gx_set_blend_preset(BLEND_ALPHA);
    AnimInstance* rear = model(t, GUARDIAN4_PTR_REAR);
    if (t->state != GUARDIAN4_FADING)
        anim_draw_parts(t, model(t, GUARDIAN4_PTR_HAND), 0.0f,
                        guardian_part_pose(rear, HAND_PART_OFFSET).y - 113.0f, 0.0f, 0.0f, 0);
    anim_draw_part_range(t, rear, 0.0f, 0.0f, 0.0f, 0.0f, 0, REAR_DRAWN_PARTS);
}

void guardian4_body_destroy(Task* t)
{
    // The pointers are cleared after the models are freed, so nothing that looks at the task later
    // finds a freed model.
    anim_free(model(t, GUARDIAN4_PTR_REAR));
    anim_free(model(t, GUARDIAN4_PTR_HAND));
    t->ptrs[GUARDIAN4_PTR_REAR] = t->ptrs[GUARDIAN4_PTR_HAND] = nullptr;
    slot_release(t, t->life);
}
