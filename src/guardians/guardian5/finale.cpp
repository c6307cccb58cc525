// Guardian 5's finale: the states after the blow that spends it.
#include "guardians/guardian5/guardian5.h"

#include "core/drawq.h"
#include "core/pacing.h"
#include "core/task.h"

// PENDING: the finale of states 11 to 16: the sinking machine, the rider's leap and
// the thrown rider that is struck back onto the wreck (the wreck falls, bounces
// away and starts the victory past 440 px left of the view) or, not struck, sets
// off the game-over blast (state 13, the death poses, the restart).
// Until then the body ends at the blow as if its rider had been struck: the slow
// motion ends and the arena's victory starts.
bool guardian5_finale_state(Task* body, Task* arena, float sx, float sy)
{
    (void)sx;
    (void)sy;
    // The burn zone ends with the fight.
    body->queue_draw_fn = drawq_enqueue_layered;
    if (Task* hazard = guardian5_arena_of(arena, GUARDIAN5_ARENA_PTR_HAZARD, GUARDIAN5_ARENA_WORK_HAZARD_SERIAL))
        task_kill_with_destroy(hazard);
    arena->ptrs[GUARDIAN5_ARENA_PTR_HAZARD] = nullptr;
    if (slow_motion_frames)
        *slow_motion_frames = 0;
    arena->state = GUARDIAN5_ARENA_VICTORY;
    return false;
}
