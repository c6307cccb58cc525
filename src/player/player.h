// The player character object.
#pragma once
#include <cstdint>

struct Task;

// The player's task, set when the player is created and never cleared; null
// before the first player exists.
extern Task* player_task;
// Maximum life in units of 32 life points, and the experience gauge.
extern int32_t player_max_life;
extern int32_t player_exp;
// The effect chosen for use-item 21 (-1 none); unequipping item 93 clears it.
extern int32_t menu_effect_choice;

// Start-up state, for tests.
void player_reset();

// PENDING: the player object is not built yet.
void player_create(Task* task);
