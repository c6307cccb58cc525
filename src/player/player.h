// The player character object.
#pragma once

struct Task;

// The player's task, set when the player is created and never cleared; null
// before the first player exists.
extern Task* player_task;

// Start-up state, for tests.
void player_reset();
