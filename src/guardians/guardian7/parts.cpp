// Guardian 7's parts that are not built yet: the arms part and the descent and
// defeat pictures. Each stands in with the
// least the fight needs of it.
#include "core/task.h"
#include "core/task_ref.h"
#include "guardians/guardian7/guardian7.h"
#include "world/objects.h"

namespace {

enum : int {
    PTR_BODY = 0,
    WORK_BODY_SERIAL = 1,
};

bool arms_follow_body(Task* t)
{
    return TaskRef(t->ptrs[PTR_BODY], t->work[WORK_BODY_SERIAL]).alive();
}

void stand_in(Task* t, TaskBoolFn update)
{
    Task* body = static_cast<Task*>(t->ptrs[PTR_BODY]);
    t->work[WORK_BODY_SERIAL] = int32_t(body ? body->serial : 0);
    t->update_fn = update;
    t->queue_draw_fn = nullptr;
    t->draw_fn = nullptr;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
    t->destroy_fn = obj_destroy_release_slot;
    t->life = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
}

}  // namespace

// PENDING: the six arm segments (sets 268..273) wandering by their key table,
// their beam volleys, the both-arms sweep's glows and streams, and the back
// hair's drawing. Until then a child that lives as long as the body.
void guardian7_arms_create(Task* t)
{
    stand_in(t, arms_follow_body);
}
