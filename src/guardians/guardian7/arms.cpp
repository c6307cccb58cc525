// Guardian 7's arms: six segments hanging from the body that wander by a table
// of random keys, fire beam volleys from their tips while the guardian attacks,
// and in the both-arms attack charge the seven glows (sweep.cpp). The arms part
// also draws the back hair and the charging glows.
#include <algorithm>
#include <cmath>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "core/subslot.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "guardians/guardian7/guardian7.h"
#include "guardians/guardian7/arms_internal.h"
#include "guardians/guardian7/guardian7_internal.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/spawn_at.h"

namespace {

using namespace guardian7_arms;

// The pointer is checked together with the serial stored at creation. Callers must handle null,
// which is how the part learns that its body is gone.
Task* body_of(const Task* t)
{
    return TaskRef(t->ptrs[PTR_BODY], t->work[WORK_BODY_SERIAL]).get();
}

Task* player()
{
    return player_ref_valid ? player_ref : nullptr;
}

// The result is in degrees from 0 to 360; a target straight above, at a smaller y, gives 270
// rather than -90.
float angle_to(float x0, float y0, float x1, float y1)
{
    return degrees_0_360(std::atan2(y1 - y0, x1 - x0) * 180.0f / GUARDIAN7_PI);
}

// The sweep's angle from its centre to the player; without a player the last.
float sweep_aim(const Task* t)
{
    const Task* p = player();
    if (!p)
        return t->floats[FLOAT_SWEEP];
    // The same offset is added to the player's x and y, so the aim point is shifted diagonally
    // from the base position.
    return angle_to(t->x + SWEEP_X, t->y + SWEEP_Y, p->base_x + SWEEP_AIM, p->base_y + SWEEP_AIM);
}

// Advances all six segments but reports only the last one's result. That stands for the whole set
// only when the six tweens were started with equal lengths, as take_edge does.
bool all_step(Task* t)
{
    bool last = false;
    for (int i = 0; i < SEGMENTS; i++)
        last = anim_tween_step(segment(t, i));
    return last;
}

// Starts a fresh random tween on each segment from its stored key, so WORK_KEY_FIRST must hold the
// pose the arms are really in before this is called.
void pick_all(Task* t)
{
    for (int i = 0; i < SEGMENTS; i++)
        t->work[WORK_KEY_FIRST + i] = guardian7_segment_pick_key(t->work[WORK_KEY_FIRST + i], segment(t, i),
                                                                 t->work[WORK_IDLE_FRAMES]);
}

// The first segments of both sides (268 and 271), then the outer four.
template <typename F> void firsts(Task* t, F f)
{
    f(segment(t, 0));
    f(segment(t, 3));
}

template <typename F> void outers(Task* t, F f)
{
    for (int i : {1, 2, 4, 5})
        f(segment(t, i));
}

// The outer four at key 5, the first segments raised to the swing's last key
// and turning toward its first.
void raise_firsts(Task* t, int32_t frames)
{
    // Key 5 on the outer segments is also a marker: return_from and the defeat case read it from
    // segment 1 to tell that the raise has already been started.
    outers(t, [](AnimInstance* m) { anim_set_key(5, m); });
    firsts(t, [frames](AnimInstance* m) {
        anim_set_sequence(SEQ_SWING, m, 7);
        anim_tween_to_key(m, SEQ_SWING, 0, frames);
    });
}

void hang_firsts(Task* t, uint16_t key)
{
    firsts(t, [key](AnimInstance* m) { anim_set_sequence(SEQ_HANG, m, key); });
}

// Makes each segment ready at once and restores the full volley budget.
void clear_cools(Task* t)
{
    for (int i = 0; i < SEGMENTS; i++)
        t->work[GUARDIAN7_ARMS_WORK_COOL_FIRST + i] = 0;
    t->work[GUARDIAN7_ARMS_WORK_FIRED] = 0;
}

void play(int id, float volume, float pitch)
{
    se_play_entry(se_entry_for_id(id), id, PRIORITY, volume, pitch, 0.5f);
}

// The edges of the body's state that the part takes whatever its own state.
void take_edge(Task* t, const Task* body, float f0)
{
    // Only the states listed below are adopted here. For other states the default returns early
    // and leaves t->state behind, so the update still sees the change and can finish the old
    // state's work.
    const int32_t s = body->state;
    if (s == t->state)
        return;
    switch (s) {
    case GUARDIAN7_BOTH_ARMS: {
        clear_cools(t);
        // One length for all six tweens, so they arrive together and all_step can answer for them
        // in the sweep's first phase.
        const int32_t n = guardian7_frames(f0, 30.0f);
        for (int i = 0; i < SEGMENTS; i++) {
            t->work[WORK_KEY_FIRST + i] = 4;
            anim_tween_to_key(segment(t, i), SEQ_HANG, 4, n);
        }
        t->work[WORK_SWEEP] = 0;
        play(SE_SWEEP_0, 1.0f, -150.0f);
        play(SE_SWEEP_1, 1.0f, -225.0f);
        break;
    }
    case GUARDIAN7_RISING:
        clear_cools(t);
        t->work[WORK_VISIBLE] = 0;
        break;
    case GUARDIAN7_RETURN:
    case GUARDIAN7_TRANSFORM:
    case GUARDIAN7_DEFEAT: {
        clear_cools(t);
        // Makes transform() wait for the hanging tween and do its raise again on a new entry.
        t->work[WORK_SETUP] = 0;
        for (int i = 0; i < SEGMENTS; i++)
            t->work[WORK_KEY_FIRST + i] = 5;
        const int32_t n = guardian7_frames(f0, s == GUARDIAN7_RETURN ? 60.0f : 10.0f);
        // Arms caught outside the hanging sequence go to swing key 7 on the first segments, while
        // the outer ones are put at key 4 before easing to 5. Hanging arms can tween to 5
        // directly.
        if (segment(t, 0)->sequence != SEQ_HANG) {
            firsts(t, [n](AnimInstance* m) { anim_tween_to_key(m, SEQ_SWING, 7, n); });
            outers(t, [n](AnimInstance* m) {
                anim_set_key(4, m);
                anim_tween_to_key(m, SEQ_HANG, 5, n);
            });
        } else {
            for (int i = 0; i < SEGMENTS; i++)
                anim_tween_to_key(segment(t, i), SEQ_HANG, 5, n);
        }
        break;
    }
    default: return;
    }
    t->state = s;
}

// Works in four phases held in WORK_SWEEP: 0 waits for the arms to reach key 4, 1 waits for the
// body's own animation, 2 turns the angle, and 3 returns to wandering. The glows run in every
// phase.
void sweep(Task* t, const Task* body)
{
    if (SubSlotPool* glows = static_cast<SubSlotPool*>(t->ptrs[PTR_GLOWS]))
        task_subslot_pool_run(glows);
    const AnimInstance* model = guardian7_model(body);
    float& angle = t->floats[FLOAT_SWEEP];
    switch (t->work[WORK_SWEEP]) {
    case 0:
        if (!all_step(t))
            break;
        for (int i = 0; i < SEGMENTS; i++) {
            anim_set_key(4, segment(t, i));
            anim_tween_to_key(segment(t, i), SEQ_HANG, 1, t->work[WORK_IDLE_FRAMES]);
        }
        // Takes the starting angle now; the player's later position then decides only the
        // direction of the turn.
        angle = sweep_aim(t);
        t->work[WORK_SWEEP] = 1;
        break;
    case 1:
        if (model && model->sequence == GUARDIAN7_SEQ_BOTH_ARMS && model->key > 2) {
            t->work[WORK_SWEEP] = 2;
            // Picks the shorter way round. From 350 to 10 the difference is -340, so the angle
            // rises; from 10 to 350 it is 340, so it falls.
            const float d = sweep_aim(t) - angle;
            t->work[WORK_TURN_DOWN] = (d >= -180.0f && d < 0.0f) || d > 180.0f ? 1 : 0;
        }
        break;
    case 2:
        // The turn lasts while the body's model is below key 4; a missing model ends it at once.
        if (model && model->key < 4) {
            angle = degrees_0_360(angle + (t->work[WORK_TURN_DOWN] ? -TURN : TURN));
        } else {
            t->work[WORK_SWEEP] = 3;
            pick_all(t);
        }
        break;
    default: guardian7_arms_wander(t); break;
    }
}

// Goes through the steps in order: ease to key 5, raise the first segments, move them from swing
// key 7 to 0, wait for the body's landing animation, play the swing, then hang again after key 6.
// Keys 6 and 7 are tested before the landing wait, so those tweens run without it.
void return_from(Task* t, const Task* body, float f0)
{
    const AnimInstance* model = guardian7_model(body);
    AnimInstance* first = segment(t, 0);
    if (segment(t, 1)->key != 5) {
        if (all_step(t))
            raise_firsts(t, guardian7_frames(f0, 32.0f));
        return;
    }
    if (first->sequence == SEQ_HANG) {
        guardian7_arms_wander(t);
    } else if (first->key == 6) {
        // The two first segments are set and stepped together, so segment 0's result decides for
        // both and segment 3's is dropped.
        anim_tween_step(segment(t, 3));
        if (anim_tween_step(first)) {
            hang_firsts(t, 5);
            pick_all(t);
        }
    } else if (first->key == 7) {
        anim_tween_step(segment(t, 3));
        if (anim_tween_step(first))
            firsts(t, [](AnimInstance* m) {
                anim_set_key(0, m);
                anim_tween_next_key(m, 1.0f);
            });
    } else if (model && model->sequence == GUARDIAN7_SEQ_LANDING) {
        // Shown only once the body's landing animation has begun; entering the rising state
        // cleared this flag.
        t->work[WORK_VISIBLE] = 1;
        firsts(t, [](AnimInstance* m) { guardian7_play_on(m, 1.0f); });
    }
}

// Uses WORK_SETUP to run the raise once, then plays the swing by hand until the first segments
// hang again.
void transform(Task* t, const Task* body, float f0)
{
    if (t->work[WORK_SETUP] == 0) {
        if (all_step(t)) {
            raise_firsts(t, guardian7_frames(f0, 15.0f));
            t->work[WORK_SETUP] = 1;
        }
        return;
    }
    const AnimInstance* model = guardian7_model(body);
    AnimInstance* first = segment(t, 0);
    // The move from key 7 to 0 runs straight away, but later keys wait until the body's model has
    // passed key 4. Once the arms hang, nothing more is done here.
    if (first->sequence == SEQ_HANG || (first->key != 7 && !(model && model->key > 4)))
        return;
    anim_tween_step(segment(t, 3));
    if (!anim_tween_step(first))
        return;
    const uint16_t key = first->key;
    if (key == 6) {
        hang_firsts(t, 5);
        pick_all(t);
        return;
    }
    // The early swing, keys 0 to 3, and the lead-in from key 7 play at speed 0.5; keys 4 and 5
    // play at 1.
    const float speed = key <= 3 || key == 7 ? 0.5f : 1.0f;
    firsts(t, [speed](AnimInstance* m) { guardian7_next_key(m, speed); });
}

// Makes the volleys denser after the transformation: shorter cooldown and charge, and two more
// beams in the budget, so the initial 2 becomes 4.
void leave_transform(Task* t, float f0)
{
    t->work[WORK_DELAY] = guardian7_frames(f0, 120.0f);
    t->work[WORK_IDLE_FRAMES] = guardian7_frames(f0, 160.0f);
    // Truncated but held at 1 or more: 25 becomes 22, while 1 would become 0 and stays 1. In
    // wandering a cooldown of zero means ready.
    t->ints[INT_COOL] = std::max(1, int32_t(float(t->ints[INT_COOL]) * 0.9f));
    t->work[WORK_BUDGET] += 2;
    t->ints[INT_CHARGE] = int32_t(float(t->ints[INT_CHARGE]) * 0.9f);
    // The stored keys are still 5 from take_edge, and pick_all sets each segment to its stored key
    // before tweening on.
    hang_firsts(t, 0);
    pick_all(t);
}

}  // namespace

// ================================================================ the part

void guardian7_arms_create(Task* t)
{
    // Read directly because the serial that body_of compares is not stored until further down.
    Task* body = static_cast<Task*>(t->ptrs[PTR_BODY]);
    const float f0 = body ? body->floats[GUARDIAN7_FLOAT_TEMPO] : 1.0f;
    t->sprite.valid = 0;
    sprite_set_colours(&t->sprite, 255, 255, 255, 255);
    sprite_init_on_field_texture(&t->sprite);
    for (int i = 0; i < SEGMENTS; i++) {
        AnimInstance* m = anim_create(uint16_t(GUARDIAN7_SET_ARM_FIRST + i));
        t->ptrs[1 + i] = m;
        // A segment that could not be made stays null; update and draw then both stop early,
        // leaving the part alive but idle and undrawn.
        if (!m)
            continue;
        if (i == 0 || i == 3) {
            // Falls back to the hanging sequence when the set has too few sequences to include the
            // raise.
            anim_set_sequence(m->set && m->set->sequence_count > SEQ_RAISE ? SEQ_RAISE : SEQ_HANG, m, 0);
            anim_tween_next_key(m, 1.0f);
        } else {
            anim_set_sequence(SEQ_HANG, m, 5);
            anim_tween_to_key(m, SEQ_HANG, 0, 60);
        }
    }
    // A pool the heap cannot give leaves the arms without glows: the sweep pours
    // nothing.
    SubSlotPool* glows = task_subslot_pool_create(GLOWS);
    t->ptrs[PTR_GLOWS] = glows;
    for (int i = 0; glows && i < GLOWS; i++) {
        // Index, damage and owner are pushed afresh for each glow before its start, so the order
        // here has to match what guardian7_glow_init takes.
        task_push_int(i);
        task_push_int(t->ints[INT_STREAM_DAMAGE]);
        task_push_ptr(t);
        task_subslot_start(glows, guardian7_glow_init);
    }
    // Must come before the assignments below, which it would otherwise wipe, the body's serial
    // among them.
    for (int32_t& w : t->work)
        w = 0;
    t->work[WORK_BODY_SERIAL] = int32_t(body ? body->serial : 0);
    t->work[WORK_IDLE_FRAMES] = guardian7_frames(f0, 160.0f);
    t->work[WORK_DELAY] = 120;
    t->work[WORK_BUDGET] = 2;
    // A cooldown of at least 1 keeps a segment that has just fired from counting as ready at once.
    t->ints[INT_COOL] = std::max(1, t->ints[INT_COOL]);
    t->floats[FLOAT_SWEEP] = 0.0f;
    t->floats[FLOAT_AIM] = 0.0f;
    t->state = 0;
    set_depth(t, object_depth_base - 6);
    t->layer = 2;
    t->life = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->update_fn = guardian7_arms_update;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->draw_fn = guardian7_arms_draw;
    t->destroy_fn = guardian7_arms_destroy;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
}

// The segment models and the glow pool belong to this part. Their pointers are cleared after
// freeing so that no stale ones remain in the task.
void guardian7_arms_destroy(Task* t)
{
    for (int i = 0; i < SEGMENTS; i++) {
        anim_free(segment(t, i));
        t->ptrs[1 + i] = nullptr;
    }
    task_subslot_pool_free(static_cast<SubSlotPool*>(t->ptrs[PTR_GLOWS]));
    t->ptrs[PTR_GLOWS] = nullptr;
    slot_release(t, t->life);
}

// Follows the body's state with a delay: take_edge adopts the urgent changes at once, while for
// the rest the old state's case runs one last time with changed set, so it can tidy up before the
// new state is stored.
bool guardian7_arms_update(Task* t)
{
    Task* body = body_of(t);
    if (!body)
        return false;
    for (int i = 0; i < SEGMENTS; i++)
        if (!segment(t, i))
            return true;
    // If the body's life runs out during a sweep, the phase goes back to 0.
    if (t->work[WORK_SWEEP] > 0 && body->life < 1)
        t->work[WORK_SWEEP] = 0;
    // Pairs with the scaling at the end of the update: a model left scaled is recomputed before
    // its tween advances.
    if (segment(t, 0)->scale != 1.0f)
        for (int i = 0; i < SEGMENTS; i++)
            anim_recompute_step(segment(t, i));
    t->x = body->x;
    t->y = body->y + 20.0f;
    // Reset before the state runs, so updates that declare no quads make draw_glows return early.
    t->work[WORK_GLOW_QUADS] = 0;
    const float f0 = body->floats[GUARDIAN7_FLOAT_TEMPO];
    take_edge(t, body, f0);
    // Measured after take_edge, so it is true only for changes which that function left alone.
    const bool changed = body->state != t->state;
    AnimInstance* first = segment(t, 0);
    switch (t->state) {
    case GUARDIAN7_DORMANT:
    case GUARDIAN7_WAKING:
        firsts(t, [](AnimInstance* m) { guardian7_play_on(m, 1.0f); });
        // Starts a 4-frame blend into the swing. The landing case below completes it while the
        // sequence is still the raise.
        if (changed && body->state == GUARDIAN7_LANDING)
            firsts(t, [](AnimInstance* m) { anim_tween_to_key(m, SEQ_SWING, 0, 4); });
        break;
    case GUARDIAN7_LANDING:
        if (first->sequence == SEQ_RAISE) {
            anim_tween_step(segment(t, 3));
            if (anim_tween_step(first)) {
                firsts(t, [](AnimInstance* m) {
                    anim_set_sequence(SEQ_SWING, m, 0);
                    anim_tween_next_key(m, 1.0f);
                });
                // From the swing on, the part's depth goes from 6 below the object base to 2 above
                // it, and it becomes visible.
                set_depth(t, object_depth_base + 2);
                t->work[WORK_VISIBLE] = 1;
            }
        } else if (first->sequence == SEQ_SWING) {
            if (first->key == 6) {
                anim_tween_step(segment(t, 3));
                // After swing key 6 the first segments take up the hanging sequence at key 5 and
                // ease to key 0 over 60 frames, as the outer ones did at creation.
                if (anim_tween_step(first))
                    firsts(t, [](AnimInstance* m) {
                        anim_set_sequence(SEQ_HANG, m, 5);
                        anim_tween_to_key(m, SEQ_HANG, 0, 60);
                    });
            } else {
                firsts(t, [](AnimInstance* m) { guardian7_play_on(m, 1.0f); });
            }
        } else {
            guardian7_arms_wander(t);
        }
        break;
    case GUARDIAN7_BOTH_ARMS: sweep(t, body); break;
    case GUARDIAN7_RETURN:
        return_from(t, body, f0);
        // The body moved on before the swing was over, so the arms are dropped into hanging
        // instead of being left in a pose the next state does not expect.
        if (changed && first->sequence != SEQ_HANG) {
            hang_firsts(t, 0);
            pick_all(t);
        }
        break;
    case GUARDIAN7_TRANSFORM:
        transform(t, body, f0);
        if (changed)
            leave_transform(t, f0);
        break;
    case GUARDIAN7_DEFEAT:
        // Once the raise is set up, segment 1 is at key 5 and this no longer steps anything, so
        // the arms hold still.
        if (segment(t, 1)->key != 5 && all_step(t))
            raise_firsts(t, guardian7_frames(f0, 15.0f));
        break;
    default: guardian7_arms_wander(t); break;
    }
    if (changed)
        t->state = body->state;
    const float scale = body->floats[GUARDIAN7_FLOAT_SCALE];
    if (scale != 1.0f)
        for (int i = 0; i < SEGMENTS; i++)
            anim_scale_rotate(segment(t, i), scale, 0.0f);
    return true;
}

// Permit 2 means no volleys in this state and cancels cooldowns, 1 allows firing, and 0 only lets
// cooldowns run down. Each segment drifts from key to key and may fire when it arrives at one.
void guardian7_arms_wander(Task* t)
{
    int32_t permit = 2;
    if (t->state == GUARDIAN7_HOVER || t->state == GUARDIAN7_FIRST_HAND || t->state == GUARDIAN7_SECOND_HAND ||
        t->state == GUARDIAN7_SCATTER) {
        // Counts only in the four attacking states. The comparison is strict, so a delay of 120
        // first allows a beam on the 121st count.
        t->work[WORK_TIMER]++;
        permit = t->work[WORK_TIMER] > t->work[WORK_DELAY] &&
                         t->work[GUARDIAN7_ARMS_WORK_FIRED] < t->work[WORK_BUDGET]
                     ? 1
                     : 0;
    }
    for (int side = 0; side < 2; side++) {
        AnimInstance* first = segment(t, side * 3);
        // A side still raised or swinging finishes that tween first, then its three segments start
        // hanging from key 0 together; the other side is handled on its own.
        if (first->sequence != SEQ_HANG) {
            if (!anim_tween_step(first))
                continue;
            for (int j = 0; j < 3; j++) {
                const int i = side * 3 + j;
                anim_set_sequence(SEQ_HANG, segment(t, i), 0);
                t->work[WORK_KEY_FIRST + i] =
                    guardian7_segment_pick_key(0, segment(t, i), t->work[WORK_IDLE_FRAMES]);
            }
            continue;
        }
        for (int j = 0; j < 3; j++) {
            const int i = side * 3 + j;
            int32_t& cool = t->work[GUARDIAN7_ARMS_WORK_COOL_FIRST + i];
            // A cooling segment skips its tween step, so it freezes in its firing pose until the
            // count reaches zero.
            if (cool != 0) {
                cool = permit == 2 ? 0 : cool - 1;
                continue;
            }
            AnimInstance* m = segment(t, i);
            if (!anim_tween_step(m))
                continue;
            t->work[WORK_KEY_FIRST + i] = guardian7_segment_pick_key(t->work[WORK_KEY_FIRST + i], m,
                                                                     t->work[WORK_IDLE_FRAMES]);
            if (permit != 1)
                continue;
            // Set before the beam is created, because the beam is handed this slot's index.
            cool = t->ints[INT_COOL];
            guardian7_beam_fire(m->parts_by_id[TIP], t, GUARDIAN7_ARMS_WORK_COOL_FIRST + i);
            // When the budget is used up the delay starts over, and dropping the permit stops the
            // remaining segments from firing in this same pass.
            if (t->work[GUARDIAN7_ARMS_WORK_FIRED] >= t->work[WORK_BUDGET]) {
                t->work[WORK_TIMER] = 0;
                permit = 0;
            }
        }
    }
    // A negative count would allow extra beams in the next volley and miss the angle table in
    // guardian7_beam_fire.
    if (t->work[GUARDIAN7_ARMS_WORK_FIRED] < 0)
        t->work[GUARDIAN7_ARMS_WORK_FIRED] = 0;
}

// Moves the key by -2, -1, +1 or +2, three of the twelve rolls each, and returns the new key for
// the caller to store. The result always differs from k.
int32_t guardian7_segment_pick_key(int32_t k, AnimInstance* m, int32_t n)
{
    anim_set_key(uint16_t(k < 0 ? 0 : k), m);
    int32_t frames = n;
    switch (rng_below(12)) {
    case 1:
    case 5:
    case 11: k -= 1; break;
    case 2:
    case 4:
    case 8:
        k -= 2;
        frames = 2 * n;
        // A double step takes twice the time, which keeps the pace per key even.
        break;
    case 3:
    case 6:
    case 9: k += 1; break;
    default:
        k += 2;
        frames = 2 * n;
        break;
    }
    // Wraps by 4 to stay within 0 to 4: from 0 a step of -1 gives 3, and from 4 a step of +2 gives
    // 2. A k of 5, set by the return and transform states, also lands back in range.
    if (k < 0)
        k += 4;
    else if (k > 4)
        k -= 4;
    anim_tween_to_key(m, SEQ_HANG, uint16_t(k), frames);
    return k;
}

void guardian7_beam_fire(const AnimPartState* tip, Task* arms, int32_t cool_slot)
{
    // Without a tip part the beam starts from the arms' own position.
    const float ox = arms->x + (tip ? tip->x : 0.0f), oy = arms->y + (tip ? tip->y : 0.0f);
    // With no player the stored aim is kept, so the beam follows the last known direction.
    if (const Task* p = player())
        arms->floats[FLOAT_AIM] = angle_to(ox, oy, p->base_x + AIM_X, p->base_y + AIM_Y);
    // Indexed by the beams already fired: the first two go straight at the aim and later ones fan
    // out. With an aim of 30 the third beam turns by -75 to -45, which is 315. Counts beyond the
    // table go straight.
    static const float turns[6] = {0.0f, 0.0f, -75.0f, 75.0f, 165.0f, -165.0f};
    const int32_t fired = arms->work[GUARDIAN7_ARMS_WORK_FIRED];
    const float a = degrees_0_360(arms->floats[FLOAT_AIM] + (fired >= 0 && fired < 6 ? turns[fired] : 0.0f));
    arms->work[GUARDIAN7_ARMS_WORK_FIRED] = fired + 1;
    // The position and the pushed arguments have to be in place before slot_spawn, in the order
    // guardian7_beam_create takes them.
    world_spawn_at(ox, oy);
    task_push_ptr(arms);
    task_push_int(arms->ints[INT_BEAM_DAMAGE]);
    task_push_int(arms->ints[INT_CHARGE]);
    task_push_int(cool_slot);
    task_push_float(a * GUARDIAN7_PI / 180.0f);
    slot_spawn(int16_t(arms->list + 1), guardian7_beam_create);
}

// ================================================================ drawing

namespace {

const AnimCell* body_cell(uint16_t cell)
{
    const AnimSet* set = anim_set_by_id(GUARDIAN7_SET_BODY);
    return set && cell < set->cell_count ? &set->cells[cell] : nullptr;
}

// One cell of the body's set, turned about its centre, into the open batch; a
// cell the set lacks still emits its quad, empty, so the batch keeps its count.
void glow_quad(Task* t, uint16_t cell, float x, float y, float angle, float scale, uint8_t alpha, uint16_t flip)
{
    const AnimCell* c = body_cell(cell);
    const float w = c ? float(c->width) * scale : 0.0f, h = c ? float(c->height) * scale : 0.0f;
    if (c)
        sprite_set_uv_rect(&t->sprite, c->x, c->y, c->width, c->height);
    t->sprite.width = w;
    t->sprite.height = h;
    // The pivot is the centre of the scaled quad and must be set before the quad is emitted.
    math_set_rotation_about(angle, x + w * 0.5f, y + h * 0.5f);
    sprite_emit_quad_transformed(&t->sprite, x, y, t->z, c ? alpha : 0, flip);
}

// Draws three quads per active glow, two turning frames and one pulse, at the tip of the matching
// segment.
void draw_glows(Task* t)
{
    const SubSlotPool* glows = static_cast<SubSlotPool*>(t->ptrs[PTR_GLOWS]);
    const int32_t quads = t->work[WORK_GLOW_QUADS];
    if (!glows || quads <= 0 || t->sprite.valid == 0)
        return;
    gx_set_blend_preset(BLEND_ADD);
    sprite_bind_texture(&t->sprite);
    int32_t emitted = 0;
    // Declares the exact vertex count, four per quad, and the batch must deliver it. With 9 quads
    // declared and two glows showing, 6 are real and 3 are empty fillers.
    gx_begin(GX_QUADS, uint32_t(4 * quads));
    float sx, sy;
    room_get_scroll(t->view, &sx, &sy);
    // The room for three more quads is checked first, so a glow is drawn whole or not at all and
    // the batch cannot overrun its count.
    for (int i = 0; i < SEGMENTS && i < glows->count && emitted + 3 <= quads; i++) {
        const SubSlot& g = glows->slots[i];
        const AnimPartState* tip = segment(t, i)->parts_by_id[TIP];
        if (!g.active || g.vars[GLOW_VAR_STEP].i != 1 || !tip)
            continue;
        // Tip positions are relative to the part, so its position less the room scroll brings them
        // into view coordinates.
        const float x = t->x - sx + tip->x, y = t->y - sy + tip->y;
        const uint8_t alpha = uint8_t(g.vars[GLOW_VAR_ALPHA].i);
        for (int k = 0; k < 2; k++) {
            const int32_t frame = g.vars[GLOW_VAR_FRAME_0 + k].i;
            // Frame 3 has its own cell and is drawn mirrored; the other frames follow on from
            // CELL_GLOW_FIRST.
            glow_quad(t, uint16_t(frame == 3 ? CELL_GLOW_MIRRORED : CELL_GLOW_FIRST + frame), x - 10.0f, y - 20.0f,
                      g.floats[GLOW_FLOAT_ANGLE_0 + k], 1.0f, alpha, frame == 3 ? SPRITE_MIRROR : 0);
        }
        glow_quad(t, CELL_PULSE, x - 20.0f, y - 20.0f, 0.0f, g.floats[GLOW_FLOAT_PULSE],
                  uint8_t(g.vars[GLOW_VAR_PULSE_ALPHA].i), 0);
        emitted += 3;
    }
    // The count was declared before the glows were read: fill what is left.
    for (; emitted < quads; emitted++)
        glow_quad(t, CELL_PULSE, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0);
    gx_end();
}

void draw_arm(Task* t, int side)
{
    AnimInstance* first = segment(t, side * 3);
    const auto range = [t](AnimInstance* m, int32_t last, int16_t depth) {
        const int32_t n = anim_current_part_count(m);
        // Limits the range to the parts the current key really has.
        anim_draw_part_range_scaled(t, m, 0.0f, 0.0f, 0.0f, 0.0f, 0, last < n ? last : n, depth);
    };
    // A hanging arm is drawn from three models of up to 6 parts each. In the other sequences the
    // first model alone supplies up to 18, and the outer two are skipped.
    if (first->sequence == SEQ_HANG) {
        range(first, 6, HANGING_DEPTH);
        range(segment(t, side * 3 + 1), 6, HANGING_DEPTH);
        range(segment(t, side * 3 + 2), 6, HANGING_DEPTH);
    } else {
        range(first, 18, RAISED_DEPTH);
    }
}

}  // namespace

void guardian7_arms_draw(Task* t)
{
    const Task* body = body_of(t);
    if (!body)
        return;
    for (int i = 0; i < SEGMENTS; i++)
        if (!segment(t, i))
            return;
    // Copied from the body on every draw, so the arms follow its tint and fading.
    const uint8_t* c = body->sprite.corner_colours[0];
    sprite_set_colours(&t->sprite, c[0], c[1], c[2], c[3]);
    // The hair model is borrowed from the tail's task, so it is looked up again on each draw and
    // skipped if that task is gone.
    const Task* tail = TaskRef(body->ptrs[GUARDIAN7_PTR_TAIL], body->work[GUARDIAN7_WORK_TAIL_SERIAL]).get();
    AnimInstance* hair = tail ? static_cast<AnimInstance*>(tail->ptrs[GUARDIAN7_TAIL_PTR_HAIR]) : nullptr;
    gx_set_blend_preset(BLEND_ALPHA);
    if (guardian7_subtracts(body)) {
        gx_set_texture_stage_preset(STAGE_SUBTRACT);
        if (hair)
            anim_draw_scaled_depth(t, hair, 0.0f, 0.0f, 0.0f, 0.0f, HAIR_DEPTH);
        draw_arm(t, 0);
        draw_arm(t, 1);
        // Puts the texture stage back for whatever is drawn next; this path returns without
        // drawing the glows.
        gx_set_texture_stage_preset(STAGE_ADD);
        return;
    }
    if (hair)
        anim_draw_part_range_scaled(t, hair, 0.0f, 0.0f, 0.0f, 0.0f, 0, anim_current_part_count(hair), HAIR_DEPTH);
    draw_arm(t, 0);
    draw_arm(t, 1);
    // Drawn last, over the hair and arms, and because it switches the blend to additive.
    draw_glows(t);
}
