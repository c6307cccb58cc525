// The last form's afterimage trail: 51 records, each holding its own frozen
// copy of the form's body and tail, captured one frame after the record before
// it and fading out over 50 frames, all drawn in one additive batch.
#include "core/drawq.h"
#include "core/subslot.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "guardians/guardian8/last_form.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/objects.h"
#include "world/slot.h"
#include "world/spawn_at.h"

namespace {

enum : int32_t {
    RECORDS = 51,
    // Trail slots.
    PTR_FORM = 0,
    PTR_POOL = 1,
    WORK_SHOWN = 0,
    WORK_FORM_SERIAL = 1,
    // Record slots.
    REC_INT_INDEX = 0,
    REC_PTR_FORM = 0,
    REC_PTR_BEFORE = 1,
    REC_PTR_BODY = 2,
    REC_PTR_TAIL = 3,
    VAR_SHOWN = 0,
    VAR_INTENSITY = 1,
    FULL = 100,
    FADE = 2,
    BODY_PARTS = 7,
    TAIL_PARTS = 8,
    // Seven body parts and eight tail parts, four vertices each; it must change with BODY_PARTS
    // and TAIL_PARTS.
    VERTICES_PER_COPY = 60,
    FRAME_WORD = 41,
    BLEND_ADD = 4,
    STAGE_TEXTURE = 2,
    STAGE_SUBTRACT = 4,
};

constexpr float SHIFT = -160.0f;

AnimInstance* model(const SubSlot* s, int slot)
{
    return static_cast<AnimInstance*>(s->ptrs[slot]);
}

const Task* form_of(const SubSlot* s)
{
    return static_cast<const Task*>(s->ptrs[REC_PTR_FORM]);
}

void capture(SubSlot* s)
{
    // The form is used without a test: guardian8_last_form_trail_update runs the records only
    // after finding the form alive.
    const Task* form = form_of(s);
    s->vars[VAR_INTENSITY].i = FULL;
    guardian8_copy_model_pose(guardian8_form_body(form), model(s, REC_PTR_BODY));
    guardian8_copy_model_pose(guardian8_form_tail(form), model(s, REC_PTR_TAIL));
    s->x = form->x;
    s->y = form->y;
    s->vars[VAR_SHOWN].i = 1;
}

// A shown copy fades; one that has faded out is free again in the same frame.
void fade(SubSlot* s)
{
    if (s->vars[VAR_SHOWN].i != 1)
        return;
    int32_t& intensity = s->vars[VAR_INTENSITY].i;
    // From 100 the fiftieth step reaches 0 and frees the record. Shown and a positive intensity go
    // together, which the draw relies on.
    intensity -= FADE;
    if (intensity < FADE) {
        intensity = 0;
        s->vars[VAR_SHOWN].i = 0;
    }
}

}  // namespace

// Makes the target show the source's present pose without sharing anything with it. If either
// model is missing, nothing is done.
void guardian8_copy_model_pose(const AnimInstance* source, AnimInstance* target)
{
    if (!source || !target)
        return;
    if (target->sequence != source->sequence) {
        // A sequence the target's set does not have falls back to 0, so the index stays in range.
        const bool has = target->set && target->set->sequence_count > source->sequence;
        anim_set_sequence(has ? source->sequence : 0, target, source->key);
        anim_set_key(source->key, target);
    } else if (target->key != source->key) {
        anim_set_key(source->key, target);
    }
    // Written after the sequence and key calls, so that the source's values stand whatever those
    // calls set.
    target->scale = source->scale;
    target->counter = source->counter;
    target->hold = source->hold;
    // The two models may differ in their number of parts; only those both have are copied.
    const int32_t a = anim_current_part_count(source), b = anim_current_part_count(target);
    for (int32_t i = 0; i < a && i < b; i++) {
        target->parts[i].x = source->parts[i].x;
        target->parts[i].y = source->parts[i].y;
        target->parts[i].angle = source->parts[i].angle;
    }
}

// The given x and y are added to the object's own position, less its scroll. The alpha comes from
// the object's corner 0, so the caller sets it before the call.
uint32_t guardian8_emit_model_parts(int32_t n, Task* object, const AnimInstance* m, float x, float y, float shift_u,
                                    float shift_v)
{
    return anim_emit_parts_scaled(object, m, n, object->x - object->draw_x + x, object->y - object->draw_y + y,
                                  shift_u, shift_v, object->sprite.corner_colours[0][3]);
}

void guardian8_last_form_trail_create(Task* t)
{
    const Task* form = static_cast<const Task*>(t->ptrs[PTR_FORM]);
    t->depth = int16_t(form ? form->depth - 1 : 0);
    t->z = float(t->depth);
    t->sprite.valid = 0;
    sprite_init_on_field_texture(&t->sprite);
    t->state = 0;
    t->anim_seq = FRAME_WORD;
    t->orient = 0;
    t->life = 1;
    t->pause_mask = 2;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
    t->work[WORK_SHOWN] = 0;
    t->work[WORK_FORM_SERIAL] = form ? int32_t(form->serial) : 0;
    t->update_fn = guardian8_last_form_trail_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = guardian8_last_form_trail_draw;
    t->destroy_fn = obj_destroy_free_pool_p1;
    SubSlotPool* pool = task_subslot_pool_create(RECORDS);
    t->ptrs[PTR_POOL] = pool;
    sprite_set_colours(&t->sprite, 200, 180, 255, 255);
    if (!pool) {
        // A pool the heap cannot give: no copies, and the trail ends.
        t->update_fn = obj_callback_false;
        return;
    }
    // Each record is given the one started before it, which makes the chain the copies travel
    // along; the first gets null and is the head. The pushes must keep this order, since the
    // record finds its values by position.
    SubSlot* before = nullptr;
    for (int32_t i = 0; i < RECORDS; i++) {
        world_spawn_at(0.0f, 0.0f);
        task_push_int(i);
        task_push_ptr(t->ptrs[PTR_FORM]);
        task_push_ptr(before);
        before = task_subslot_start(pool, guardian8_trail_slot_init);
    }
}

bool guardian8_last_form_trail_update(Task* t)
{
    const Task* form = TaskRef(t->ptrs[PTR_FORM], t->work[WORK_FORM_SERIAL]).get();
    if (!form)
        return false;
    SubSlotPool* pool = static_cast<SubSlotPool*>(t->ptrs[PTR_POOL]);
    task_subslot_pool_run(pool);
    // Counted after the records have run, because the draw sizes its batch from this number.
    int32_t shown = 0;
    for (int32_t i = 0; pool && i < pool->count; i++)
        shown += pool->slots[i].active && pool->slots[i].vars[VAR_SHOWN].i == 1;
    t->work[WORK_SHOWN] = shown;
    return true;
}

void guardian8_last_form_trail_draw(Task* t)
{
    const SubSlotPool* pool = static_cast<const SubSlotPool*>(t->ptrs[PTR_POOL]);
    if (t->work[WORK_SHOWN] < 1 || !pool)
        return;
    const float z = t->z;
    // Moved for this batch and put back at the end, or the trail would drift by 2 with each draw.
    t->z = z - 2.0f;
    gx_set_blend_preset(BLEND_ADD);
    gx_set_texture_stage_preset(STAGE_SUBTRACT);
    obj_refresh_scroll(t);
    sprite_bind_texture(&t->sprite);
    gx_begin(GX_QUADS, uint32_t(t->work[WORK_SHOWN]) * VERTICES_PER_COPY);
    for (int32_t i = 0; i < pool->count; i++) {
        const SubSlot& s = pool->slots[i];
        // Must pass exactly the records counted as shown, or the batch would not match the size
        // given to gx_begin.
        if (!s.active || s.vars[VAR_INTENSITY].i <= 0)
            continue;
        // The trail's one sprite serves all the copies, so its alpha is rewritten for each; the
        // tint set at creation stays.
        for (auto& corner : t->sprite.corner_colours)
            corner[3] = uint8_t(s.vars[VAR_INTENSITY].i);
        guardian8_emit_model_parts(BODY_PARTS, t, model(&s, REC_PTR_BODY), s.x + SHIFT, s.y + SHIFT, 0.0f, 0.0f);
        guardian8_emit_model_parts(TAIL_PARTS, t, model(&s, REC_PTR_TAIL), s.x + SHIFT, s.y + SHIFT, 0.0f, 0.0f);
    }
    gx_end();
    gx_set_texture_stage_preset(STAGE_TEXTURE);
    t->z = z;
}

void guardian8_trail_slot_init(SubSlot* s)
{
    // Each record has models of its own, so a captured pose stays frozen while the form moves on.
    s->ptrs[REC_PTR_BODY] = anim_create(GUARDIAN8_SET_LAST_BODY);
    s->ptrs[REC_PTR_TAIL] = anim_create(GUARDIAN8_SET_LAST_TAIL);
    for (int slot : {REC_PTR_BODY, REC_PTR_TAIL})
        if (AnimInstance* m = model(s, slot)) {
            anim_set_sequence(0, m, 0);
            anim_set_key(0, m);
        }
    s->update_fn = s->ints[REC_INT_INDEX] == 0 ? guardian8_trail_head_update : guardian8_trail_follow_update;
    s->destroy_fn = guardian8_trail_slot_release;
    s->vars[VAR_SHOWN].i = 0;
    s->vars[VAR_INTENSITY].i = 0;
}

bool guardian8_trail_head_update(SubSlot* s)
{
    // Fading comes first, so a record that runs out can take a new copy in the same call. Once the
    // form's flag is off the head stays empty, and the followers run out after it.
    fade(s);
    if (s->vars[VAR_SHOWN].i == 0 && form_of(s)->work[GUARDIAN8_LAST_WORK_TRAIL] == 1)
        capture(s);
    return true;
}

bool guardian8_trail_follow_update(SubSlot* s)
{
    fade(s);
    const SubSlot* before = static_cast<const SubSlot*>(s->ptrs[REC_PTR_BEFORE]);
    if (s->vars[VAR_SHOWN].i == 0 && before) {
        const int32_t i = before->vars[VAR_INTENSITY].i;
        // A copy at full strength was taken this very frame. Waiting until it has faded to 98
        // gives the one-frame spacing; without the upper bound the chain could fill with the same
        // pose at once.
        if (i > 0 && i < FULL)
            capture(s);
    }
    return true;
}

void guardian8_trail_slot_release(SubSlot* s)
{
    anim_free(model(s, REC_PTR_BODY));
    anim_free(model(s, REC_PTR_TAIL));
    s->ptrs[REC_PTR_BODY] = s->ptrs[REC_PTR_TAIL] = nullptr;
}
