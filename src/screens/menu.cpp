#include "screens/menu.h"

#include "core/task.h"
#include "events/fieldctl.h"
#include "world/flags.h"

namespace {

// Closes at once: the bits its opener set come off and play goes on.
bool menu_close_at_once(Task*)
{
    flag_words[0] &= ~(FIELDCTL_FW0_MENU_OPEN | FIELDCTL_FW0_ACTIONS_OFF);
    task_request_run_window(PLAY_RUN_FIRST, PLAY_RUN_END);
    return false;
}

}  // namespace

// PENDING: show the captured backdrop, the page tabs and page int argument 0
// (item selection, equipment, the equipped items' pages, configuration),
// take the menu keys, and on closing restore the field's run window and the
// mode bits. Until then the menu closes in its first update.
void menu_create(Task* task)
{
    task->pause_mask = 0;
    task->update_fn = menu_close_at_once;
}
