// The final guardian's later stages, which are not built yet. Each stand-in
// moves the controller on the way its stage will, so that the fight runs
// through to its end: none of them draws, strikes or can be struck.
#include "core/task.h"
#include "guardians/guardian8/guardian8.h"
#include "guardians/guardian8/guardian8_internal.h"
#include "guardians/guardian8/last_form.h"
#include "guardians/guardian_steps.h"
#include "render/anim.h"
#include "world/objects.h"

namespace {

void stand_in(Task* t, TaskBoolFn update)
{
    guardian8_child_start(t);
    t->update_fn = update;
}

bool end_at_once(Task*)
{
    return false;
}

}  // namespace

// PENDING: the last form's attack stance with its strip waves, ground and fast
// shots and floor strikes. Until then the stance moves to the screen base +
// (320, 160), turns the trail on and hovers with its boxes, settles each spent
// life once no life orb is pending, and attacks nothing.
bool guardian8_last_form_attack_update(Task* t)
{
    Task* c = guardian8_owner(t);
    if (!c)
        return false;
    AnimInstance* models[2] = {static_cast<AnimInstance*>(t->ptrs[GUARDIAN8_LAST_PTR_BODY]),
                               static_cast<AnimInstance*>(t->ptrs[GUARDIAN8_LAST_PTR_TAIL])};
    for (AnimInstance* m : models) {
        anim_recompute_step(m);
        anim_tween_step(m);
    }
    if (t->state == 0) {
        float sx, sy;
        guardian8_screen_base(t, sx, sy);
        t->x = sx + 320.0f;
        t->y = sy + 160.0f;
        t->work[GUARDIAN8_LAST_WORK_TRAIL] = 1;
        t->work[GUARDIAN8_LAST_WORK_HOVER] = 1;
        if (t->floats[GUARDIAN8_LAST_FLOAT_AY] == 0.0f)
            t->floats[GUARDIAN8_LAST_FLOAT_AY] = -0.075f;
        t->post_update_fn = guardian8_last_form_post_update;
        t->state = 1;
    }
    guardian8_last_form_hover(t);
    if (t->work[GUARDIAN8_LAST_WORK_PENDING] <= 0)
        t->work[GUARDIAN8_LAST_WORK_UNSETTLED] = 0;
    guardian8_steer_tail(t);
    guardian8_last_form_end_frame(t);
    return true;
}

// PENDING: the light-column wave and its strip sub-slots. Until then it makes
// nothing.
void guardian8_strip_wave_create(Task* t)
{
    stand_in(t, end_at_once);
}
