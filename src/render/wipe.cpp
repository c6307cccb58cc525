#include "render/wipe.h"

Task* inactive_overlay_task = nullptr;

void wipe_reset()
{
    inactive_overlay_task = nullptr;
}

// PENDING: creation callback of the inactive-window overlay (list 0): depth -1,
// angle 0, not visible, pause mask 0x80000000, its update, drawq_enqueue_self,
// draw and destroy (which sets inactive_overlay_task back to null). Until then the
// task stays inert.
void fade_inactive_overlay_create(Task*) {}
