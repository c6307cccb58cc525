// The game-over screen.
#pragma once

struct Task;

// PENDING: the game-over screen is not built yet.
// Creation callback (task list 1; int argument 0 the cause: 0 after the player's
// end sequence, 1 after the restart that follows the defeat by guardian 5).
void menu_gameover_create(Task* task);
