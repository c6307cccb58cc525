// The girtablilu (object type 136). Its creator is not built yet; what other
// creatures and guardians take from it is here. Game thread only.
#pragma once

struct Task;

// The after-hit that ends a shot by its attack result: 1 (stopped by the shield,
// or another pairing the hit pass reports as 1) plays sound 6 and ends it, 2 (it
// struck the player) ends it silently, 0 keeps it. Installed by the shots and
// attack objects of many creatures.
bool girtablilu_update_until_killed(Task* t);
