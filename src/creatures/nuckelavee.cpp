/*
 * Runs a large model creature as a state machine, along with the puff and the beam it spawns. It
 * falls to the floor, plays its arrival, then changes between a neutral and a facing stance
 * through a turning state that holds the next state in a queue slot. An attack spawns the puff
 * after its first key and the beam after its second, with the arguments pushed before the spawn.
 * Damage comes from a separate head task, and defeat leads through a collapse and a fade to the
 * drops. The beam is a chain of segments, trimmed at its tail to the visible length.
 */
#include "creatures/nuckelavee.h"

#include <algorithm>
#include <cmath>

#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "guardians/guardian_steps.h"
#include "player/drops.h"
#include "render/anim.h"
#include "render/fade.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/coll.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/player_record.h"
#include "world/slot.h"

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float DEG = PI / 180.0f;
constexpr int32_t SPEED_LEVEL_MAX = 4;
constexpr float ROW_HEIGHT = 480.0f;
constexpr float START_ABOVE = 160.0f;
constexpr float FALL_STEP = 0.25f, FALL_MAX = 9.0f;
constexpr float FLOOR_PROBE = 40.0f;
constexpr int32_t FLOOR_PROBE_SIZE = 120;
constexpr int32_t SHAKE = 60;
constexpr int16_t BURST_LIST = 16;
constexpr int32_t BURST_CLASS = 6;
constexpr CreatureRect BURST = {45, 140, 110, 40};
constexpr int32_t COLLAPSE_MARK = 255;
constexpr int32_t COLLAPSE_TWEEN = 20;
constexpr float SIDE_X = 100.0f;  // the creature's own middle against the player's room x
constexpr float PLAYER_CENTRE_X = 20.0f, PLAYER_CENTRE_Y = 24.0f;
// Left and right points mirror about the creature's middle at x + 100: the muzzle's 84 and 116 add
// up to 200, as do the puff's 82 and 118.
constexpr float MUZZLE_LEFT = 84.0f, MUZZLE_RIGHT = 116.0f, MUZZLE_Y = 21.0f;
constexpr float PUFF_LEFT = 82.0f, PUFF_RIGHT = 118.0f, PUFF_Y = 34.0f;
constexpr float GLOW_LEFT = 74.0f, GLOW_RIGHT = 106.0f, GLOW_Y = 11.0f;
// The full value also marks the holding phase, so the let-go value must differ from it. From 240,
// steps of 15 reach exactly 0 after 16 updates.
constexpr int32_t GLOW_FULL = 255, GLOW_LETGO = 240, GLOW_STEP = 15, GLOW_HOLD_LAST = 17;
constexpr CreatureRect BODY = {59, 28, 82, 132};
constexpr CreatureRect HEAD = {-18, -21, 36, 42};
constexpr float DROP_Y = 80.0f, DROP_WIDTH = 200.0f;
constexpr int32_t SECOND_DROP_KIND = 12;
constexpr float BEAM_STEP = 1.78f;
constexpr float BEAM_LENGTH = 320.0f;

// Sided sequences are stored as left, then right, because sided() adds 1 for the right; a new pair
// must keep that order.
enum : uint16_t {
    SEQ_NEUTRAL = 1,
    SEQ_TURN = 2,     // left, right follows
    SEQ_FACE = 4,     // left, right follows
    SEQ_ARRIVAL = 7,
    SEQ_COLLAPSE = 8,
    SEQ_ATTACK = 9,   // left, right follows
};
constexpr uint16_t KEY_ARRIVED = 3;

constexpr CreatureSound SOUND_LAND_DEEP = {159, 120.0f / 127.0f, -25.0f};
constexpr CreatureSound SOUND_LAND = {17, 1.0f, 50.0f};
constexpr CreatureSound SOUND_BEAM = {128, 1.0f, 375.0f};
constexpr CreatureSound SOUND_FALLEN = {138, 1.0f, 25.0f};
constexpr CreatureSound SOUND_PUFF = {138, 1.0f, 150.0f};
constexpr CreatureSound SOUND_DEFLECT = {CREATURE_SOUND_GUARD, 100.0f / 127.0f, 0.0f};
constexpr int SOUND_COLLAPSE = 8;

// An offset from the creature's position and the sprite variant to raise there once it has faded.
struct Rising {
    float dx, dy;
    uint8_t variant;
};
constexpr Rising RISING[] = {
    {70, 34, 3}, {130, 34, 2}, {28, 75, 0}, {172, 75, 1}, {71, 97, 1}, {129, 97, 0}, {62, 136, 2}, {138, 136, 3},
};

// The puff.
constexpr int32_t PUFF_FADE = 4;
constexpr float PUFF_GROWTH = 0.0012f, PUFF_SINK = 0.21f, PUFF_DRIFT = 0.13f, PUFF_HALF = 21.0f;
constexpr int32_t PUFF_TURN = 2;
constexpr int32_t PUFF_LAYER = 5;
constexpr uint16_t PUFF_MIRROR = 8192;

// The beam.
constexpr float SCREEN_W = 640.0f, SCREEN_H = 480.0f;
constexpr float BACK_STEP = 0.5f;
constexpr float BOX = 10.0f, BOX_HALF = 5.0f;
constexpr uint8_t BACKED_OFF = 4;  // a cell of this or less ends the back-off
constexpr float TEX_U0 = 802.4f, TEX_V0 = 162.4f, TEX_U1 = 969.6f, TEX_V1 = 167.6f;
constexpr float BEAM_HEIGHT = 2.0f, BEAM_RAISE = 3.0f;
constexpr CreatureParentLink BEAM_PARENT = {0, NUCKELAVEE_BEAM_WORK_SERIAL};

const CreatureLook look = {
    .facing_param = -1,
    .work_slots = NUCKELAVEE_WORK_SLOTS,
    .float_slots = 2,
    .update = nuckelavee_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = nuckelavee_hit,
    .draw = nuckelavee_draw,
    .destroy = obj_destroy_free_anim_p0,
    .post_update = nuckelavee_post_update,
};

const CreatureLook puff_look = {
    .layer = PUFF_LAYER,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 1,
    .float_slots = 1,
    .update = nuckelavee_puff_update,
    .queue_draw = drawq_enqueue_layered,
    .draw = nuckelavee_puff_draw,
};

const CreatureLook beam_look = {
    .front = true,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = NUCKELAVEE_BEAM_WORK_SERIAL,
    .float_slots = 16,
    .update = nuckelavee_beam_update,
    .draw = nuckelavee_beam_draw,
    .post_update = nuckelavee_beam_post_update,
};

AnimInstance* model(Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[NUCKELAVEE_PTR_MODEL]);
}

float pace(const Task* t)
{
    return t->floats[NUCKELAVEE_FLOAT_PACE];
}

bool right(const Task* t)
{
    return t->work[NUCKELAVEE_WORK_FACING] != 0;
}

// The sequence, or 0 when the set lacks it.
uint16_t present(const AnimInstance* m, uint16_t seq)
{
    // A missing model or set also gives 0. Sequence numbers start at 0, so sequence 9 needs a set
    // of at least 10.
    return m && m->set && m->set->sequence_count > seq ? seq : 0;
}

uint16_t sided(const Task* t, uint16_t left)
{
    return uint16_t(left + (right(t) ? 1 : 0));
}

// The sequence at the key, with the tween toward the next key.
void play_at(Task* t, uint16_t seq, uint16_t key)
{
    AnimInstance* m = model(t);
    if (!m)
        return;
    anim_set_sequence(present(m, seq), m, 0);
    anim_set_key(key, m);
    anim_tween_next_key(m, pace(t));
}

void tween_to(Task* t, uint16_t seq, uint16_t key, int32_t frames)
{
    if (AnimInstance* m = model(t))
        anim_tween_to_key(m, present(m, seq), key, frames);
}

bool tween_step(Task* t)
{
    AnimInstance* m = model(t);
    return m && anim_tween_step(m);
}

// Uses the model without a check. Callers come here after tween_step() returned true, which it can
// do only with a model.
void next_key(Task* t)
{
    AnimInstance* m = model(t);
    anim_set_key(uint16_t(m->key + 1), m);
    anim_tween_next_key(m, pace(t));
}

void step_keys(Task* t)
{
    if (tween_step(t))
        next_key(t);
}

uint16_t key(Task* t)
{
    const AnimInstance* m = model(t);
    return m ? m->key : 0;
}

// Starts the timed pass between two states. The counter is loaded with the turn length and counts
// down in turning(), unlike in the stances, where it counts up from 0. Callers start the tween
// themselves with the same length, so both end together.
void transition(Task* t, int32_t queued)
{
    t->state = NUCKELAVEE_TURNING;
    t->work[NUCKELAVEE_WORK_COUNTER] = t->work[NUCKELAVEE_WORK_TURN];
    t->work[NUCKELAVEE_WORK_QUEUED] = queued;
}

// The player stands to the creature's left (its x + 100 beyond the player's room x).
bool player_left(const Task* t)
{
    return t->x + SIDE_X > player_ref->base_x;
}

int32_t beam_level(const Task* t)
{
    return std::max(t->ints[7], 0);
}

// Speeds up by 0.25 an update, so from rest it reaches the limit of 9 after 36 updates. The limit
// is applied before the move, which bounds how deep one step can sink into the floor before the
// probe.
void falling(Task* t)
{
    float& fall = t->floats[NUCKELAVEE_FLOAT_FALL];
    fall = std::min(fall + FALL_STEP, FALL_MAX);
    t->y += fall;
    const float d = coll_floor_distance(nullptr, t, FLOOR_PROBE, FLOOR_PROBE, FLOOR_PROBE_SIZE, FLOOR_PROBE_SIZE);
    if (d >= 0.0f)
        return;
    // The distance is negative here, so adding it lifts the creature out of the floor by the depth
    // it sank.
    t->y += d;
    t->state = NUCKELAVEE_ARRIVING;
    creature_play(SOUND_LAND_DEEP);
    creature_play(SOUND_LAND);
    fade_start_shake(SHAKE);
    fx_spawn_burst_particles(BURST_LIST, t->view, BURST_CLASS, t->x + BURST.x, t->y + BURST.y, BURST.width,
                             BURST.height);
}

// Walks the arrival keys one tween at a time until the tween that starts at key 3 has ended, then
// blends into the neutral pose and queues the neutral state.
void arriving(Task* t)
{
    if (!tween_step(t))
        return;
    if (key(t) != KEY_ARRIVED) {
        next_key(t);
        return;
    }
    anim_set_key(KEY_ARRIVED, model(t));
    tween_to(t, SEQ_NEUTRAL, 0, t->work[NUCKELAVEE_WORK_TURN]);
    transition(t, NUCKELAVEE_NEUTRAL);
}

// The counter starts at 0 and must exceed the stance length, so a length of 105 changes state on
// the 106th update. The keys keep stepping meanwhile.
void neutral(Task* t)
{
    step_keys(t);
    if (++t->work[NUCKELAVEE_WORK_COUNTER] <= t->work[NUCKELAVEE_WORK_STANCE])
        return;
    transition(t, NUCKELAVEE_FACING);
    // The side must be set before sided() is called below, or the turn would play for the old
    // side. It then stays fixed until the next neutral stance ends.
    t->work[NUCKELAVEE_WORK_FACING] = player_left(t) ? 0 : 1;
    const uint16_t seq = sided(t, SEQ_TURN);
    if (AnimInstance* m = model(t)) {
        anim_set_sequence(present(m, seq), m, 0);
        anim_set_key(0, m);
    }
    tween_to(t, seq, 1, t->work[NUCKELAVEE_WORK_TURN]);
}

// Holds the pose for the stance length, then looks once at where the player is: still on the faced
// side means an attack, otherwise it goes back to neutral, where a new side is chosen.
void facing(Task* t)
{
    if (++t->work[NUCKELAVEE_WORK_COUNTER] <= t->work[NUCKELAVEE_WORK_STANCE]) {
        step_keys(t);
        return;
    }
    t->work[NUCKELAVEE_WORK_COUNTER] = 0;
    const int32_t turn = t->work[NUCKELAVEE_WORK_TURN];
    // Being unequal means the player is on the faced side: a player to the left gives true against
    // a false right(), and one to the right gives false against true.
    if (player_left(t) != right(t)) {
        tween_to(t, sided(t, SEQ_ATTACK), 0, turn);
        transition(t, NUCKELAVEE_ATTACKING);
        const float mx = right(t) ? MUZZLE_RIGHT : MUZZLE_LEFT;
        // The aim is taken here, before the turning tween and the first two attack keys, so a
        // player who moves in that time is not followed. The angle is cut to whole degrees, with y
        // growing downwards.
        int32_t aim = int32_t(std::atan2(player_ref->base_y + PLAYER_CENTRE_Y - (t->y + MUZZLE_Y),
                                         player_ref->base_x + PLAYER_CENTRE_X - (t->x + mx)) /
                              DEG);
        // Brings the angle into 0..359: a player almost straight above gives about -90.4, cut to
        // -90 and stored as 270.
        if (aim < 0)
            aim += 360;
        t->work[NUCKELAVEE_WORK_AIM] = aim;
    } else {
        tween_to(t, SEQ_NEUTRAL, 0, turn);
        transition(t, NUCKELAVEE_NEUTRAL);
    }
}

// The counter alone ends this state; the tween's own result is ignored. A turn length of 52
// therefore takes 52 updates.
void turning(Task* t)
{
    --t->work[NUCKELAVEE_WORK_COUNTER];
    tween_step(t);
    if (t->work[NUCKELAVEE_WORK_COUNTER] > 0)
        return;
    // The counter is cleared because the stance states count up from 0 in the same slot. The final
    // pose is set afresh, so the tween need not have landed on it exactly.
    t->state = t->work[NUCKELAVEE_WORK_QUEUED];
    t->work[NUCKELAVEE_WORK_COUNTER] = 0;
    t->work[NUCKELAVEE_WORK_QUEUED] = 0;
    switch (t->state) {
    case NUCKELAVEE_NEUTRAL:
        play_at(t, SEQ_NEUTRAL, 0);
        break;
    case NUCKELAVEE_FACING:
        play_at(t, sided(t, SEQ_FACE), 1);
        break;
    default:
        play_at(t, sided(t, SEQ_ATTACK), 0);
        break;
    }
}

// Goes by the model's key: 0 waits to release the puff, 1 waits to fire the beam, and later keys
// hold the pose while the glow burns down. Moving to the next key before the spawn makes each
// spawn happen once per attack.
void attacking(Task* t)
{
    const uint16_t k = key(t);
    if (k == 0) {
        if (!tween_step(t))
            return;
        next_key(t);
        // The puff reads this as its ints[0], so the push has to come before the spawn.
        task_push_int(t->work[NUCKELAVEE_WORK_FACING]);
        creature_spawn_at(t->x + (right(t) ? PUFF_RIGHT : PUFF_LEFT), t->y + PUFF_Y);
        slot_spawn(t->list, nuckelavee_puff_create);
        return;
    }
    if (k == 1) {
        if (!tween_step(t))
            return;
        next_key(t);
        // The push order is the beam's parameter order: heading, speed level and damage become
        // ints[0] to ints[2], and the creature itself becomes ptrs[0].
        task_push_int(t->work[NUCKELAVEE_WORK_AIM]);
        task_push_int(beam_level(t));
        task_push_int(t->ints[8]);
        task_push_ptr(t);
        creature_spawn_at(t->x + (right(t) ? MUZZLE_RIGHT : MUZZLE_LEFT), t->y + MUZZLE_Y);
        slot_spawn(t->list, nuckelavee_beam_create);
        creature_play(SOUND_BEAM);
        // Estimates how many updates the beam needs to leave the muzzle. At level 0 this is 320 /
        // 1.78 = 179.8, cut to 179, plus 1 = 180. The speed formula must match the one in
        // nuckelavee_beam_create().
        t->work[NUCKELAVEE_WORK_GLOW_HOLD] = int32_t(BEAM_LENGTH / (float(beam_level(t) + 1) * BEAM_STEP)) + 1;
        t->work[NUCKELAVEE_WORK_GLOW] = GLOW_FULL;
        return;
    }
    int32_t& glow = t->work[NUCKELAVEE_WORK_GLOW];
    // Holding ends once the count falls below 17, which leaves about the 16 updates the fade
    // needs. A hold of 180 gives 164 updates at full and 16 fading, 180 in all. A fast beam starts
    // with a small count and lets go almost at once.
    if (glow == GLOW_FULL) {
        if (--t->work[NUCKELAVEE_WORK_GLOW_HOLD] < GLOW_HOLD_LAST)
            glow = GLOW_LETGO;
        return;
    }
    glow -= GLOW_STEP;
    if (glow > 0)
        return;
    glow = 0;
    // Returns straight to the facing stance without a turning pass. The counter restarts, so a
    // full stance goes by before the player's side is tested again, and a player who stays there
    // is attacked again.
    play_at(t, sided(t, SEQ_FACE), 0);
    t->state = NUCKELAVEE_FACING;
    t->work[NUCKELAVEE_WORK_COUNTER] = 0;
}

// The mark left in the counter by nuckelavee_hit() makes the first update start the sound and the
// tween; clearing it keeps later updates from starting them again.
void collapsing(Task* t)
{
    AnimInstance* m = model(t);
    if (t->work[NUCKELAVEE_WORK_COUNTER] == COLLAPSE_MARK) {
        se_play(SOUND_COLLAPSE, CREATURE_SOUND_PRIORITY);
        t->work[NUCKELAVEE_WORK_COUNTER] = 0;
        // The head part is given its pose from the collapse sequence before the tween begins.
        // Without a model, a head part or such a pose, it is left as it was.
        AnimPartState* head = m ? m->parts_by_id[NUCKELAVEE_PART_HEAD] : nullptr;
        if (const AnimPose* pose = head ? anim_find_pose(present(m, SEQ_COLLAPSE), m, NUCKELAVEE_PART_HEAD, 0) : nullptr)
            head->pose = pose;
        tween_to(t, SEQ_COLLAPSE, 0, COLLAPSE_TWEEN);
    }
    if (!tween_step(t))
        return;
    t->state = NUCKELAVEE_DISSOLVING;
    play_at(t, SEQ_COLLAPSE, 0);
    // Hits are no longer handled once it dissolves, so a late blow can't start the collapse again
    // while it fades.
    t->after_hit_fn = nullptr;
    creature_play(SOUND_FALLEN);
}

// Passed to the closing fade as its callback. The drops read the creature's parameters and
// position, so they are spawned before its slot is released.
void pay_out(Task* t)
{
    for (const Rising& r : RISING)
        fx_spawn_rising_sprite(r.variant, t->list, t->x + r.dx, t->y + r.dy);
    drop_spawn(t, t->ints[1], t->ints[2], 0, t->x, t->y + DROP_Y, DROP_WIDTH);
    drop_spawn(t, SECOND_DROP_KIND, 0, t->ints[5], t->x, t->y + DROP_Y, DROP_WIDTH);
    slot_release(t, t->life);
}

}  // namespace

void nuckelavee_create(Task* t)
{
    t->ptrs[NUCKELAVEE_PTR_MODEL] = anim_create(NUCKELAVEE_SET);
    creature_init(t, look);
    // Cuts y down to the top of its 480-pixel row and starts 160 above that: a placement at y 700
    // gives row top 480 and start 320.
    const int32_t row_top = int32_t(t->y) - int32_t(t->y) % int32_t(ROW_HEIGHT);
    t->y = float(row_top) - START_ABOVE;
    t->state = NUCKELAVEE_FALLING;
    // Without the cap, level 5 would make the factor negative, and the times with it. Level 0
    // gives 1.75, a stance of 105 and a turn of 52; level 4 gives 0.25, 15 and 7.
    const int32_t s = std::min(t->ints[0], SPEED_LEVEL_MAX);
    const float f = float(14 - 3 * s) / 8.0f;
    t->floats[NUCKELAVEE_FLOAT_PACE] = f;
    t->work[NUCKELAVEE_WORK_STANCE] = int32_t(f * 60.0f);
    t->work[NUCKELAVEE_WORK_TURN] = int32_t(f * 30.0f);
    play_at(t, SEQ_ARRIVAL, 0);
    // The slot is cleared before creature_proxy() first looks at it, so a leftover value can't
    // pass for a head.
    t->ptrs[NUCKELAVEE_PTR_HEAD] = nullptr;
    creature_proxy(t, NUCKELAVEE_PTR_HEAD);
}

// The default branch serves the dissolving state, whose fade decides whether the task lives on;
// the other states keep it alive.
bool nuckelavee_update(Task* t)
{
    obj_refresh_scroll(t);
    switch (t->state) {
    case NUCKELAVEE_FALLING:
        falling(t);
        break;
    case NUCKELAVEE_ARRIVING:
        arriving(t);
        break;
    case NUCKELAVEE_NEUTRAL:
        neutral(t);
        break;
    case NUCKELAVEE_FACING:
        facing(t);
        break;
    case NUCKELAVEE_TURNING:
        turning(t);
        break;
    case NUCKELAVEE_ATTACKING:
        attacking(t);
        break;
    case NUCKELAVEE_COLLAPSING:
        collapsing(t);
        break;
    default:
        return creature_model_long_fade(t, model(t), pay_out, CREATURE_GREEN | CREATURE_RED, CREATURE_BLUE);
    }
    return true;
}

// Resolves a blow with the damage gathered by the head task instead of the creature's own. Blows
// on the body therefore cost no life.
bool nuckelavee_hit(Task* t)
{
    Task* head = creature_proxy(t, NUCKELAVEE_PTR_HEAD);
    // The deflect sound plays when a blow was registered but the head took no damage, or when
    // there is no head.
    if ((!head || head->damage < 1) && t->attack_hit == 1)
        creature_play(SOUND_DEFLECT);
    const GuardianPartPose p = guardian_part_pose(model(t), NUCKELAVEE_PART_HEAD);
    HitRule rule = {
        .spark = {p.x + HEAD.x, p.y + HEAD.y, HEAD.width, HEAD.height},
        .spark_kind = 1,
        .flash = CREATURE_BLUE,
        .damage_from = head,
        .dying_state = NUCKELAVEE_COLLAPSING,
        .defeat_kind = -1,
    };
    // Without its head no blow can count.
    if (!head)
        rule.before_damage = [](Task*, int32_t) { return 0; };
    // The collapsing state has been entered by now, so the counter is free to carry the mark that
    // collapsing() waits for.
    if (creature_after_hit(t, rule) == CreatureHit::defeated)
        t->work[NUCKELAVEE_WORK_COUNTER] = COLLAPSE_MARK;
    return true;
}

// Registers the boxes in screen coordinates, after the scroll is refreshed. A creature with no
// life left registers none, so it neither hurts nor can be hit during the collapse.
void nuckelavee_post_update(Task* t)
{
    if (t->life < 1)
        return;
    obj_refresh_scroll(t);
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    // The body rectangle is added twice: once to deal contact damage and once as a target for
    // weapons.
    hitbox_add(0, t, sx + BODY.x, sy + BODY.y, BODY.width, BODY.height, t->ints[4], HITBOX_CREATURE_ATTACK);
    hitbox_add(0, t, sx + BODY.x, sy + BODY.y, BODY.width, BODY.height, 1, HITBOX_WEAPON_TARGET);
    if (Task* head = creature_proxy(t, NUCKELAVEE_PTR_HEAD)) {
        const GuardianPartPose p = guardian_part_pose(model(t), NUCKELAVEE_PART_HEAD);
        // This box belongs to the head task, so its hits land on the head's damage, which
        // nuckelavee_hit() then reads. It follows the head part's current pose.
        hitbox_add(0, head, sx + p.x + HEAD.x, sy + p.y + HEAD.y, HEAD.width, HEAD.height, 0, HITBOX_CREATURE_BODY);
    }
}

void nuckelavee_draw(Task* t)
{
    gx_set_blend_preset(2);
    if (t->state == NUCKELAVEE_DISSOLVING) {
        // The texture stage preset is changed for the dissolving model alone and put back right
        // after, so later draws don't inherit it.
        gx_set_texture_stage_preset(4);
        anim_draw_parts(t, model(t), 0.0f, 0.0f, 0.0f, 0.0f, 0);
        gx_set_texture_stage_preset(2);
        return;
    }
    anim_draw_parts(t, model(t), 0.0f, 0.0f, 0.0f, 0.0f, 0);
    const int32_t glow = t->work[NUCKELAVEE_WORK_GLOW];
    if (glow <= 0)
        return;
    gx_set_blend_preset(4);
    creature_draw_cell_alpha(t, NUCKELAVEE_SET, NUCKELAVEE_CELL_GLOW, 0, 1.0f, 0.0f, 0.0f,
                             right(t) ? GLOW_RIGHT : GLOW_LEFT, GLOW_Y, uint8_t(std::min(glow, GLOW_FULL)));
}

// ---- the muzzle puff ----

void nuckelavee_puff_create(Task* t)
{
    // The angle starts at 180 for a puff to the right and 0 for one to the left; the update turns
    // them in opposite directions.
    creature_init(t, puff_look);
    const bool r = t->ints[0] != 0;
    t->floats[0] = 1.0f;
    t->work[0] = r ? 180 : 0;
    t->orient = r ? PUFF_MIRROR : 0;
    t->anim_seq = NUCKELAVEE_CELL_PUFF;
}

// Loses 4 of alpha an update. From 255 it falls to 3 after 63 updates, and the 64th ends it. Full
// alpha holds for the first update only, so the sound plays once.
bool nuckelavee_puff_update(Task* t)
{
    if (creature_alpha(t) == 255)
        creature_play(SOUND_PUFF);
    // Ending at 4 or below also keeps the subtraction from wrapping the 8-bit alpha round to a
    // high value.
    if (creature_alpha(t) <= PUFF_FADE)
        return false;
    for (auto& c : t->sprite.corner_colours)
        c[3] = uint8_t(c[3] - PUFF_FADE);
    t->floats[0] += PUFF_GROWTH;
    t->y += PUFF_SINK;
    const bool r = t->ints[0] != 0;
    t->x += r ? PUFF_DRIFT : -PUFF_DRIFT;
    t->work[0] += r ? -PUFF_TURN : PUFF_TURN;
    return true;
}

void nuckelavee_puff_draw(Task* t)
{
    gx_set_blend_preset(4);
    const float s = t->floats[0];
    // The remainder of a negative angle is negative in C++, so 360 is added before the second one:
    // -2 becomes 358.
    const uint16_t rotation = uint16_t((t->work[0] % 360 + 360) % 360);
    // The offset grows with the scale, half of the cell's 42 pixels times s, so the puff swells
    // about its centre.
    anim_draw_cell(NUCKELAVEE_SET, NUCKELAVEE_CELL_PUFF, t, rotation, s, s, 0.0f, 0.0f, -PUFF_HALF * s,
                   -PUFF_HALF * s);
}

// ---- the beam ----

namespace {

// Three floats per segment: the front point's x and y, then the length. Segment 0 is the moving
// front; higher numbers lie nearer the muzzle.
float* segment(Task* b, int i)
{
    return &b->floats[NUCKELAVEE_BEAM_FLOAT_SEGMENT + 3 * i];
}

// Turns a heading round by half a circle: 270 gives 90, and 180 gives 360, which is the same
// direction as 0.
int32_t reverse_of(int32_t degrees)
{
    return degrees > 180 ? degrees - 180 : degrees + 180;
}

bool on_screen(float x, float y)
{
    return x >= 0.0f && x <= SCREEN_W && y >= 0.0f && y <= SCREEN_H;
}

// Fractions above 0.499 round up.
float whole(float v)
{
    return std::floor(v + 0.501f);
}

// Lengthens the beam while the creature feeds it. If the creature is gone or inactive, the pointer
// is dropped and the beam flies on with the length it has.
void emit(Task* b)
{
    float& emitted = b->floats[NUCKELAVEE_BEAM_FLOAT_EMITTED];
    float& visible = b->floats[NUCKELAVEE_BEAM_FLOAT_VISIBLE];
    const float v = b->floats[NUCKELAVEE_BEAM_FLOAT_SPEED];
    Task* rider = static_cast<Task*>(b->ptrs[0]);
    if (!rider || !creature_parent_alive(b, BEAM_PARENT) || !rider->active) {
        b->ptrs[0] = nullptr;
        b->state = NUCKELAVEE_BEAM_DETACHED;
        return;
    }
    emitted += v;
    if (emitted > BEAM_LENGTH) {
        visible += emitted - BEAM_LENGTH;
        emitted = BEAM_LENGTH;
        b->state = NUCKELAVEE_BEAM_DETACHED;
    } else {
        visible += v;
    }
}

// Moves the front one step and lengthens segment 0 by the same amount; the update trims the tail
// afterwards. Cells that aren't mirrors don't stop it.
void move_head(Task* b)
{
    const float v = b->floats[NUCKELAVEE_BEAM_FLOAT_SPEED];
    const float h = b->floats[NUCKELAVEE_BEAM_FLOAT_HEADING];
    const float c = std::cos(h), s = std::sin(h);
    b->x += v * c;
    b->y += v * s;
    segment(b, 0)[2] += v;
    const float sx = b->x - b->draw_x, sy = b->y - b->draw_y;
    if (!on_screen(sx, sy)) {
        b->anim_seq = NUCKELAVEE_BEAM_AT_EDGE;
        if (v <= BACK_STEP)
            return;
        // Looks back along the path in half-pixel steps for the first point on the screen and
        // keeps the step before it, so the front rests just outside. If it is found at 1.0, the
        // front and the length go back by 0.5.
        for (float f = BACK_STEP; f < v; f += BACK_STEP) {
            if (!on_screen(sx - f * c, sy - f * s))
                continue;
            const float back = f - BACK_STEP;
            b->x -= back * c;
            b->y -= back * s;
            segment(b, 0)[2] -= back;
            break;
        }
        return;
    }
    // The cell is looked up only for a point on the screen. Cells 5 to 13 turn the vertical part
    // of the heading round, 32 and 195 the horizontal part.
    const uint8_t cell = coll_cell_at(sx, sy);
    const bool vertical = cell >= 5 && cell <= 13;
    if (!vertical && cell != 32 && cell != 195)
        return;
    nuckelavee_beam_reflect(b, c, s, vertical);
    creature_play(SOUND_BEAM);
}

}  // namespace

void nuckelavee_beam_create(Task* b)
{
    Task* rider = static_cast<Task*>(b->ptrs[0]);
    creature_init(b, beam_look);
    creature_hold_parent(b, rider, BEAM_PARENT);
    const int32_t d = b->ints[0];
    // The level is kept from going below 0, so the speed is at least 1.78 and the front keeps
    // moving.
    b->floats[NUCKELAVEE_BEAM_FLOAT_SPEED] = float(std::max(b->ints[1], 0) + 1) * BEAM_STEP;
    b->floats[NUCKELAVEE_BEAM_FLOAT_HEADING] = float(d) * DEG;
    b->work[NUCKELAVEE_BEAM_WORK_COUNT] = 1;
    b->work[NUCKELAVEE_BEAM_WORK_REVERSE] = reverse_of(d);
    segment(b, 0)[0] = b->x;
    segment(b, 0)[1] = b->y;
    b->state = NUCKELAVEE_BEAM_EMITTING;
    b->anim_seq = NUCKELAVEE_BEAM_MOVING;
}

// Feeds the beam, moves its front, then cuts the segments to the visible length. Once the front
// has stopped, each update takes a step off that length, so the tail runs in; while still fed, the
// gain and the loss cancel out.
bool nuckelavee_beam_update(Task* b)
{
    obj_refresh_scroll(b);
    if (b->state == NUCKELAVEE_BEAM_EMITTING)
        emit(b);
    const float v = b->floats[NUCKELAVEE_BEAM_FLOAT_SPEED];
    float& visible = b->floats[NUCKELAVEE_BEAM_FLOAT_VISIBLE];
    if (b->anim_seq == NUCKELAVEE_BEAM_MOVING) {
        move_head(b);
    } else {
        visible -= v;
        if (b->anim_seq == NUCKELAVEE_BEAM_AT_MIRROR)
            segment(b, 0)[2] += v;
    }
    segment(b, 0)[0] = b->x;
    segment(b, 0)[1] = b->y;
    if (visible < 0.0f)
        return false;
    // Hands out the visible length from the front backwards. With 100 visible and lengths of 60
    // and 70, the first stays whole, the second is cut to 40, and segments behind it are dropped
    // from the count.
    float rest = visible;
    int32_t& count = b->work[NUCKELAVEE_BEAM_WORK_COUNT];
    for (int i = 0; i < count; i++) {
        float& length = segment(b, i)[2];
        if (rest > length) {
            rest -= length;
            continue;
        }
        length = rest;
        count = i + 1;
        break;
    }
    return true;
}

void nuckelavee_beam_reflect(Task* b, float cos_h, float sin_h, bool flip_vertical)
{
    int32_t& mirrors = b->work[NUCKELAVEE_BEAM_WORK_MIRRORS];
    // Three reflections fill the four segments, so the next mirror stops the front. Mirrors are
    // counted apart from segments, because trimming can lower the segment count without giving a
    // reflection back.
    if (mirrors >= 3) {
        b->anim_seq = NUCKELAVEE_BEAM_AT_MIRROR;
        return;
    }
    const float turned = flip_vertical ? std::atan2(-sin_h, cos_h) : std::atan2(sin_h, -cos_h);
    // The heading is rebuilt from whole degrees, so the path and the stored reverse angle used for
    // boxes and drawing agree.
    int32_t degrees = int32_t(turned / DEG);
    if (degrees < 0)
        degrees += 360;
    const float heading = float(degrees) * DEG;
    b->floats[NUCKELAVEE_BEAM_FLOAT_HEADING] = heading;
    int32_t* reverse = &b->work[NUCKELAVEE_BEAM_WORK_REVERSE];
    // Shifts from the far end down, so no angle is overwritten before it has been copied.
    for (int i = NUCKELAVEE_BEAM_SEGMENTS - 1; i > 0; i--)
        reverse[i] = reverse[i - 1];
    reverse[0] = reverse_of(degrees);

    const float v = b->floats[NUCKELAVEE_BEAM_FLOAT_SPEED];
    float w = BACK_STEP;
    if (v > BACK_STEP) {
        const float sx = b->x - b->draw_x, sy = b->y - b->draw_y;
        // Measures how far back along the old heading the front must go to leave the mirror,
        // stopping at one full step.
        while (w < v && coll_cell_at(sx - w * cos_h, sy - w * sin_h) > BACKED_OFF)
            w += BACK_STEP;
    }
    int32_t& count = b->work[NUCKELAVEE_BEAM_WORK_COUNT];
    count = std::min(count + 1, int32_t(NUCKELAVEE_BEAM_SEGMENTS));
    mirrors++;
    // Stops at segment 2, because segment 1 is written from the old front below.
    for (int i = NUCKELAVEE_BEAM_SEGMENTS - 1; i > 1; i--)
        std::copy_n(segment(b, i - 1), 3, segment(b, i));
    float* s0 = segment(b, 0);
    float* s1 = segment(b, 1);
    s1[0] = b->x;
    s1[1] = b->y;
    // Moves w pixels from the old segment to the new one, so the total length is unchanged: 50
    // with w = 1 becomes 49 and 1.
    s1[2] = s0[2] - w;
    s0[2] = w;
    b->x += w * std::cos(heading);
    b->y += w * std::sin(heading);
}

void nuckelavee_beam_post_update(Task* b)
{
    obj_refresh_scroll(b);
    const int32_t damage = b->ints[2];
    for (int i = 0; i < b->work[NUCKELAVEE_BEAM_WORK_COUNT]; i++) {
        const float* s = segment(b, i);
        const float px = s[0] - b->draw_x, py = s[1] - b->draw_y;
        const float r = float(b->work[NUCKELAVEE_BEAM_WORK_REVERSE + i]) * DEG;
        const float c = std::cos(r), sn = std::sin(r);
        // The box at each segment's front is the kind that can be blocked; the boxes behind it are
        // plain attacks.
        hitbox_add(0, b, px - BOX_HALF, py - BOX_HALF, BOX, BOX, damage, HITBOX_BLOCKABLE_SHOT);
        // Sets boxes from the segment's far end towards its front, 10 apart. A length of 35 puts
        // them at 35, 25 and 15; the last 10 pixels are left to the front box.
        for (float d = s[2]; d > BOX; d -= BOX)
            hitbox_add(0, b, px + d * c - BOX_HALF, py + d * sn - BOX_HALF, BOX, BOX, damage,
                       HITBOX_CREATURE_ATTACK);
    }
}

void nuckelavee_beam_draw(Task* b)
{
    const int32_t count = b->work[NUCKELAVEE_BEAM_WORK_COUNT];
    if (count < 1)
        return;
    obj_refresh_scroll(b);
    SpriteRecord& sprite = b->sprite;
    sprite_bind_texture(&sprite);
    gx_set_blend_preset(4);
    // Announces four vertices per segment, so the loop must emit exactly one quad for each.
    gx_begin(0x80, uint32_t(4 * count));
    for (int i = 0; i < count; i++) {
        const float* s = segment(b, i);
        const float px = whole(s[0] - b->draw_x), py = whole(s[1] - b->draw_y - BEAM_RAISE);
        sprite_set_uv_rect(&sprite, TEX_U0, TEX_V0, TEX_U1 - TEX_U0, TEX_V1 - TEX_V0);
        sprite.width = s[2];
        sprite.height = BEAM_HEIGHT;
        // The quad is as wide as the segment is long and is turned about the front point by the
        // reverse heading, so it trails behind the front.
        math_set_rotation_about(float(b->work[NUCKELAVEE_BEAM_WORK_REVERSE + i]), px, py);
        sprite_emit_quad_transformed(&sprite, px, py, b->z, creature_alpha(b), 0);
    }
    gx_end();
}
