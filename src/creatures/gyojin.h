// The gyojin (object type 53) and its bubble shot. The creator is not built yet;
// what other creatures take from it is here. Game thread only.
#pragma once

struct Task;

// The bubble's post-update, also other creatures' shots': with the scroll copy
// refreshed, one 10 x 10 box the shield stops (category 5) centred on the
// position, value int slot 2 (the damage), owner the shot.
void gyojin_register_shot_hitbox(Task* t);
