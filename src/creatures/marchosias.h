// The marchosias (object type 83) and its shots. The creator is not built yet;
// what other creatures take from it is here. Game thread only.
#pragma once

struct Task;

// The shot's post-update, also another creature's shots': with the scroll copy
// refreshed, one 10 x 10 box the shield stops (category 5) centred on the
// position, value int slot 1 (the damage), owner the shot. No life or state test.
void marchosias_register_shot_hitbox(Task* t);
