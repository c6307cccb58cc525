#include "screens/exstage.h"

#include "core/task.h"
#include "screens/title.h"

// PENDING: each frame check the two end bytes of an extra-stage run and, when
// one becomes 1, report script message 1001 or 1000 and start the closing fade.
// Until then the watcher stays, inert.
void exstage_end_watcher_create(Task*) {}

// PENDING: list the extra packs with their titles, previews and best times, and
// start the chosen pack's stage with its start settings; cancel returns to the
// title. Until then it returns to the title at once.
void exstage_select_create(Task* task)
{
    task->update_fn = [](Task*) { return false; };
    title_open();
}
