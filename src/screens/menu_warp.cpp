#include "screens/menu_warp.h"

#include "core/task.h"
#include "events/fieldctl.h"
#include "player/player.h"
#include "world/flags.h"

namespace {

bool menu_warp_close_at_once(Task*)
{
    return false;
}

// Undoes what its opener set: play, the mode bits and the player's update.
void menu_warp_give_back(Task*)
{
    task_pause_bits &= ~TASK_PAUSE_TRANSITION;
    flag_words[0] &= ~(FIELDCTL_FW0_WARP_SCREEN | FIELDCTL_FW0_WARP_POSE);
    if (player_task)
        player_task->update_fn = player_update;
}

}  // namespace

// PENDING: show the field's map and the ring of warp destinations, warp the
// player to the one chosen, and on leaving give back the pause bit, the mode
// bits and the player's update. Until then it closes in its first update.
void menu_warp_create(Task* task)
{
    task->pause_mask = 0;
    task->update_fn = menu_warp_close_at_once;
    task->destroy_fn = menu_warp_give_back;
}
