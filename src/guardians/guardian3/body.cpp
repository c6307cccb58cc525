// Guardian 3's body: what the ride needs of it until it is built.
#include "core/game_flags.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "guardians/guardian3/guardian3.h"
#include "input/bindings.h"
#include "world/objects.h"

namespace {

enum : uint32_t {
    FW1_NO_MENU = 0x100,
    FW2_OVERLAY_OUT = 0x80000,
};

// A child of the ride: the controller in pointer 0 and its serial in work 1.
void ride_child(Task* t, TaskBoolFn update)
{
    const Task* controller = static_cast<Task*>(t->ptrs[0]);
    t->work[1] = controller ? int32_t(controller->serial) : 0;
    t->update_fn = update;
    t->queue_draw_fn = nullptr;
    t->draw_fn = nullptr;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
    t->destroy_fn = obj_destroy_release_slot;
    t->life = 1;
    t->state = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
}

}  // namespace

// PENDING: the body (set 275) with its leaps, rise and orb, skim and volley,
// its boxes, damage, phases and defeat, which hands the ride's end to the
// controller. Until then its first update does what the raft's landing would
// (input free, the overlay and the menu let go) and ends the controller with
// life 1: the ride leaves by the unbeaten exit with play free.
void guardian3_body_create(Task* t)
{
    ride_child(t, guardian3_body_update);
}

bool guardian3_body_update(Task* t)
{
    input_lock_mask = -1;
    flag_words[2] &= ~FW2_OVERLAY_OUT;
    flag_words[1] &= ~FW1_NO_MENU;
    if (Task* controller = guardian3_ride_of(t)) {
        controller->life = 1;
        task_kill_with_destroy(controller);
    }
    return false;
}
