// The status overlay: life, experience, coins, weight and the selected weapons.
#pragma once

struct Task;

// Creation callback (list 59; pointer argument 0 the player, int argument 0 its life).
void hud_create(Task* task);
