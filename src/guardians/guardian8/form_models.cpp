// What the second and last forms share: their two models (body and jointed
// tail) moved key by key, and the tail whose part 0 rides on the body's part 0
// while each segment swings toward the way its parent moves.
#include <cmath>
#include <initializer_list>

#include "audio/bank.h"
#include "audio/se.h"

#include "core/task.h"
#include "guardians/guardian8/last_form.h"
#include "guardians/guardian_steps.h"
#include "render/anim.h"
#include "world/objects.h"

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float REACH = 60.0f, SETTLED = 0.5f, DECAY = 0.25f, DRIFT = 0.125f, DRIFT_LIMIT = 2.0f;

}  // namespace

// Brings a finite angle into the range from 0 up to but not including 360: -90 becomes 270 and 725
// becomes 5.
float guardian8_wrap_angle(float a)
{
    while (a < 0.0f)
        a += 360.0f;
    while (a >= 360.0f)
        a -= 360.0f;
    return a;
}

// The signed shortest turn from a to b, within -180 to 180. From 350 to 10 the raw difference of
// -340 becomes +20.
float guardian8_angle_difference(float a, float b)
{
    float d = b - a;
    while (d > 180.0f)
        d -= 360.0f;
    while (d < -180.0f)
        d += 360.0f;
    return d;
}

AnimInstance* guardian8_form_body(const Task* form)
{
    return static_cast<AnimInstance*>(form->ptrs[GUARDIAN8_LAST_PTR_BODY]);
}

AnimInstance* guardian8_form_tail(const Task* form)
{
    return static_cast<AnimInstance*>(form->ptrs[GUARDIAN8_LAST_PTR_TAIL]);
}

// Starts both models at key 0 of sequence 0, already tweening to the next key. A model that could
// not be made is stored as null, which the functions working on the pair check for.
void guardian8_form_models_create(Task* form)
{
    AnimInstance* models[2] = {anim_create(GUARDIAN8_SET_LAST_BODY), anim_create(GUARDIAN8_SET_LAST_TAIL)};
    for (AnimInstance* m : models)
        if (m) {
            anim_set_sequence(0, m, 0);
            anim_set_key(0, m);
            anim_tween_next_key(m, 1.0f);
        }
    form->ptrs[GUARDIAN8_LAST_PTR_BODY] = models[0];
    form->ptrs[GUARDIAN8_LAST_PTR_TAIL] = models[1];
}

// A sequence the set does not have falls back to sequence 0, while the key is used as given.
void guardian8_form_sequence(AnimInstance* m, uint16_t sequence, uint16_t key)
{
    if (!m)
        return;
    anim_set_sequence(m->set && m->set->sequence_count > sequence ? sequence : 0, m, key);
    anim_set_key(key, m);
}

void guardian8_form_start(AnimInstance* m, uint16_t sequence)
{
    guardian8_form_sequence(m, sequence, 0);
    anim_tween_next_key(m, 1.0f);
}

// The new key is not compared with the sequence's length, so the caller has to know when the last
// key is reached.
void guardian8_form_next_key(AnimInstance* m)
{
    if (!m)
        return;
    anim_set_key(uint16_t(m->key + 1), m);
    anim_tween_next_key(m, 1.0f);
}

// Moves body and tail to the same key together so their poses stay matched; either may be missing.
void guardian8_form_both_to_key(Task* form, uint16_t key)
{
    for (AnimInstance* m : {guardian8_form_body(form), guardian8_form_tail(form)})
        if (m) {
            anim_set_key(key, m);
            anim_tween_next_key(m, 1.0f);
        }
}

void guardian8_form_sound(int id, float volume, float pitch)
{
    se_play_entry(se_entry_for_id(id), id, 15, volume, pitch, 0.5f);
}

// The sum is cut to a byte and wraps: 250 + 10 gives 4. Callers have to stop before the limits; a
// negative amount lowers the channel.
void guardian8_form_add_to_corners(Task* form, int channel, int amount)
{
    for (auto& corner : form->sprite.corner_colours)
        corner[channel] = uint8_t(corner[channel] + amount);
}

// Corner 0 can speak for the whole sprite because the helpers here change the four corners alike.
uint8_t guardian8_alpha(const Task* task)
{
    return task->sprite.corner_colours[0][3];
}

void guardian8_set_alpha(Task* task, int alpha)
{
    guardian8_form_set_corners(task, 3, uint8_t(alpha));
}

void guardian8_form_set_corners(Task* form, int channel, uint8_t value)
{
    for (auto& corner : form->sprite.corner_colours)
        corner[channel] = value;
}

// Works from the root outward, so each segment follows a parent already placed this frame. The
// speed and last parent position of each segment live in the form's floats between calls.
void guardian8_steer_tail(Task* form)
{
    AnimInstance* body = guardian8_form_body(form);
    AnimInstance* tail = guardian8_form_tail(form);
    if (!body || !tail || !tail->parts_by_id[0])
        return;
    const GuardianPartPose root = guardian_part_pose(body, 0);
    tail->parts_by_id[0]->x = root.x;
    tail->parts_by_id[0]->y = root.y;
    const int last = anim_current_part_count(tail) - 1;
    float* speed = &form->floats[GUARDIAN8_TAIL_FLOAT_SPEED];
    float* was_x = &form->floats[GUARDIAN8_TAIL_FLOAT_PARENT_X];
    float* was_y = &form->floats[GUARDIAN8_TAIL_FLOAT_PARENT_Y];
    for (int i = 1; i <= GUARDIAN8_TAIL_SEGMENTS && i <= last; i++) {
        AnimPartState* seg = tail->parts_by_id[i];
        const AnimPartState* parent = tail->parts_by_id[i - 1];
        if (!seg || !parent)
            continue;
        const int s = i - 1;
        anim_attach_part(uint8_t(i), tail);
        // The parent's travel in the room: the form's own and the part's.
        const float px = form->x + parent->x, py = form->y + parent->y;
        const float dx = px - was_x[s], dy = py - was_y[s];
        was_x[s] = px;
        was_y[s] = py;
        // A parent that has not moved gives no direction to aim at, so the segment keeps its angle
        // and speed.
        if (dx == 0.0f && dy == 0.0f)
            continue;
        // The added 90 makes angle 0 point up: travel to the right aims at 90 and travel downward
        // at 180.
        float aim = guardian8_wrap_angle(std::atan2(dy, dx) * 180.0f / PI + 90.0f);
        // The first segment is limited against its own angle, later ones against their parent's.
        // With a parent at 10 and an aim of 100, the 90 degree gap exceeds 60 and the aim becomes
        // 70.
        const float base = i == 1 ? seg->angle : parent->angle;
        const float off = guardian8_angle_difference(base, aim);
        if (off > REACH)
            aim = guardian8_wrap_angle(base + REACH);
        else if (off < -REACH)
            aim = guardian8_wrap_angle(base - REACH);
        // The angular speed is how far the segment may turn toward its aim this
        // frame; it decays, and a settled segment keeps a slow sway.
        const float factor = i == 1 ? 1.0f : 0.75f;
        const float turn = guardian8_angle_difference(seg->angle, aim);
        // The limit is the speed stored on an earlier frame, so a segment at rest reacts one frame
        // late: with speed 0 and an aim 40 degrees away it stays put, stores 40 and turns on the
        // next moving frame.
        seg->angle = math_turn_angle_toward(seg->angle, aim, std::fabs(speed[s]) * factor);
        if (speed[s] > 0.0f)
            speed[s] = speed[s] > DECAY ? speed[s] - DECAY : 0.0f;
        else if (speed[s] < 0.0f)
            speed[s] = speed[s] < -DECAY ? speed[s] + DECAY : 0.0f;
        // The turn was measured before the segment moved. A large one replaces the decayed speed
        // outright, so the decay only matters for a settled segment.
        if (std::fabs(turn) > SETTLED) {
            speed[s] = turn;
        } else {
            // The angle's half of the circle picks the sign of the sway. Since the decay of 0.25
            // runs first, a settled segment starting from rest holds a speed of 0.125 one way or
            // the other.
            const float toward = seg->angle < 180.0f ? DRIFT_LIMIT : -DRIFT_LIMIT;
            speed[s] += speed[s] < toward ? DRIFT : -DRIFT;
        }
    }
}
