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

// PENDING: draw the 72 x 36 prompt cell of the field texture at (x - 18, y + 26),
// the cell chosen by the held system action in state 15. Until then no prompt
// shows.
void player_draw_button_prompt(Task*) {}

// PENDING: spawn the sparkle object near the screen point. Until then nothing
// shows.
void player_sparkle_spawn(float, float) {}

// PENDING: install the frozen update, after-hit and idle draw slots in the
// player's task, set flag word 1 bit 0x800000 and clear bit 0x8000. Until then
// the player keeps its own callbacks while an action runs.
void player_freeze() {}
