#include "player/player_hazard.h"

#include "core/task.h"

// PENDING: raise flag word 0 bit 0x400 while it runs and take one life point
// every interval frames while the player stays in its water, with the guard
// items and the one rescue. Until then it drains nothing and ends in its first
// update.
void player_hazard_create(Task* task)
{
    task->update_fn = [](Task*) { return false; };
}

// PENDING: only in player states 10 and 11: x += 2 (state 10) or -= 2 (state
// 11), vertical speed (floats[1]) 0, pose 3, pose_key and pose_timer 0,
// move_dir 2 (none), state 6. Until then the hold stays.
void player_release_hold() {}
