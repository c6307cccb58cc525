// Sub-weapon fire and item use, run by the player's update every frame.
#pragma once

struct Task;

void player_fire_subweapon(Task* task);
void player_use_item(Task* task);

// Starts the shield task again for the selected usable item after an
// interruption (a door passage, a scripted sequence).
void item_use_start();
