// A blow of the player's main weapon on guardian 6's weak point, for a scripted
// fight (tools/field-shot's "blow").
#pragma once
#include <cstdint>

// Where the middle of the running guardian 6's weak point lies on the screen:
// the first form's part 1 or the second form's below its part 1, while it takes
// blows; false when no guardian 6 runs or it takes none now.
bool guardian6_weak_point_at(float& x, float& y);
// Registers a 10 x 10 attack of the player's main weapon, with a new attack id,
// over it; false (nothing registered) when guardian6_weak_point_at finds none.
// Call it where boxes are registered (a post-update).
bool guardian6_weak_point_blow(int32_t damage);
