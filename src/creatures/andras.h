// Andras the rider (object type 110), its mount and its shot. The creator is not
// built yet; what other objects take from it is here. Game thread only.
#pragma once

struct Task;

// The shot's post-update, also the shooter gimmick's and other creatures' shots':
// with the scroll copy refreshed, one 20 x 20 box the shield stops (category 5)
// centred on the position, value int slot 1 (the damage), owner the shot.
void andras_register_shot_hitbox(Task* t);
