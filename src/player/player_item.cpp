#include "player/player_item.h"

// PENDING: fire the selected sub-weapon on its action within the live limits and
// take its ammunition. Until then nothing is fired.
void player_fire_subweapon(Task*) {}

// PENDING: use the selected use-item on its action. Until then nothing is used.
void player_use_item(Task*) {}
