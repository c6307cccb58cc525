/*
 * Runs a large two-part creature, its body and a back part, together with the blobs and orbs it
 * shoots. The body owns the state machine and drives both models through the same sequences, while
 * the back part only follows and draws. From idle it winds up with a glow, then either spits blobs
 * or rears and fires a beam, and returns to idle; falling below a life threshold makes it take one
 * step forward. Blows count through a proxy placed on the head, while the other parts deflect.
 * States advance when the body's key is complete, so the pace set at creation governs nearly
 * everything. Defeat leads through collapsing to dissolving, where the drops are paid out.
 */
#include "creatures/mushhusu.h"

#include <algorithm>
#include <cmath>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "creatures/gozu_mezu.h"
#include "creatures/pattern.h"
#include "creatures/ushumgallu.h"
#include "effects/fx.h"
#include "guardians/guardian_steps.h"
#include "player/drops.h"
#include "render/anim.h"
#include "render/fade.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/slot.h"
#include "world/solid.h"

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float DEGREE = PI / 180.0f;
constexpr int32_t LEVEL_TOP = 5;  // the time factor stays 0.25 or more
constexpr int32_t BACK_DEPTH_OFFSET = 3;
constexpr int32_t LAYER = 10, BACK_LAYER = 1;
constexpr float START_RISE = 20.0f;
constexpr float IDLE_WAIT = 30.0f, ATTACK_TWEEN = 20.0f;
// Life fractions that each release one step. A life of 100 gives thresholds of 80 and 40, and the
// life must drop below them, not just reach them.
constexpr float PHASE_1 = 0.8f, PHASE_2 = 0.4f;
// A step's two moving keys: distance over frames, per sequence.
constexpr float STEP_A[2][2] = {{28.0f, 60.0f}, {42.0f, 10.0f}};
constexpr float STEP_B[2][2] = {{23.0f, 60.0f}, {45.0f, 10.0f}};
constexpr int32_t SHAKE = 10;
constexpr int16_t BURST_LIST = 16;
constexpr int32_t BURST_CLASS = 6;
constexpr CreatureRect LAND_A = {156, 370, 142, 10};
constexpr CreatureRect LAND_B = {98, 370, 182, 10};
constexpr float GLOW_TOP = 16.0f, GLOW_STEP = 2.0f;
constexpr float GLOW_TURN = 320.0f, GLOW_DIRECTION = 0.8726647f;
// Indexed directly by the glow kind, 1 or 2, so entry 0 only fills the place of no glow.
constexpr float GLOW_U[3] = {0.0f, 930.0f, 942.0f};
constexpr float GLOW_V = 402.0f, GLOW_W = 12.0f, GLOW_H = 46.0f;
constexpr float GLOW_X = -5.0f, GLOW_Y = 24.0f, GLOW_DRAW_X = -6.0f, GLOW_DRAW_Y = -4.0f;
// Shares the glow kind slot. Since mushhusu_draw accepts only 1 and 2, this value draws no glow
// and does not reach GLOW_U.
constexpr int32_t DEATH_SOUND_DUE = 255;
constexpr int32_t DEATH_TWEEN = 60;
constexpr int32_t COLLAPSE_FRAMES = 30;  // the 31st update moves on
constexpr float DROP_X = 185.0f, DROP_Y = 300.0f, DROP_WIDTH = 20.0f;
constexpr int32_t SECOND_DROP_KIND = 12;
constexpr int BACK_RISING_FIRST = 4, BACK_RISING_LAST = 13;
constexpr uint8_t RISING_VARIANTS = 4;
constexpr CreatureParentLink BACK_BODY = {0, 0};

constexpr CreatureSound SOUND_STEP = {87, 100.0f / 127.0f, 0.0f};
constexpr CreatureSound SOUND_STOMP = {159, 1.0f, -200.0f};
constexpr CreatureSound SOUND_THUD = {17, 120.0f / 127.0f, 50.0f};
constexpr CreatureSound SOUND_WIND_UP = {124, 122.0f / 127.0f, -100.0f};
constexpr CreatureSound SOUND_REAR = {157, 122.0f / 127.0f, -250.0f};
constexpr CreatureSound SOUND_SPIT_END = {119, 120.0f / 127.0f, -175.0f};
constexpr CreatureSound SOUND_REARED = {159, 120.0f / 127.0f, -25.0f};
constexpr CreatureSound SOUND_BEAM_END = {157, 1.0f, -250.0f};
constexpr CreatureSound SOUND_BEAM_START = {157, 1.0f, -300.0f};
constexpr CreatureSound SOUND_BEAM_GROWL = {87, 1.0f, -150.0f};
constexpr CreatureSound SOUND_BEAM_STOMP = {159, 1.0f, -100.0f};
constexpr CreatureSound SOUND_BEAM_THUD = {17, 1.0f, 50.0f};
constexpr CreatureSound SOUND_COLLAPSE = {138, 1.0f, -400.0f};
constexpr CreatureSound SOUND_SPIT = {149, 1.0f, 125.0f};
constexpr int SOUND_DYING = 8;
constexpr int SHOT_PRIORITY = 14;
constexpr CreatureSound SOUND_ORB = {142, 98.0f / 127.0f, -200.0f};
constexpr CreatureSound SOUND_ORB_HUM = {126, 107.0f / 127.0f, 200.0f};

// A part's box relative to its position: a deflecting box and a contact box.
struct PartBox {
    uint8_t part;
    CreatureRect rect;
};
constexpr CreatureRect BIG = {-30, -30, 59, 60};
constexpr CreatureRect MID = {-20, -20, 39, 40};
constexpr CreatureRect SMALL = {-15, -15, 29, 30};
// Each entry is looked up by part number every update and follows that part's animated position.
// Parts the current pose lacks are skipped.
constexpr PartBox ARMOUR[] = {
    {0, BIG},  {1, BIG},  {2, BIG},  {3, BIG}, {10, BIG},  {14, BIG}, {4, {-20, -15, 39, 30}},
    {5, MID},  {11, MID}, {6, {-20, -25, 39, 50}}, {12, {-10, -10, 19, 20}}, {13, {-5, -5, 9, 10}},
    {15, SMALL}, {16, SMALL}, {17, {-20, -10, 39, 20}},
};
constexpr CreatureRect HEAD = {-10, -10, 39, 60};
constexpr CreatureRect WALL = {105, 120, 35, 260};

// The shots.
constexpr float BLOB_SPEED_STEP = 1.84f;
constexpr int32_t BLOB_LINGER = 30, BLOB_LINGER_STEP = 15, BLOB_LINGER_DRAWS = 5;
constexpr int32_t BLOB_LAYER = 5;
constexpr int32_t BLOB_FRAME_EVERY = 4, BLOB_STEPS = 6;
constexpr uint16_t BLOB_CELLS[BLOB_STEPS] = {40, 41, 42, 40, 42, 40};
constexpr bool BLOB_MIRRORED[BLOB_STEPS] = {false, false, false, true, true, true};
constexpr float BLOB_SHRINK = 0.015f, BLOB_SMALLEST = 0.01f;
constexpr uint8_t BLOB_HURTS_ABOVE = 100;
constexpr float BLOB_PROBE_X = -12.0f, BLOB_PROBE_Y = -40.0f;
constexpr int32_t BLOB_PROBE_W = 23, BLOB_PROBE_H = 40;
constexpr float BLOB_HALF = 20.0f, BLOB_W = 40.0f, BLOB_H = 44.0f;
constexpr int32_t BLOB_ATTRIBUTE = 2;
constexpr float SPIT_FROM = 60.0f, ORB_FROM = 50.0f;
constexpr float ORB_SPEED = 40.0f, ORB_HALF = 20.0f, ORB_SIZE = 40.0f, ORB_DRAW = -56.0f;
constexpr float ORB_RIGHT = 700.0f, ORB_BOTTOM = 540.0f;
constexpr int32_t ORB_LAYER = 15;
constexpr int32_t ORB_ATTRIBUTE = 8;

AnimInstance* body_model(const Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[MUSHHUSU_PTR_MODEL]);
}

// The back part is a separate task that can end on its own, so it is looked up by pointer and
// serial at each use and may come back null.
Task* back_of(const Task* t)
{
    return TaskRef(t->ptrs[MUSHHUSU_PTR_BACK], t->work[MUSHHUSU_WORK_BACK_SERIAL]).get();
}

AnimInstance* back_model(const Task* t)
{
    const Task* b = back_of(t);
    return b ? static_cast<AnimInstance*>(b->ptrs[1]) : nullptr;
}

float pace(const Task* t)
{
    return t->floats[MUSHHUSU_FLOAT_PACE];
}

// Sequences with a variant per stance sit side by side, so the default count of 2 accepts both.
// Pass 1 to ask for a single sequence.
bool body_in(const Task* t, uint16_t first, uint16_t count = 2)
{
    const AnimInstance* m = body_model(t);
    return m && m->sequence >= first && m->sequence < first + count;
}

uint16_t body_key(const Task* t)
{
    const AnimInstance* m = body_model(t);
    return m ? m->key : 0;
}

// The back part's move, then the body's: true when the body's key is complete.
bool tween_step(Task* t)
{
    anim_tween_step(back_model(t));
    AnimInstance* m = body_model(t);
    return !m || anim_tween_step(m);
}

// Both models are moved on together and at the same pace, which keeps the back part in step with
// the body.
void next_key(Task* t)
{
    for (AnimInstance* m : {body_model(t), back_model(t)})
        creature_model_set_key(m, uint16_t(m ? m->key + 1 : 0), pace(t));
}

// Starts the sequence and at once begins the tween toward its next key, so the caller's next
// tween_step has something to complete.
void enter_sequence(Task* t, uint16_t n)
{
    for (AnimInstance* m : {body_model(t), back_model(t)}) {
        creature_play_sequence(m, n);
        if (m)
            anim_tween_next_key(m, pace(t));
    }
}

// Blends toward key 0 of the sequence over the given frames. The states call enter_sequence once
// the blend is done.
void tween_into(Task* t, uint16_t n, int32_t frames)
{
    for (AnimInstance* m : {body_model(t), back_model(t)})
        creature_model_tween_to(m, n, 0, frames);
}

void stomp(Task* t, CreatureRect burst, CreatureSound stomp_sound, CreatureSound thud)
{
    creature_play(stomp_sound);
    creature_play(thud);
    fx_spawn_burst_particles(BURST_LIST, t->view, BURST_CLASS, t->x + burst.x, t->y + burst.y, burst.width,
                             burst.height);
    fade_start_shake(SHAKE);
}

// The colours of the body on the back part too.
void back_takes_colours(Task* t)
{
    if (Task* b = back_of(t))
        for (int c = 0; c < 4; c++)
            for (int k = 0; k < 4; k++)
                b->sprite.corner_colours[c][k] = t->sprite.corner_colours[c][k];
}

GuardianPartPose head_pose(const Task* t)
{
    return guardian_part_pose(body_model(t), MUSHHUSU_PART_HEAD);
}

// ---- states ----

void idle(Task* t)
{
    int32_t& counter = t->work[MUSHHUSU_WORK_COUNTER];
    counter++;
    const AnimInstance* m = body_model(t);
    // PHASE counts thresholds passed and STEPS the steps taken, so a difference means a step is
    // owed. It starts only at the very beginning of key 0, where the idle pose joins the step
    // without a jump.
    if (t->work[MUSHHUSU_WORK_PHASE] != t->work[MUSHHUSU_WORK_STEPS] && m && m->key == 0 && m->counter == 0) {
        creature_play(SOUND_STEP);
        t->work[MUSHHUSU_WORK_STEPS]++;
        t->state = MUSHHUSU_STEP;
        int32_t& stance = t->work[MUSHHUSU_WORK_STANCE];
        // The stance picks the step and is flipped right after: stance 0 takes step A and ends in
        // idle B, stance 1 takes step B and ends in idle A.
        enter_sequence(t, stance == 0 ? MUSHHUSU_SEQ_STEP_A : MUSHHUSU_SEQ_STEP_B);
        stance ^= 1;
        counter = 0;
        return;
    }
    if (!tween_step(t))
        return;
    // Reached only when a key is complete, so the attack comes at the first key end after the wait
    // has run out.
    if (counter > t->work[MUSHHUSU_WORK_IDLE_WAIT]) {
        const int32_t kind = mushhusu_next_attack(t->work[MUSHHUSU_WORK_LAST_ATTACK]);
        counter = 0;
        // Stored now but not played yet. The wind-up keeps the idle animation running and blends
        // into this sequence when the glow ends.
        t->anim_seq = uint16_t((kind == 1 ? MUSHHUSU_SEQ_SPIT : MUSHHUSU_SEQ_REAR) + t->work[MUSHHUSU_WORK_STANCE]);
        t->state = MUSHHUSU_WIND_UP;
        t->floats[MUSHHUSU_FLOAT_GLOW] = 0.0f;
        t->work[MUSHHUSU_WORK_GLOW_FALLING] = 0;
        t->work[MUSHHUSU_WORK_GLOW_KIND] = kind;
        t->work[MUSHHUSU_WORK_LAST_ATTACK] = kind;
        creature_play(SOUND_WIND_UP);
    }
    next_key(t);
}

// Keys 0 and 1 move the creature, and key 2 settles it into the other idle pose.
void stepping(Task* t)
{
    const bool from_a = body_in(t, MUSHHUSU_SEQ_STEP_A, 1);
    const uint16_t key = body_key(t);
    if (key <= 1) {
        // The speeds lie as four floats: step A's two keys, then step B's. Key 1 of step B reads
        // index 0 + 2 + 1 = 3.
        t->x += t->floats[MUSHHUSU_FLOAT_STEP_SPEED + (from_a ? 0 : 2) + key];
        // The back part has its own position and must be moved by hand, or it would be left
        // behind.
        if (Task* b = back_of(t))
            b->x = t->x;
        if (!tween_step(t))
            return;
        next_key(t);
        // The key was read before next_key, so this is the end of the second moving key, when the
        // foot comes down.
        if (key == 1)
            stomp(t, from_a ? LAND_A : LAND_B, SOUND_STOMP, SOUND_THUD);
        return;
    }
    if (!tween_step(t))
        return;
    if (from_a) {
        enter_sequence(t, MUSHHUSU_SEQ_IDLE_B);
        // Clearing the last attack makes mushhusu_next_attack answer 1, so the first attack after
        // step A is the spit.
        t->work[MUSHHUSU_WORK_LAST_ATTACK] = 0;
    } else {
        enter_sequence(t, MUSHHUSU_SEQ_IDLE_A);
    }
    t->state = MUSHHUSU_IDLE;
}

void winding_up(Task* t)
{
    // The glow quad is drawn with this orientation, so flipping it every second update makes the
    // glow flicker.
    if (++t->work[MUSHHUSU_WORK_COUNTER] % 2 == 0)
        t->orient ^= CREATURE_MIRROR;
    float& glow = t->floats[MUSHHUSU_FLOAT_GLOW];
    int32_t& falling = t->work[MUSHHUSU_WORK_GLOW_FALLING];
    if (falling == 0) {
        // The glow rises by 2 to 16 and falls back. The ninth update overshoots and turns it, and
        // the eighteenth goes below 0 and ends the wind-up, whatever the pace.
        glow += GLOW_STEP;
        if (glow > GLOW_TOP) {
            glow = GLOW_TOP;
            falling = 1;
        }
    } else {
        glow -= GLOW_STEP;
        if (glow < 0.0f) {
            glow = 0.0f;
            falling = 0;
            t->work[MUSHHUSU_WORK_COUNTER] = 0;
            int32_t& kind = t->work[MUSHHUSU_WORK_GLOW_KIND];
            if (kind == 1) {
                t->state = MUSHHUSU_SPIT;
            } else {
                t->state = MUSHHUSU_REAR;
                creature_play(SOUND_REAR);
            }
            // Clearing the kind stops the glow from being drawn. It must come after the choice of
            // state above, which reads it.
            kind = 0;
            tween_into(t, t->anim_seq, t->work[MUSHHUSU_WORK_ATTACK_TWEEN]);
            return;
        }
    }
    if (tween_step(t))
        next_key(t);
}

void spitting(Task* t)
{
    // Until the blend from idle is done the body is still in another sequence, so nothing is fired
    // yet.
    if (!body_in(t, MUSHHUSU_SEQ_SPIT)) {
        if (tween_step(t))
            enter_sequence(t, t->anim_seq);
        return;
    }
    const uint16_t key = body_key(t);
    // Runs on every update of keys 3 and 4, one blob each time, so the number of blobs grows with
    // the length of those keys and a slower pace gives more.
    if (key == 3 || key == 4)
        mushhusu_spit_blob(t);
    if (!tween_step(t))
        return;
    switch (key) {
    case 4:
        // The models are put on key 5 while they blend back to idle. Case 5 then waits for that
        // blend before the idle sequence starts.
        for (AnimInstance* m : {body_model(t), back_model(t)})
            anim_set_key(5, m);
        t->anim_seq = t->work[MUSHHUSU_WORK_STANCE] == 0 ? MUSHHUSU_SEQ_IDLE_A : MUSHHUSU_SEQ_IDLE_B;
        tween_into(t, t->anim_seq, t->work[MUSHHUSU_WORK_ATTACK_TWEEN]);
        break;
    case 5:
        enter_sequence(t, t->anim_seq);
        t->work[MUSHHUSU_WORK_COUNTER] = 0;
        t->state = MUSHHUSU_IDLE;
        break;
    default:
        next_key(t);
        if (key == 2)
            creature_play(SOUND_SPIT_END);
        break;
    }
}

void rearing(Task* t)
{
    if (!body_in(t, MUSHHUSU_SEQ_REAR)) {
        if (tween_step(t))
            enter_sequence(t, t->anim_seq);
        return;
    }
    if (!tween_step(t))
        return;
    if (body_key(t) != 1) {
        next_key(t);
        return;
    }
    t->anim_seq = MUSHHUSU_SEQ_BEAM;
    // The beam has a single version that ends in idle A, so the stance is set to 0 here even if
    // the creature reared from stance 1.
    t->work[MUSHHUSU_WORK_STANCE] = 0;
    enter_sequence(t, MUSHHUSU_SEQ_BEAM);
    t->state = MUSHHUSU_BEAM;
    creature_play(SOUND_REARED);
}

void beaming(Task* t)
{
    const uint16_t key = body_key(t);
    // One orb on every update of keys 4 and 5, which makes the shots read as a continuous beam.
    if (key == 4 || key == 5)
        mushhusu_fire_beam_orb(t);
    if (!tween_step(t))
        return;
    if (key == 7) {
        t->anim_seq = MUSHHUSU_SEQ_IDLE_A;
        t->work[MUSHHUSU_WORK_COUNTER] = 0;
        enter_sequence(t, MUSHHUSU_SEQ_IDLE_A);
        t->state = MUSHHUSU_IDLE;
        return;
    }
    next_key(t);
    // The key here is the one just finished, not the one next_key has begun: the stomp comes as
    // key 6 ends.
    switch (key) {
    case 0:
        creature_play(SOUND_BEAM_START);
        break;
    case 3:
        creature_play(SOUND_BEAM_GROWL);
        break;
    case 5:
        creature_play(SOUND_BEAM_END);
        break;
    case 6:
        stomp(t, LAND_A, SOUND_BEAM_STOMP, SOUND_BEAM_THUD);
        break;
    default:
        break;
    }
}

void collapsing(Task* t)
{
    // mushhusu_hit only marks the sound as due; it is played here once, on the first update of the
    // collapse.
    if (t->work[MUSHHUSU_WORK_GLOW_KIND] == DEATH_SOUND_DUE) {
        se_play(SOUND_DYING, CREATURE_SOUND_PRIORITY);
        t->work[MUSHHUSU_WORK_GLOW_KIND] = 0;
    }
    if (++t->work[MUSHHUSU_WORK_COUNTER] <= COLLAPSE_FRAMES)
        return;
    t->work[MUSHHUSU_WORK_COUNTER] = 0;
    t->state = MUSHHUSU_DISSOLVING;
    creature_play(SOUND_COLLAPSE);
    // With no hit handler left, blows during the dissolve have no further effect on the state or
    // the life thresholds.
    t->after_hit_fn = nullptr;
    for (auto& c : t->sprite.corner_colours)
        c[2] = 0;
    // Copied after the change so that both parts enter the dissolve in the same colour.
    back_takes_colours(t);
}

// Rising sprites at the parts of the range (a part the set lacks gives none).
void rise_from_parts(Task* t, const AnimInstance* m, int first, int last)
{
    for (int id = first; m && id <= last; id++)
        if (const AnimPartState* p = m->parts_by_id[id])
            fx_spawn_rising_sprite(uint8_t((id - first) % RISING_VARIANTS), t->list, t->x + p->x, t->y + p->y);
}

// Handed to the fade in dissolving(), which decides when it runs. Both drops appear at the same
// point, 185 across and 300 down from the creature's position.
void pay_out(Task* t)
{
    creature_item63_release(t);
    drop_spawn(t, t->ints[1], t->ints[0], 0, t->x + DROP_X, t->y + DROP_Y, DROP_WIDTH);
    drop_spawn(t, SECOND_DROP_KIND, 0, t->ints[5], t->x + DROP_X, t->y + DROP_Y, DROP_WIDTH);
    rise_from_parts(t, body_model(t), 0, MUSHHUSU_BODY_PARTS - 1);
    rise_from_parts(t, back_model(t), BACK_RISING_FIRST, BACK_RISING_LAST);
}

bool dissolving(Task* t)
{
    const bool late = t->sprite.corner_colours[0][1] == 255;
    // Once the green of the first corner is back at 255, the collapse animation is restarted at
    // key 1 each time it completes, for as long as the creature is still visible.
    if (late && creature_alpha(t) != 0 && !body_in(t, MUSHHUSU_SEQ_BEAM, 1) && tween_step(t)) {
        const uint16_t seq = creature_model_sequence(body_model(t), MUSHHUSU_SEQ_COLLAPSE);
        for (AnimInstance* m : {body_model(t), back_model(t)})
            if (m) {
                anim_set_sequence(seq, m, 0);
                anim_set_key(1, m);
            }
    }
    // The back part is passed along by reference so that it fades with the body; it may already be
    // gone.
    const TaskRef back(back_of(t));
    return creature_long_fade_paying(t, CREATURE_RED | CREATURE_GREEN, CREATURE_BLUE, pay_out, &back, 1);
}

const CreatureLook look = {
    .layer = LAYER,
    .facing_param = -1,
    .work_slots = MUSHHUSU_WORK_SLOTS,
    .float_slots = MUSHHUSU_FLOAT_SLOTS,
    .update = mushhusu_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = mushhusu_hit,
    .draw = mushhusu_draw,
    .destroy = obj_destroy_free_anim_p0,
    .post_update = mushhusu_post_update,
};

const CreatureLook back_look = {
    .depth_offset = BACK_DEPTH_OFFSET,
    .layer = BACK_LAYER,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 1,
    .update = ushumgallu_parent_alive,
    .queue_draw = drawq_enqueue_layered,
    .draw = mushhusu_back_draw,
    .destroy = obj_destroy_free_anim_p1,
};

const CreatureLook blob_look = {
    .layer = BLOB_LAYER,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 4,
    .update = mushhusu_blob_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = gozu_mezu_update_until_killed,
    .draw = mushhusu_blob_draw,
    .post_update = mushhusu_blob_post_update,
};

const CreatureLook orb_look = {
    .layer = ORB_LAYER,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 0,
    .update = mushhusu_orb_update,
    .queue_draw = drawq_enqueue_layered,
    .draw = mushhusu_orb_draw,
    .post_update = mushhusu_orb_post_update,
};

}  // namespace

// The first attack is the spit. After that the other attack follows in eight draws of ten and the
// same one repeats in two.
int32_t mushhusu_next_attack(int32_t last)
{
    if (last == 0)
        return 1;
    const int32_t r = rng_below(10);
    if (last == 1)
        return r == 3 || r == 7 ? 1 : 2;
    return r == 1 || r == 4 ? 2 : 1;
}

void mushhusu_create(Task* t)
{
    t->ptrs[MUSHHUSU_PTR_MODEL] = anim_create(MUSHHUSU_SET);
    creature_init(t, look);
    // Done before the back part is spawned at this position, so both start at the same height.
    t->y -= START_RISE;
    const int32_t s = std::min(t->ints[2], int32_t(LEVEL_TOP));
    // Level 0 gives 1.5, level 2 gives 1.0 and level 5 gives 0.25. Frames are multiplied by this
    // factor, so a smaller one is faster; levels above 5 are cut because level 6 would give 0.
    const float f = 1.75f - float(s + 1) * 0.25f;
    t->floats[MUSHHUSU_FLOAT_PACE] = f;
    for (int q = 0; q < 2; q++) {
        // Dividing by the stretched frame count keeps the distance the same at each level. At
        // level 0 the first key of step A moves 28 / (60 * 1.5), about 0.31 per update.
        t->floats[MUSHHUSU_FLOAT_STEP_SPEED + q] = STEP_A[q][0] / (STEP_A[q][1] * f);
        t->floats[MUSHHUSU_FLOAT_STEP_SPEED + 2 + q] = STEP_B[q][0] / (STEP_B[q][1] * f);
    }
    t->floats[MUSHHUSU_FLOAT_GLOW_TURN] = GLOW_TURN;
    t->floats[MUSHHUSU_FLOAT_GLOW_DIRECTION] = GLOW_DIRECTION;
    // Level 0 waits 45 frames and level 5 only 7, as 7.5 is cut.
    t->work[MUSHHUSU_WORK_IDLE_WAIT] = int32_t(f * IDLE_WAIT);
    t->work[MUSHHUSU_WORK_ATTACK_TWEEN] = int32_t(f * ATTACK_TWEEN);
    t->work[MUSHHUSU_WORK_THRESHOLD_1] = int32_t(float(t->life) * PHASE_1);
    t->work[MUSHHUSU_WORK_THRESHOLD_2] = int32_t(float(t->life) * PHASE_2);
    AnimInstance* m = body_model(t);
    anim_set_sequence(MUSHHUSU_SEQ_IDLE_A, m, 0);
    anim_tween_next_key(m, f);

    // The back part reads this as float 0 and the body as pointer 0. The serial stored below lets
    // back_of tell whether that task is still the same one.
    task_push_float(f);
    task_push_ptr(t);
    creature_spawn_at(t->x, t->y);
    Task* b = slot_spawn(t->list, mushhusu_back_create);
    t->ptrs[MUSHHUSU_PTR_BACK] = creature_made(b) ? b : nullptr;
    t->work[MUSHHUSU_WORK_BACK_SERIAL] = creature_made(b) ? int32_t(b->serial) : 0;
    t->ptrs[MUSHHUSU_PTR_PROXY] = nullptr;
    creature_proxy(t, MUSHHUSU_PTR_PROXY);
}

bool mushhusu_update(Task* t)
{
    obj_refresh_scroll(t);
    switch (t->state) {
    case MUSHHUSU_IDLE:
        idle(t);
        break;
    case MUSHHUSU_STEP:
        stepping(t);
        break;
    case MUSHHUSU_WIND_UP:
        winding_up(t);
        break;
    case MUSHHUSU_SPIT:
        spitting(t);
        break;
    case MUSHHUSU_REAR:
        rearing(t);
        break;
    case MUSHHUSU_BEAM:
        beaming(t);
        break;
    case MUSHHUSU_COLLAPSING:
        collapsing(t);
        break;
    default:
        return dissolving(t);
    }
    return true;
}

bool mushhusu_hit(Task* t)
{
    Task* proxy = creature_proxy(t, MUSHHUSU_PTR_PROXY);
    const GuardianPartPose head = head_pose(t);
    const HitRule rule = {
        .spark = {head.x + HEAD.x, head.y + HEAD.y, HEAD.width, HEAD.height},
        .spark_kind = 1,
        .flash = CREATURE_BLUE,
        .damage_from = proxy ? proxy : task_inert(),
        .guard_sound = true,
        .dying_state = MUSHHUSU_COLLAPSING,
        .defeat_kind = -1,
        .item63 = true,
    };
    const CreatureHit hit = creature_after_hit(t, rule);
    // The hit handling changes the body's colours for the flash, so the back part takes them over
    // afterwards.
    back_takes_colours(t);
    if (hit == CreatureHit::hurt) {
        int32_t& phase = t->work[MUSHHUSU_WORK_PHASE];
        // The phase rises by at most one per blow. With a life of 100, a blow from 90 to 30 gives
        // phase 1, and phase 2 waits for the next blow that hurts.
        if (phase == 0 && t->life < t->work[MUSHHUSU_WORK_THRESHOLD_1])
            phase = 1;
        else if (phase == 1 && t->life < t->work[MUSHHUSU_WORK_THRESHOLD_2])
            phase = 2;
    } else if (hit == CreatureHit::defeated) {
        t->anim_seq = MUSHHUSU_SEQ_COLLAPSE;
        t->work[MUSHHUSU_WORK_COUNTER] = 0;
        t->work[MUSHHUSU_WORK_GLOW_KIND] = DEATH_SOUND_DUE;
        // Both models blend into key 1 of the collapse from whatever pose the blow caught them in,
        // even in the middle of an attack.
        for (AnimInstance* m : {body_model(t), back_model(t)})
            creature_model_tween_to(m, MUSHHUSU_SEQ_COLLAPSE, 1, DEATH_TWEEN);
    }
    return true;
}

void mushhusu_post_update(Task* t)
{
    obj_refresh_scroll(t);
    const float sx = creature_screen_x(t), sy = creature_screen_y(t);
    const int32_t contact = t->ints[4];
    const AnimInstance* m = body_model(t);
    if (const AnimPartState* p = m ? m->parts_by_id[MUSHHUSU_PART_HEAD] : nullptr) {
        const float x = sx + p->x + HEAD.x, y = sy + p->y + HEAD.y;
        // The head gets two boxes: one on the proxy that takes blows, and one on the creature that
        // hurts the player by contact.
        if (Task* proxy = creature_proxy(t, MUSHHUSU_PTR_PROXY))
            hitbox_add(0, proxy, x, y, HEAD.width, HEAD.height, 0, HITBOX_CREATURE_BODY);
        hitbox_add(0, t, x, y, HEAD.width, HEAD.height, contact, HITBOX_CREATURE_ATTACK);
    }
    for (const PartBox& a : ARMOUR) {
        const AnimPartState* p = m ? m->parts_by_id[a.part] : nullptr;
        if (!p)
            continue;
        const float x = sx + p->x + a.rect.x, y = sy + p->y + a.rect.y;
        hitbox_add(0, t, x, y, a.rect.width, a.rect.height, 1, HITBOX_WEAPON_TARGET);
        hitbox_add(0, t, x, y, a.rect.width, a.rect.height, contact, HITBOX_CREATURE_ATTACK);
    }
    // The solid wall is fixed to the creature's position and not to a part, so it moves only when
    // the creature steps.
    coll_solidbox_add(sx + WALL.x, sy + WALL.y, WALL.width, WALL.height, 0.0f, 0.0f, 0.0f, t, 0.0f, 0.0f, 0);
}

void mushhusu_draw(Task* t)
{
    gx_set_blend_preset(2);
    obj_refresh_scroll(t);
    const float sx = creature_screen_x(t), sy = creature_screen_y(t);
    AnimInstance* m = body_model(t);
    const int32_t kind = t->work[MUSHHUSU_WORK_GLOW_KIND];
    if (kind == 1 || kind == 2) {
        const GuardianPartPose head = head_pose(t);
        const float a = t->floats[MUSHHUSU_FLOAT_GLOW], d = t->floats[MUSHHUSU_FLOAT_GLOW_DIRECTION];
        // The direction is 50 degrees, so at its full 16 the glow lies about 10 right and 12 down
        // of its resting place near the head.
        const float px = sx + head.x + GLOW_X + a * std::cos(d), py = sy + head.y + GLOW_Y + a * std::sin(d);
        SpriteRecord& s = t->sprite;
        sprite_bind_texture(&s);
        gx_begin(0x80, 4);
        sprite_set_uv_rect(&s, GLOW_U[kind], GLOW_V, GLOW_W, GLOW_H);
        math_set_rotation_about(t->floats[MUSHHUSU_FLOAT_GLOW_TURN], px, py);
        sprite_emit_quad_transformed(&s, px + GLOW_DRAW_X, py + GLOW_DRAW_Y, t->z, creature_alpha(t), t->orient);
        gx_end();
    }
    const uint16_t key = m ? m->key : 0;
    // The keys in which orbs fly, and the one after, show the glow part on top. It is drawn last
    // and on its own because it needs another blend preset.
    if (t->state == MUSHHUSU_BEAM && key >= 4 && key <= 6) {
        anim_draw_part_range(t, m, 0.0f, 0.0f, 0.0f, 0.0f, 0, MUSHHUSU_BODY_PARTS);
        gx_set_blend_preset(4);
        anim_draw_part(MUSHHUSU_PART_GLOW, m, t, sx, sy);
    } else if (t->state == MUSHHUSU_DISSOLVING) {
        gx_set_texture_stage_preset(4);
        anim_draw_part_range(t, m, 0.0f, 0.0f, 0.0f, 0.0f, 0, MUSHHUSU_BODY_PARTS);
        // Set back to 2 so the dissolve's texture preset does not carry over to whatever is drawn
        // next.
        gx_set_texture_stage_preset(2);
    } else {
        anim_draw_part_range(t, m, 0.0f, 0.0f, 0.0f, 0.0f, 0, MUSHHUSU_BODY_PARTS);
    }
}

// ---- the back part ----

void mushhusu_back_create(Task* t)
{
    Task* body = static_cast<Task*>(t->ptrs[0]);
    creature_init(t, back_look);
    creature_hold_parent(t, body, BACK_BODY);
    AnimInstance* m = anim_create(MUSHHUSU_SET_BACK);
    // Slot 0 holds the body, so the model goes into slot 1, where back_model, the draw function
    // and the destroy handler in back_look expect it.
    t->ptrs[1] = m;
    anim_set_sequence(MUSHHUSU_SEQ_IDLE_A, m, 0);
    anim_tween_next_key(m, t->floats[0]);
}

void mushhusu_back_draw(Task* t)
{
    // The body is looked up afresh because the back part may be drawn after it has gone; it is
    // then drawn in the normal way.
    const Task* body = TaskRef(t->ptrs[BACK_BODY.ptr], t->work[BACK_BODY.serial]).get();
    gx_set_blend_preset(2);
    const bool dissolve = body && body->state == MUSHHUSU_DISSOLVING;
    if (dissolve)
        gx_set_texture_stage_preset(4);
    anim_draw_parts(t, static_cast<AnimInstance*>(t->ptrs[1]), 0.0f, 0.0f, 0.0f, 0.0f, 0);
    if (dissolve)
        gx_set_texture_stage_preset(2);
}

// ---- the shots ----

namespace {

// The head's angle turned out of the mouth, kept within 360.
float out_angle(const Task* t)
{
    // One subtraction is enough for a head angle up to 360: 300 becomes 390 and then 30.
    const float a = head_pose(t).angle + 90.0f;
    return a > 360.0f ? a - 360.0f : a;
}

void play_shot(CreatureSound s)
{
    se_play_entry(se_entry_for_id(s.id), s.id, SHOT_PRIORITY, s.volume, s.pitch, 0.5f);
}

}  // namespace

// Each offset has two of the ten draws. They run from -10 to 30 degrees and average 10, so the
// spray leans to one side of the mouth's direction.
float mushhusu_spit_offset(int32_t r)
{
    switch (r) {
    case 0:
    case 8:
        return -10.0f;
    case 1:
    case 5:
        return 30.0f;
    case 2:
    case 4:
        return 20.0f;
    case 3:
    case 6:
        return 0.0f;
    default:
        return 10.0f;
    }
}

void mushhusu_spit_blob(Task* t)
{
    const float a = out_angle(t);
    float h = a + mushhusu_spit_offset(rng_below(10));
    if (h > 360.0f)
        h -= 360.0f;
    const GuardianPartPose head = head_pose(t);
    // The blob starts 60 out along the mouth's own angle; only its heading gets the random offset,
    // so the blobs leave one point and fan out.
    creature_spawn_at(t->x + head.x + SPIT_FROM * std::cos(a * DEGREE), t->y + head.y + SPIT_FROM * std::sin(a * DEGREE));
    // The pushes become the blob's int 0 for speed, int 1 for damage and its float heading in
    // radians, so their order must match what the blob code reads.
    task_push_int(t->ints[6]);
    task_push_int(t->ints[7]);
    task_push_float(h * DEGREE);
    slot_spawn(t->list, mushhusu_blob_create);
    creature_play(SOUND_SPIT);
}

void mushhusu_fire_beam_orb(Task* t)
{
    const float a = out_angle(t);
    const GuardianPartPose head = head_pose(t);
    creature_spawn_at(t->x + head.x + ORB_FROM * std::cos(a * DEGREE), t->y + head.y + ORB_FROM * std::sin(a * DEGREE));
    task_push_ptr(t);
    task_push_int(t->ints[8]);
    task_push_float(a * DEGREE);
    slot_spawn(t->list, mushhusu_orb_create);
    play_shot(SOUND_ORB);
    play_shot(SOUND_ORB_HUM);
}

void mushhusu_blob_create(Task* t)
{
    creature_init(t, blob_look);
    t->anim_seq = MUSHHUSU_CELL_BLOB;
    t->floats[MUSHHUSU_BLOB_FLOAT_SPEED] = float(t->ints[0] + 1) * BLOB_SPEED_STEP;
    t->floats[MUSHHUSU_BLOB_FLOAT_SCALE] = 1.0f;
    // One of 30, 45, 60, 75 or 90 updates, so blobs that land together do not vanish together.
    t->work[MUSHHUSU_BLOB_WORK_LINGER] = BLOB_LINGER + BLOB_LINGER_STEP * rng_below(BLOB_LINGER_DRAWS);
}

bool mushhusu_blob_update(Task* t)
{
    obj_refresh_scroll(t);
    // A cell lasts 4 updates and the six steps repeat after 24. The animation runs on after the
    // blob has stuck.
    if (++t->work[MUSHHUSU_BLOB_WORK_COUNTER] >= BLOB_FRAME_EVERY) {
        t->work[MUSHHUSU_BLOB_WORK_COUNTER] = 0;
        int32_t& step = t->work[MUSHHUSU_BLOB_WORK_STEP];
        step = step + 1 >= BLOB_STEPS ? 0 : step + 1;
    }
    const int32_t step = std::clamp(t->work[MUSHHUSU_BLOB_WORK_STEP], 0, BLOB_STEPS - 1);
    t->anim_seq = BLOB_CELLS[step];
    t->orient = BLOB_MIRRORED[step] ? CREATURE_MIRROR : 0;
    if (t->state == MUSHHUSU_BLOB_FLYING) {
        const float h = t->floats[MUSHHUSU_BLOB_FLOAT_HEADING], v = t->floats[MUSHHUSU_BLOB_FLOAT_SPEED];
        t->x += std::cos(h) * v;
        t->y += std::sin(h) * v;
        // The floor is tested before the wall, and the wall only if the floor was not touched. A
        // negative distance is how far the blob has sunk in, and adding it puts the blob on the
        // surface.
        const float floor = coll_floor_distance(nullptr, t, BLOB_PROBE_X, BLOB_PROBE_Y, BLOB_PROBE_W, BLOB_PROBE_H);
        if (floor < 0.0f) {
            t->y += floor;
            t->state = MUSHHUSU_BLOB_STUCK;
        } else {
            const float wall =
                coll_wall_distance(nullptr, t, BLOB_PROBE_X, BLOB_PROBE_Y, 1, BLOB_PROBE_W, BLOB_PROBE_H);
            if (wall < 0.0f) {
                t->x += wall;
                t->state = MUSHHUSU_BLOB_STUCK;
            }
        }
        return true;
    }
    if (++t->work[MUSHHUSU_BLOB_WORK_STUCK] <= t->work[MUSHHUSU_BLOB_WORK_LINGER])
        return true;
    float& scale = t->floats[MUSHHUSU_BLOB_FLOAT_SCALE];
    scale = std::max(scale - BLOB_SHRINK, BLOB_SMALLEST);
    // Tested before the alpha is lowered, so the blob lives one update more at alpha 0. From 255
    // the fade takes 51 steps of 5, by which time the scale is about 0.24.
    if (creature_alpha(t) == 0)
        return false;
    for (auto& c : t->sprite.corner_colours)
        c[3] = uint8_t(std::max(c[3] - 5, 0));
    return true;
}

void mushhusu_blob_post_update(Task* t)
{
    // A fading blob stops hurting before it disappears: from 255, the 31st step brings the alpha
    // to 100 and no box is added from then on.
    if (creature_alpha(t) <= BLOB_HURTS_ABOVE)
        return;
    obj_refresh_scroll(t);
    const float s = t->floats[MUSHHUSU_BLOB_FLOAT_SCALE];
    // In flight it can be blocked as a shot; once stuck it counts as an ordinary creature attack.
    const int32_t category = t->state == MUSHHUSU_BLOB_FLYING ? HITBOX_BLOCKABLE_SHOT : HITBOX_CREATURE_ATTACK;
    // The position is the bottom middle of the blob, so the box shrinks toward the surface it sits
    // on. mushhusu_blob_draw uses the same anchor and both must change together.
    hitbox_add_with_attr(BLOB_ATTRIBUTE, 0, creature_screen_x(t) - BLOB_HALF * s, creature_screen_y(t) - BLOB_H * s,
                         BLOB_W * s, BLOB_H * s, t, t->ints[1], category);
}

void mushhusu_blob_draw(Task* t)
{
    gx_set_blend_preset(4);
    const float s = t->floats[MUSHHUSU_BLOB_FLOAT_SCALE];
    anim_draw_cell(MUSHHUSU_SET, t->anim_seq, t, 0, s, s, 0.0f, 0.0f, -BLOB_HALF * s, -BLOB_H * s);
}

void mushhusu_orb_create(Task* t)
{
    creature_init(t, orb_look);
    t->anim_seq = MUSHHUSU_CELL_ORB;
}

bool mushhusu_orb_update(Task* t)
{
    obj_refresh_scroll(t);
    const float a = t->floats[0];
    t->x += ORB_SPEED * std::cos(a);
    t->y += ORB_SPEED * std::sin(a);
    const float sx = creature_screen_x(t), sy = creature_screen_y(t);
    // The orb tests no floor or wall, so it flies through terrain and ends only when its centre
    // leaves this screen area.
    return sx >= 0.0f && sx <= ORB_RIGHT && sy >= 0.0f && sy <= ORB_BOTTOM;
}

void mushhusu_orb_post_update(Task* t)
{
    obj_refresh_scroll(t);
    const float x = creature_screen_x(t) - ORB_HALF, y = creature_screen_y(t) - ORB_HALF;
    hitbox_add_with_attr(ORB_ATTRIBUTE, 0, x, y, ORB_SIZE, ORB_SIZE, t, t->ints[0], HITBOX_CREATURE_ATTACK);
    // The second box makes weapons meet the orb as a target, but orb_look has no hit handler, so
    // the orb flies on.
    hitbox_add(0, t, x, y, ORB_SIZE, ORB_SIZE, 1, HITBOX_WEAPON_TARGET);
}

void mushhusu_orb_draw(Task* t)
{
    gx_set_blend_preset(4);
    anim_draw_cell(MUSHHUSU_SET, MUSHHUSU_CELL_ORB, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, ORB_DRAW, ORB_DRAW);
}
