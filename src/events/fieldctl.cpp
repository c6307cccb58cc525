#include "events/fieldctl.h"

#include "core/task.h"

void fieldctl_reset()
{
    play_frame_counter = 0;
    play_time_ms = 0;
}

// PENDING: take the play time from int argument 0 (at most 359999000), start the
// clock, clear its state and work words and install the update, after-hit and
// destroy callbacks that keep the play time and run the field controls. Until
// then it only takes the play time.
void fieldctl_create(Task* task)
{
    play_time_ms = task->ints[0] < 359999000 ? task->ints[0] : 359999000;
}
