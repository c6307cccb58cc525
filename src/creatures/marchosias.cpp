/*
 * A walking creature turns at obstacles and from time to time stops to fire seven shots in a fan,
 * one per key of its animation. Turn and fan advance through key_step(), which counts the keys in
 * anim_seq, and both end in back_to_walking(). Sequences are picked by the facing, so a change of
 * direction has to come before the sequence is set. Each shot is a separate task, with its speed
 * level, damage, angle and shift values pushed before the spawn.
 */
#include "creatures/marchosias.h"

#include <algorithm>
#include <cmath>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/gx.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/slot.h"

// Each entry is an angle and an x and y offset, indexed by the fan's key. Angles grow clockwise on
// screen, as y grows downward: 270 is up, 0 right, 90 down. The sweep runs from above and behind
// over the front to below and behind, leaving out 180, straight behind.
const MarchosiasFanShot marchosias_fan_right[MARCHOSIAS_FAN_SHOTS] = {
    {225, 11, -3}, {270, 24, -6}, {315, 38, 0}, {0, 41, 14}, {45, 31, 24}, {90, 24, 26}, {135, 12, 24},
};
// The mirrored sweep, leaving out 0; its offsets are its own, not the right side's negated.
const MarchosiasFanShot marchosias_fan_left[MARCHOSIAS_FAN_SHOTS] = {
    {315, 32, -3}, {270, 22, 4}, {225, 3, 1}, {180, 1, 14}, {135, 6, 24}, {90, 18, 24}, {45, 28, 22},
};

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float WALK_SPEED = 0.87f;
constexpr float ANIM_SPEED = 3.0f;
constexpr float KEY_STEPS = 4.0f;  // the key step is this many animation-speed units
constexpr int32_t SHOT_TIMER_DUE = 100;
constexpr int32_t SHOT_RETRY = 35;
constexpr int32_t DRAW_RANGE = 10;
constexpr int32_t TURN_KEYS = 2;
constexpr CreatureRect BODY = {0, 0, 40, 40};
constexpr CreatureRect FEET = {4, 0, 32, 40};
constexpr float DRAW_X = -4.0f, DRAW_Y = -8.0f;
constexpr int SOUND_SHOT = 9;
constexpr float SOUND_SHOT_PITCH = 325.0f;

constexpr float SHOT_SPEED = 1.73f;
constexpr int32_t SHOT_CELL_STEPS = 5;
constexpr int32_t SHOT_CELL_LAST = MARCHOSIAS_SHOT_CELL + 2;
constexpr float SHOT_DRAW_X = -10.0f, SHOT_DRAW_Y = -5.0f;

// Sequences: the left-facing one, the right-facing one follows it.
enum : uint16_t {
    SEQ_WALK = 0,
    SEQ_TURN = 2,
    SEQ_FAN = 4,
    SEQ_DEFEATED = 6,
};

const CreatureLook marchosias_look = {
    .anim_set = MARCHOSIAS_SET,
    .second_look_cell = MARCHOSIAS_SECOND_LOOK_CELL,
    .shift_slot = MARCHOSIAS_FLOAT_SHIFT,
    .life_param = 4,
    .cells_face = true,
    .work_slots = 4,
    .float_slots = 2,
    .update = marchosias_update,
    .after_hit = marchosias_hit,
    .draw = marchosias_draw,
    .destroy = obj_destroy_free_anim_p0,
    .post_update = marchosias_post_update,
};

// The shot's float arguments arrive in its float slots and are kept.
const CreatureLook shot_look = {
    .front = true,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 2,
    .update = marchosias_shot_update,
    .after_hit = fx_update_until_end_request,
    .draw = marchosias_shot_draw,
    .post_update = marchosias_register_shot_hitbox,
};

AnimInstance* model(Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[MARCHOSIAS_PTR_MODEL]);
}

bool facing_right(const Task* t)
{
    return t->work[MARCHOSIAS_WORK_DIRECTION] == 1;
}

// The sequence of that use for the facing, or 0 when the set has too few.
void set_sequence(Task* t, uint16_t left)
{
    creature_play_sequence(model(t), uint16_t(left + (facing_right(t) ? 1 : 0)));
}

void set_key(Task* t, uint16_t key)
{
    if (AnimInstance* m = model(t))
        anim_set_key(key, m);
}

// One key step every k + 1 frames: true when `frame` moved on.
bool key_step(Task* t)
{
    if (++t->work[MARCHOSIAS_WORK_STEP] <= t->work[MARCHOSIAS_WORK_KEY_STEP])
        return false;
    t->work[MARCHOSIAS_WORK_STEP] = 0;
    t->anim_seq++;
    return true;
}

void fire(Task* t, int step)
{
    const MarchosiasFanShot& s = (facing_right(t) ? marchosias_fan_right : marchosias_fan_left)[step];
    task_push_int(t->ints[7]);
    task_push_int(t->ints[8]);
    task_push_int(s.angle);
    // Two zeros fill the first two float slots, which marchosias_shot_create overwrites with the
    // velocity, so that the shift values land in the third and fourth.
    task_push_float(0.0f);
    task_push_float(0.0f);
    task_push_float(t->floats[MARCHOSIAS_FLOAT_SHIFT]);
    task_push_float(t->floats[MARCHOSIAS_FLOAT_SHIFT + 1]);
    creature_spawn_at(t->x + s.x, t->y + s.y);
    Task* shot = slot_spawn(t->list, marchosias_shot_create);
    shot->view = t->view;
    // Shot 0 leaves silently as the fan begins; the other six sound.
    if (step > 0)
        se_play_entry(se_entry_for_id(SOUND_SHOT), SOUND_SHOT, CREATURE_SOUND_PRIORITY, 1.0f, SOUND_SHOT_PITCH, 0.5f);
}

void walking(Task* t)
{
    // Only walking frames count, and a turn keeps the total, so the wait goes on where it stopped.
    t->work[MARCHOSIAS_WORK_SHOT_TIMER]++;
    // A blocked step goes straight to the turn, ahead of a shot due in the same frame.
    if (coll_move(t, uint8_t(facing_right(t)), t->floats[MARCHOSIAS_FLOAT_SPEED], FEET.x, FEET.y, FEET.width,
                  FEET.height, 0, 1) != COLL_MOVE_FREE) {
        t->work[MARCHOSIAS_WORK_STEP] = 0;
        t->anim_seq = 0;
        set_sequence(t, SEQ_TURN);
        t->state = MARCHOSIAS_TURNING;
        return;
    }
    if (t->work[MARCHOSIAS_WORK_SHOT_TIMER] > SHOT_TIMER_DUE) {
        const int r = rng_below(DRAW_RANGE);
        // Three of ten draws start the fan. A miss takes 35 off, so from 101 the timer drops to 66
        // and the next draw comes 35 walking frames later.
        if (r == 3 || r == 5 || r == 7) {
            t->work[MARCHOSIAS_WORK_STEP] = 0;
            t->work[MARCHOSIAS_WORK_SHOT_TIMER] = 0;
            t->anim_seq = 0;
            t->state = MARCHOSIAS_FAN;
            set_sequence(t, SEQ_FAN);
            fire(t, 0);
            return;
        }
        t->work[MARCHOSIAS_WORK_SHOT_TIMER] -= SHOT_RETRY;
    }
    if (AnimInstance* m = model(t))
        anim_frame_timer(m, t->floats[MARCHOSIAS_FLOAT_ANIM_SPEED]);
}

void back_to_walking(Task* t)
{
    t->work[MARCHOSIAS_WORK_STEP] = 0;
    t->anim_seq = 0;
    t->state = MARCHOSIAS_WALKING;
    set_sequence(t, SEQ_WALK);
}

void turning(Task* t)
{
    if (!key_step(t))
        return;
    if (t->anim_seq == TURN_KEYS) {
        // The direction flips between 0 and 1 before back_to_walking(), which picks the walk
        // sequence from it.
        t->work[MARCHOSIAS_WORK_DIRECTION] ^= 1;
        back_to_walking(t);
    } else {
        set_key(t, t->anim_seq);
    }
}

void fan(Task* t)
{
    if (!key_step(t))
        return;
    // Keys 1 to 6 each fire as they appear, shot 0 having gone off in walking(); the seventh step
    // only ends the fan.
    if (t->anim_seq < MARCHOSIAS_FAN_SHOTS) {
        set_key(t, t->anim_seq);
        fire(t, t->anim_seq);
    } else {
        back_to_walking(t);
    }
}

}  // namespace

void marchosias_create(Task* t)
{
    t->ptrs[MARCHOSIAS_PTR_MODEL] = anim_create(MARCHOSIAS_SET);
    creature_init(t, marchosias_look);
    // Level -1 would divide by zero below.
    const int32_t e = std::max(t->ints[2], 0);
    const float factor = ANIM_SPEED / float(e + 1);
    t->floats[MARCHOSIAS_FLOAT_SPEED] = WALK_SPEED * float(e + 1);
    t->floats[MARCHOSIAS_FLOAT_ANIM_SPEED] = factor;
    // A higher level walks faster and shortens the key step: level 0 gives 12, a key every 13
    // frames; level 1 gives 6, every 7; level 2 gives 4, every 5. The cast cuts fractions, so from
    // level 12 on the result is 0 and a key passes every frame.
    t->work[MARCHOSIAS_WORK_KEY_STEP] = int32_t(KEY_STEPS * factor);
    set_sequence(t, SEQ_WALK);
}

bool marchosias_update(Task* t)
{
    obj_refresh_scroll(t);
    switch (t->state) {
    case MARCHOSIAS_WALKING:
        walking(t);
        return true;
    case MARCHOSIAS_TURNING:
        turning(t);
        return true;
    case MARCHOSIAS_FAN:
        fan(t);
        return true;
    default: {
        const bool first = t->work[MARCHOSIAS_WORK_DIRECTION] != 2;
        if (first) {
            // The sequence must be set first, while the slot still holds the facing; 2 then marks
            // the start of the dying as done and no longer names a side.
            set_sequence(t, SEQ_DEFEATED);
            t->work[MARCHOSIAS_WORK_DIRECTION] = 2;
        }
        return creature_dying_step(t, first);
    }
    }
}

void marchosias_post_update(Task* t)
{
    if (t->life > 0)
        creature_register_pair(t, BODY, t->ints[5]);
}

bool marchosias_hit(Task* t)
{
    return creature_plain_hit(t, BODY, MARCHOSIAS_DEFEATED, t->ints[1], t->ints[6]);
}

void marchosias_draw(Task* t)
{
    AnimInstance* m = model(t);
    if (!m)
        return;
    gx_set_blend_preset(2);
    anim_draw_parts(t, m, DRAW_X, DRAW_Y, t->floats[MARCHOSIAS_FLOAT_SHIFT], t->floats[MARCHOSIAS_FLOAT_SHIFT + 1], 0);
}

// ---- the shot ----

void marchosias_shot_create(Task* t)
{
    creature_init(t, shot_look);
    const int32_t s = t->ints[0];
    // Level 1 at angle 45 gives a speed of 3.46, split into 2.45 across and 2.45 down.
    const float v = float(s + 1) * SHOT_SPEED;
    const float a = float(t->ints[MARCHOSIAS_SHOT_INT_ANGLE]) * (PI / 180.0f);
    t->floats[0] = v * std::cos(a);
    t->floats[1] = v * std::sin(a);
    // The cell steps every 6 - s frames: level 0 every 6, level 1 every 5, and from level 5 on
    // every frame.
    t->work[MARCHOSIAS_SHOT_WORK_LENGTH] = SHOT_CELL_STEPS - s;
    t->anim_seq = MARCHOSIAS_SHOT_CELL;
}

bool marchosias_shot_update(Task* t)
{
    if (!creature_shot_fly(t))
        return false;
    if (++t->work[MARCHOSIAS_SHOT_WORK_STEP] > t->work[MARCHOSIAS_SHOT_WORK_LENGTH]) {
        t->work[MARCHOSIAS_SHOT_WORK_STEP] = 0;
        t->anim_seq = t->anim_seq >= SHOT_CELL_LAST ? uint16_t(MARCHOSIAS_SHOT_CELL) : uint16_t(t->anim_seq + 1);
    }
    return true;
}

void marchosias_shot_draw(Task* t)
{
    gx_set_blend_preset(4);
    // The cell is rotated by the same angle that set the velocity.
    anim_draw_cell(MARCHOSIAS_SET, t->anim_seq, t, uint16_t(t->ints[MARCHOSIAS_SHOT_INT_ANGLE]), 1.0f, 1.0f,
                   t->floats[MARCHOSIAS_SHOT_FLOAT_SHIFT], t->floats[MARCHOSIAS_SHOT_FLOAT_SHIFT + 1], SHOT_DRAW_X,
                   SHOT_DRAW_Y);
}

void marchosias_register_shot_hitbox(Task* t)
{
    creature_register_shot_box(t, {-5.0f, -5.0f, 10.0f, 10.0f}, t->ints[1]);
}
