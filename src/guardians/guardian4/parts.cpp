// Guardian 4's front part, its lid hands and its attacks' objects.
#include "guardians/guardian4/guardian4.h"

#include "core/task.h"
#include "core/task_ref.h"
#include "render/anim.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/objects.h"

namespace {

Task* body_of(Task* t, int ptr, int serial_work)
{
    return TaskRef(t->ptrs[ptr], t->work[serial_work]).get();
}

// A part that holds a model the body runs and follows the body; it draws
// nothing of its own yet.
void part_create(Task* t, uint16_t set, int32_t depth, int32_t layer)
{
    const Task* body = static_cast<Task*>(t->ptrs[0]);
    t->depth = object_depth_base + depth;
    t->z = float(int16_t(t->depth));
    t->layer = layer;
    t->sprite.valid = 0;
    sprite_set_colours(&t->sprite, 0, 0, 0, 255);
    sprite_init_on_field_texture(&t->sprite);
    t->life = 1;
    t->anim_seq = 0;
    t->orient = 0;
    t->state = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->work[0] = 0;
    t->work[1] = body ? int32_t(body->serial) : 0;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
    t->queue_draw_fn = nullptr;
    t->draw_fn = nullptr;
    t->destroy_fn = obj_destroy_free_anim_p1;
    AnimInstance* m = anim_create(set);
    t->ptrs[1] = m;
    anim_set_sequence(0, m, 0);
    anim_tween_next_key(m, 1.0f);
}

// The body's position and its flash.
bool follow(Task* t, const Task* body)
{
    if (!body)
        return false;
    t->x = body->x;
    t->y = body->y;
    const uint8_t* c = body->sprite.corner_colours[0];
    sprite_set_colours(&t->sprite, c[0], c[1], c[2], c[3]);
    return true;
}

bool ends_at_once(Task*)
{
    return false;
}

// An attack object not built yet: made and gone in its first update.
void attack_pending(Task* t)
{
    t->life = 0;
    t->update_fn = ends_at_once;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
    t->queue_draw_fn = nullptr;
    t->draw_fn = nullptr;
    t->destroy_fn = obj_destroy_release_slot;
}

}  // namespace

// PENDING: the front part's drawing (parts 12 to 24 only in the body's fading state).
// Until then it holds the front model, follows the body and draws nothing.
void guardian4_front_create(Task* t)
{
    part_create(t, GUARDIAN4_SET_FRONT, 6, 0);
    t->update_fn = guardian4_front_update;
}

bool guardian4_front_update(Task* t)
{
    return follow(t, body_of(t, GUARDIAN4_FRONT_PTR_BODY, GUARDIAN4_FRONT_WORK_BODY_SERIAL));
}

// PENDING: the lid hands' flight, grip and pull, their damage and knock-away,
// and their fade at the defeat.
// Until then they hold the eye wide open while the body waits, and end at the
// defeat.
void guardian4_lid_hand_create(Task* t)
{
    const Task* body = static_cast<Task*>(t->ptrs[GUARDIAN4_LID_PTR_BODY]);
    t->life = 1;
    t->state = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->work[GUARDIAN4_LID_WORK_BODY_SERIAL] = body ? int32_t(body->serial) : 0;
    t->update_fn = guardian4_lid_hand_update;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
    t->queue_draw_fn = nullptr;
    t->draw_fn = nullptr;
    t->destroy_fn = obj_destroy_release_slot;
}

bool guardian4_lid_hand_update(Task* t)
{
    Task* body = body_of(t, GUARDIAN4_LID_PTR_BODY, GUARDIAN4_LID_WORK_BODY_SERIAL);
    if (!body || (body->state >= GUARDIAN4_DEFEAT && body->state <= GUARDIAN4_DONE))
        return false;
    if (body->state == GUARDIAN4_WAITING) {
        body->work[GUARDIAN4_WORK_HOLDING] = 2;
        body->anim_seq = GUARDIAN4_EYE_OPEN;
    }
    return true;
}

// PENDING: the spore, thrown from the rising hand, falling under gravity.
// Until then it makes nothing.
void guardian4_spore_create(Task* t)
{
    attack_pending(t);
}

// PENDING: the hand shot, flying along the hand's angle.
// Until then it makes nothing.
void guardian4_hand_shot_create(Task* t)
{
    attack_pending(t);
}

// PENDING: the charge's converging rays.
// Until then it makes nothing.
void guardian4_charge_create(Task* t)
{
    attack_pending(t);
}

// PENDING: the beam segment with its boxes, which break ledges and knock lid hands away.
// Until then it makes nothing.
void guardian4_beam_create(Task* t)
{
    attack_pending(t);
}
