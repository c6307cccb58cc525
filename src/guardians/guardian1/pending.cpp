// The parts of guardian 1 that are not built yet: the weapon arm, the falling
// rocks and debris, and the collapse's dust cloud.
#include <initializer_list>

#include "core/task.h"
#include "core/task_ref.h"
#include "guardians/guardian1/guardian1.h"
#include "guardians/guardian1/guardian1_internal.h"
#include "world/objects.h"

namespace {

bool armr_update(Task* t)
{
    if (!guardian1_body_of(t))
        return false;
    // The weapon attack ends at once; the cannon holds without firing.
    if (t->state == GUARDIAN1_ARMR_THROW)
        t->state = GUARDIAN1_ARMR_AIM;
    if (t->state == GUARDIAN1_ARMR_CANNON)
        t->work[GUARDIAN1_ARMR_WORK_HOLD] = 0;
    return true;
}

bool end_at_once(Task*)
{
    return false;
}

}  // namespace

// PENDING: the weapon arm with its two models, aim, orb, cannon cycle, thrown
// weapon, glow, drawing and collapse.
// Until then a child without models, boxes or drawing that follows the body's
// orders so the fight runs on: a weapon attack ends in its next update and the
// cannon never fires.
void guardian1_armr_create(Task* t)
{
    Task* b = static_cast<Task*>(t->ptrs[GUARDIAN1_LIMB_PTR_BODY]);
    t->work[GUARDIAN1_LIMB_WORK_SERIAL] = b ? int32_t(b->serial) : 0;
    for (int w : {0, 2, 3, 4, 5, 7, 8, 10})
        t->work[w] = 0;
    t->ptrs[GUARDIAN1_LIMB_PTR_MODEL] = nullptr;
    t->ptrs[GUARDIAN1_ARMR_PTR_WEAPON] = nullptr;
    t->life = 1;
    t->state = GUARDIAN1_INTRO;
    t->anim_seq = 0;
    t->update_fn = armr_update;
    t->post_update_fn = nullptr;
    t->after_hit_fn = nullptr;
    t->draw_fn = nullptr;
    t->queue_draw_fn = nullptr;
    t->destroy_fn = obj_destroy_release_slot;
    t->pause_mask = TASK_PAUSE_TIME_STOP | TASK_PAUSE_TRANSITION;
}

// PENDING: the falling rocks that shatter into pieces and the slam's pieces,
// with their boxes and drawing.
// Until then each ends at its first update.
void guardian1_debris_create(Task* t)
{
    t->update_fn = end_at_once;
    t->post_update_fn = nullptr;
    t->after_hit_fn = nullptr;
    t->draw_fn = nullptr;
    t->queue_draw_fn = nullptr;
    t->destroy_fn = obj_destroy_release_slot;
}

// PENDING: the left leg's dust cloud of 120 puffs.
// Until then it ends at its first update.
void guardian1_dust_cloud_create(Task* t)
{
    guardian1_debris_create(t);
}
