#include "screens/attract.h"

#include "core/task.h"
#include "screens/title.h"

// PENDING: play the timed scenes on their paths with captions, falling light
// and the closing picture, end on a button press or at the end, and create the
// title screen. Until then it creates the title at once and ends.
void demo_attract_create(Task* task)
{
    task->update_fn = [](Task*) { return false; };
    title_open();
}
