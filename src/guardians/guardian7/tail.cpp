// Guardian 7's tail and back hair: two more models that follow the body's state
// machine by watching its state, starting their own sequences at its changes.
// The tail is drawn here; the back hair by the arms part.
#include "core/drawq.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "guardians/guardian7/guardian7.h"
#include "guardians/guardian7/guardian7_internal.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/objects.h"

namespace {

// Keeps two animated models, a tail and a back-hair piece, in step with another task, the body,
// whose position, tempo, scale and colour they take up. An update copies the position, lets
// take_edge handle the state changes that interrupt whatever is playing, then runs the case for
// the part's own state, which deals with the remaining changes. In the transitions the tail's
// tween is the clock: the hair is stepped beside it and its result dropped. A blend leaves the
// sequence number alone until both_start sets the new one, and the cases tell their phases apart
// by that number.
enum : int {
    BLEND_ALPHA = 2,
    STAGE_ADD = 2,
    STAGE_SUBTRACT = 4,
    STEREO_DEPTH = -24,
    SEQ_LANDING = 1,
    SEQ_HOVER = 2,
    SEQ_TRANSFORM = 3,
    SEQ_RISING = 4,
    SEQ_HIGH = 5,
};

// Pairs the stored pointer with the serial noted at creation, so the reference is resolved afresh
// at each use. Update and draw both stop on null.
Task* body_of(const Task* t)
{
    return TaskRef(t->ptrs[GUARDIAN7_TAIL_PTR_BODY], t->work[GUARDIAN7_TAIL_WORK_BODY_SERIAL]).get();
}

AnimInstance* tail_of(const Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[GUARDIAN7_TAIL_PTR_TAIL]);
}

AnimInstance* hair_of(const Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[GUARDIAN7_TAIL_PTR_HAIR]);
}

void both_start(AnimInstance* a, AnimInstance* b, uint16_t q, float s)
{
    for (AnimInstance* m : {a, b}) {
        anim_set_sequence(q, m, 0);
        anim_tween_next_key(m, s);
    }
}

// Blends from the present pose to key 0 of q. The caller must go on stepping and call both_start
// when the tail's tween ends, or the models stay on their old sequence.
void both_blend(AnimInstance* a, AnimInstance* b, uint16_t q, int32_t frames)
{
    anim_tween_to_key(a, q, 0, frames);
    anim_tween_to_key(b, q, 0, frames);
}

// Both step; when the tail's tween ends both go to the tail's next key.
void hair_follows(AnimInstance* tail, AnimInstance* hair, float s)
{
    anim_tween_step(hair);
    if (!anim_tween_step(tail))
        return;
    // Read once before the loop: the first pass changes tail->key, and reading it again for the
    // hair would put the hair a key ahead. No upper bound is tested, so callers must stop at their
    // last key themselves.
    const uint16_t next = uint16_t(tail->key + 1);
    for (AnimInstance* m : {tail, hair}) {
        anim_set_key(next, m);
        anim_tween_next_key(m, s);
    }
}

// Until the tail reaches the transformation's sequence, it starts when the
// tween ends; there the hair follows the tail until the key it stops at.
void transformation(AnimInstance* tail, AnimInstance* hair, uint16_t stop_key)
{
    if (tail->sequence != SEQ_TRANSFORM) {
        anim_tween_step(hair);
        if (anim_tween_step(tail))
            both_start(tail, hair, SEQ_TRANSFORM, 1.0f);
        return;
    }
    // At the stop key neither model is stepped, so the pose holds. With the defeat's stop key of
    // 3, the moves from keys 0, 1 and 2 play out and reaching 3 ends it.
    if (tail->key != stop_key)
        hair_follows(tail, hair, 1.0f);
}

// The edges of the body's state that the part takes whatever its own state.
bool take_edge(Task* t, const Task* body, AnimInstance* tail, AnimInstance* hair, float f0)
{
    const int32_t s = body->state;
    if (s == t->state)
        return false;
    switch (s) {
    case GUARDIAN7_RISING: both_blend(tail, hair, SEQ_RISING, guardian7_frames(f0, 10.0f)); break;
    case GUARDIAN7_HIGH:
        // The rising may have put both here already, holding at key 0; then the tweens below just
        // set them moving.
        if (tail->sequence != SEQ_HIGH) {
            anim_set_sequence(SEQ_HIGH, tail, 0);
            anim_set_sequence(SEQ_HIGH, hair, 0);
        }
        anim_tween_next_key(tail, 1.0f);
        anim_tween_next_key(hair, 1.0f);
        break;
    case GUARDIAN7_RETURN:
        // The blend back leaves from key 4, where the high hover comes to rest. A tail interrupted
        // at another key is put there first, and the hair with it.
        if (tail->key != 4) {
            anim_set_key(4, tail);
            anim_set_key(4, hair);
        }
        both_blend(tail, hair, SEQ_LANDING, guardian7_frames(f0, 95.0f));
        break;
    // Both states blend into the same sequence; they differ in the key at which transformation
    // stops them, 10 or 3.
    case GUARDIAN7_TRANSFORM:
    case GUARDIAN7_DEFEAT: both_blend(tail, hair, SEQ_TRANSFORM, 10); break;
    // Other changes are left to the case of the part's present state, which sees them through
    // `changed`.
    default: return false;
    }
    t->state = s;
    return true;
}

}  // namespace

void guardian7_tail_create(Task* t)
{
    // The body pointer must be in ptrs before this runs. Its serial is stored below, or 0 when
    // there is no body.
    Task* body = static_cast<Task*>(t->ptrs[GUARDIAN7_TAIL_PTR_BODY]);
    t->sprite.valid = 0;
    sprite_set_colours(&t->sprite, 255, 255, 255, 255);
    sprite_init_on_field_texture(&t->sprite);
    for (int i : {GUARDIAN7_TAIL_PTR_TAIL, GUARDIAN7_TAIL_PTR_HAIR}) {
        AnimInstance* m = anim_create(i == GUARDIAN7_TAIL_PTR_TAIL ? GUARDIAN7_SET_TAIL : GUARDIAN7_SET_BACK_HAIR);
        t->ptrs[i] = m;
        anim_set_sequence(0, m, 0);
        anim_tween_next_key(m, 1.0f);
    }
    t->work[GUARDIAN7_TAIL_WORK_BODY_SERIAL] = int32_t(body ? body->serial : 0);
    t->state = 0;
    // Starts 6 below the object base; the landing moves it to 3 above. z repeats depth, so the two
    // must be written together.
    t->depth = object_depth_base - 6;
    t->z = float(int16_t(t->depth));
    t->layer = 1;
    t->life = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->update_fn = guardian7_tail_update;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->draw_fn = guardian7_tail_draw;
    t->destroy_fn = obj_destroy_free_anims_p1_p2;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
}

bool guardian7_tail_update(Task* t)
{
    Task* body = body_of(t);
    if (!body)
        return false;
    AnimInstance* tail = tail_of(t);
    AnimInstance* hair = hair_of(t);
    if (!tail || !hair)
        return true;
    if (tail->scale != 1.0f) {
        anim_recompute_step(tail);
        anim_recompute_step(hair);
    }
    t->x = body->x;
    t->y = body->y;
    const float f0 = body->floats[GUARDIAN7_FLOAT_TEMPO];
    const AnimInstance* model = guardian7_model(body);
    take_edge(t, body, tail, hair, f0);
    // Taken after take_edge, which has already copied the states it handles, so this is true just
    // for changes left to the cases below.
    const bool changed = body->state != t->state;
    switch (t->state) {
    case GUARDIAN7_DORMANT:
    case GUARDIAN7_WAKING:
        guardian7_play_on(tail, f0);
        guardian7_play_on(hair, f0);
        if (changed) {
            t->state = body->state;
            // The state moves on at once while the sequence number still says 0; the landing case
            // uses that to know the four-frame blend is running.
            if (t->state == GUARDIAN7_LANDING)
                both_blend(tail, hair, SEQ_LANDING, 4);
        }
        break;
    case GUARDIAN7_LANDING:
        // Sequence 0 here means the blend into the landing. Its end starts the landing proper and
        // brings the part forward in depth.
        if (tail->sequence == 0) {
            anim_tween_step(hair);
            if (anim_tween_step(tail)) {
                both_start(tail, hair, SEQ_LANDING, 1.0f);
                t->depth = object_depth_base + 3;
                t->z = float(int16_t(t->depth));
            }
        } else if (tail->sequence == SEQ_LANDING) {
            // Key 6 is the landing's last: its end leads to the hover's sequence instead of a
            // seventh key.
            if (tail->key == 6) {
                anim_tween_step(hair);
                if (anim_tween_step(tail))
                    both_start(tail, hair, SEQ_HOVER, 1.0f);
            } else {
                hair_follows(tail, hair, 1.0f);
            }
        }
        if (changed) {
            t->state = body->state;
            // The body may leave before the landing has played out; what is left is cut and the
            // hover starts. If the hover's sequence is already running it is not restarted.
            if (tail->sequence == 0 || tail->sequence == SEQ_LANDING)
                both_start(tail, hair, SEQ_HOVER, 1.0f);
        }
        break;
    case GUARDIAN7_HOVER:
        guardian7_play_on(tail, f0);
        guardian7_play_on(hair, f0);
        t->state = body->state;
        break;
    case GUARDIAN7_RISING:
        // At the high hover's sequence both hold.
        if (tail->sequence == SEQ_HIGH)
            break;
        anim_tween_step(hair);
        if (!anim_tween_step(tail))
            break;
        // Two tween ends pass through here. The first finishes the blend and starts the rising;
        // the second, within the rising, sets the high hover's sequence with no tween, and the
        // check above then holds both until the body's state changes.
        if (tail->sequence == SEQ_RISING) {
            anim_set_sequence(SEQ_HIGH, tail, 0);
            anim_set_sequence(SEQ_HIGH, hair, 0);
        } else {
            both_start(tail, hair, SEQ_RISING, f0);
        }
        break;
    case GUARDIAN7_HIGH:
        anim_tween_step(hair);
        // At key 4 the tail is no longer stepped, while the hair still is. Key 3 goes to 4 without
        // a new tween, so the tail stops there.
        if (tail->key == 4 || !anim_tween_step(tail))
            break;
        if (tail->key == 3) {
            anim_set_key(4, tail);
            anim_set_key(4, hair);
        } else {
            guardian7_next_key(tail, 1.0f);
            guardian7_next_key(hair, 1.0f);
        }
        break;
    case GUARDIAN7_RETURN:
        if (tail->sequence == SEQ_LANDING) {
            // At key 0 the landing waits for the body's model to start its own landing sequence.
            // Past key 0 it runs on whatever that model does.
            if (tail->key != 0 || (model && model->sequence == GUARDIAN7_SEQ_LANDING)) {
                if (tail->key == 6) {
                    anim_tween_step(hair);
                    if (anim_tween_step(tail))
                        both_start(tail, hair, SEQ_HOVER, f0);
                } else {
                    hair_follows(tail, hair, 1.0f);
                }
            }
        } else if (tail->sequence != SEQ_HOVER) {
            anim_tween_step(hair);
            if (anim_tween_step(tail))
                both_start(tail, hair, SEQ_LANDING, 1.0f);
        }
        if (changed) {
            t->state = body->state;
            // Leaving the return early skips the rest of the landing; in either case the hover's
            // next tween is started at the body's tempo.
            if (tail->sequence != SEQ_HOVER) {
                anim_set_sequence(SEQ_HOVER, tail, 0);
                anim_set_sequence(SEQ_HOVER, hair, 0);
            }
            anim_tween_next_key(tail, f0);
            anim_tween_next_key(hair, f0);
        }
        break;
    case GUARDIAN7_TRANSFORM:
        transformation(tail, hair, 10);
        if (changed) {
            t->state = body->state;
            both_start(tail, hair, SEQ_HOVER, f0);
        }
        break;
    case GUARDIAN7_DEFEAT: transformation(tail, hair, 3); break;
    default:
        guardian7_play_on(hair, f0);
        if (anim_tween_step(tail))
            guardian7_next_key(tail, f0);
        break;
    }
    // The body's model sets the scale, 1 if it has none. It is applied after the stepping, and the
    // top of the next update recomputes the step of a scaled model.
    const float scale = model ? model->scale : 1.0f;
    if (scale != 1.0f) {
        anim_scale_rotate(tail, scale, 0.0f);
        anim_scale_rotate(hair, scale, 0.0f);
    }
    return true;
}

void guardian7_tail_draw(Task* t)
{
    const Task* body = body_of(t);
    AnimInstance* tail = tail_of(t);
    if (!body || !tail)
        return;
    // One corner's four components colour the whole tail, so it fades and tints with the body.
    const uint8_t* c = body->sprite.corner_colours[0];
    sprite_set_colours(&t->sprite, c[0], c[1], c[2], c[3]);
    gx_set_blend_preset(BLEND_ALPHA);
    if (guardian7_subtracts(body)) {
        gx_set_texture_stage_preset(STAGE_SUBTRACT);
        anim_draw_scaled_depth(t, tail, 0.0f, 0.0f, 0.0f, 0.0f, STEREO_DEPTH);
        // The add preset is put back so that later draws do not inherit the subtracting stage.
        gx_set_texture_stage_preset(STAGE_ADD);
    } else {
        anim_draw_part_range_scaled(t, tail, 0.0f, 0.0f, 0.0f, 0.0f, 0, anim_current_part_count(tail), STEREO_DEPTH);
    }
}
