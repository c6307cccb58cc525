// The casters (object type 85) and their spells. Their creator is not built yet;
// what the guardians take from them is here. Game thread only.
#pragma once

struct Task;

// The spells' after-hit, also installed on guardian 1's projectiles: attack
// result 1 plays sound 6 and ends the shot, 2 ends it silently, 0 keeps it.
bool mage_shot_hit(Task* t);
