#include "player/player.h"

Task* player_task = nullptr;
int32_t player_max_life = 1;
int32_t player_exp = 0;
int32_t menu_effect_choice = -1;

void player_reset()
{
    player_task = nullptr;
    player_max_life = 1;
    player_exp = 0;
    menu_effect_choice = -1;
}

// PENDING: creation callback of the player (list 5; ints life and maximum life,
// floats x and y): publish player_task, take life and player_max_life, set up the
// player's state, tasks and callbacks. Until then the player is an inert task and
// player_task stays as it was.
void player_create(Task*) {}
