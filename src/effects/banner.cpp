#include "effects/banner.h"

#include "core/task.h"

static bool fx_notice_blink_end(Task*)
{
    return false;
}

// PENDING: depth -8, sound 34 once; the update blinks the transparency up and
// down by 20 a frame eight times and then ends the object. Until then the notice
// ends in its first update without showing.
void fx_notice_blink_create(Task* task)
{
    task->update_fn = fx_notice_blink_end;
}

// PENDING: show the guardian's name banner that its ints name until it is
// removed. Until then no banner shows and the object stays inert.
void fx_guardian_banner_create(Task*) {}
