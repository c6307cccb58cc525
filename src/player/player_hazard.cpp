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
