#include "core/task_ref.h"
#include "guardians/guardian6/guardian6.h"
#include "guardians/guardian6/internal.h"
#include "render/view.h"
#include "world/objects.h"

using namespace guardian6;

void guardian6_circle_create(Task* t)
{
    Task* g = static_cast<Task*>(t->ptrs[GUARDIAN6_CIRCLE_PTR_PARENT]);
    t->work[GUARDIAN6_CIRCLE_WORK_PARENT] = g ? int32_t(g->serial) : 0;
    t->sprite.valid = 0;
    t->depth = foreground_depth;
    t->z = float(int16_t(t->depth));
    t->layer = 5;
    t->life = 1;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->state = GUARDIAN6_CIRCLE_HIDDEN;
    t->update_fn = guardian6_circle_update;
    t->queue_draw_fn = nullptr;
    t->draw_fn = nullptr;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
    t->destroy_fn = obj_destroy_release_slot;
}

// PENDING: the magic circle's rings: opening, spinning up with its clicks,
// shrinking and closing, reappearing in the transformation, following the
// second form and firing its volleys of bolts, ending after its fade; and its
// drawing. Until then it only answers the guardian: an opening circle reports
// that it spins at speed in its next update and hides in the one after, and a
// firing one is back to following in its next update.
bool guardian6_circle_update(Task* t)
{
    const Task* g = TaskRef(t->ptrs[GUARDIAN6_CIRCLE_PTR_PARENT], t->work[GUARDIAN6_CIRCLE_WORK_PARENT]).get();
    if (!g)
        return false;
    if (t->state == GUARDIAN6_CIRCLE_OPENING)
        t->state = GUARDIAN6_CIRCLE_SHRINKING;
    else if (t->state == GUARDIAN6_CIRCLE_SHRINKING)
        t->state = GUARDIAN6_CIRCLE_HIDDEN;
    else if (t->state == GUARDIAN6_CIRCLE_FIRING)
        t->state = GUARDIAN6_CIRCLE_FOLLOWING;
    return true;
}
