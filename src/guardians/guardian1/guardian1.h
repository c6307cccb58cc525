// The guardian of slot 1. Its body and limbs are not built yet; what other
// guardians' objects take from it is here. Game thread only.
#pragma once

struct Task;

// The limbs' after-hit, also the thrown weapon's and guardian 5's debris: sound
// 7 when a weapon struck one of its armour boxes (attack result 1). Life is
// never touched and the object always lives on.
bool guardian1_limb_hit(Task* t);
