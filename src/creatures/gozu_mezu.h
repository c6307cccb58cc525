// The gozu and mezu twins (object type 71). Their creator is not built yet; what
// other creatures take from them is here. Game thread only.
#pragma once

struct Task;

// The shockwave's after-hit, installed on other creatures' projectiles: attack
// result 1 (the shield stopped it) plays sound 6 and ends it; 0 and 2 (it struck
// the player) keep it.
bool gozu_mezu_update_until_killed(Task* t);
