// Guardian 4's front part: the foremost of the body's models.
#include "guardians/guardian4/guardian4.h"

#include "core/drawq.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/objects.h"

namespace {

// Draws the guardian's foremost model as a task that follows the body. Create stores the body's
// serial beside its pointer, and update and draw both resolve that pair before they read the body.
// Update copies height and colour from it, and draw uses its state to choose between the whole
// model and a range of parts.
enum : int32_t {
    BLEND_ALPHA = 2,
    // While the body fades only these parts of the front model show.
    FADING_FIRST_PART = 12,
    // Inclusive here; the draw passes one more, 25, as the end of the range.
    FADING_LAST_PART = 24,
};

}  // namespace

// ================================================================ front part

void guardian4_front_create(Task* t)
{
    const Task* body = static_cast<Task*>(t->ptrs[GUARDIAN4_FRONT_PTR_BODY]);
    t->depth = object_depth_base + 6;
    t->z = float(int16_t(t->depth));
    t->layer = 0;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
    t->update_fn = guardian4_front_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = guardian4_front_draw;
    t->destroy_fn = obj_destroy_free_anim_p1;
    t->work[0] = 0;
    t->work[GUARDIAN4_FRONT_WORK_BODY_SERIAL] = body ? int32_t(body->serial) : 0;
    t->sprite.valid = 0;
    sprite_set_colours(&t->sprite, 0, 0, 0, 255);
    sprite_init_on_field_texture(&t->sprite);
    t->life = 1;
    t->anim_seq = 0;
    t->orient = 0;
    t->state = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    AnimInstance* m = anim_create(GUARDIAN4_SET_FRONT);
    t->ptrs[GUARDIAN4_FRONT_PTR_MODEL] = m;
    anim_set_sequence(0, m, 0);
    anim_tween_next_key(m, 1.0f);
}

// Returns false once the body no longer resolves. Only the height follows the body; x is not
// touched.
bool guardian4_front_update(Task* t)
{
    const Task* body = TaskRef(t->ptrs[GUARDIAN4_FRONT_PTR_BODY], t->work[GUARDIAN4_FRONT_WORK_BODY_SERIAL]).get();
    if (!body)
        return false;
    t->y = body->y;
    const uint8_t* c = body->sprite.corner_colours[0];
    sprite_set_colours(&t->sprite, c[0], c[1], c[2], c[3]);
    return true;
}

// Resolves the body again instead of relying on the update; without one the whole model is drawn
// and no state is read.
void guardian4_front_draw(Task* t)
{
    const Task* body = TaskRef(t->ptrs[GUARDIAN4_FRONT_PTR_BODY], t->work[GUARDIAN4_FRONT_WORK_BODY_SERIAL]).get();
    AnimInstance* m = static_cast<AnimInstance*>(t->ptrs[GUARDIAN4_FRONT_PTR_MODEL]);
    gx_set_blend_preset(BLEND_ALPHA);
    if (body && body->state == GUARDIAN4_FADING)
        anim_draw_part_range(t, m, 0.0f, 0.0f, 0.0f, 0.0f, FADING_FIRST_PART, FADING_LAST_PART + 1);
    else
        anim_draw_parts(t, m, 0.0f, 0.0f, 0.0f, 0.0f, 0);
}
