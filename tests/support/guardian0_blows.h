// A blow of the player's main weapon on one of guardian 0's two weak points, or
// on guardian 1's core, for a scripted fight (the slice test, tools/field-shot's
// "blow").
#pragma once
#include <cstdint>

// Where the weak point of side 0 (left) or 1 (right) of the running guardian 0
// lies on the screen; false when no guardian 0 runs or that side or its figure
// is gone.
bool guardian0_weak_point_at(int side, float& x, float& y);
// Registers a 10 x 10 attack of the player's main weapon, with a new attack id,
// over the weak point of side 0 (left) or 1 (right) of the running guardian 0,
// in screen coordinates; false (nothing registered) when no guardian 0 runs or
// that side or its figure is gone. Call it where boxes are registered (a
// post-update).
bool guardian0_weak_point_blow(int side, int32_t damage);

// The same over guardian 1's core (the left of its part 3, 30 px down: below the armour that
// covers the core's top in the middle phase), open in
// the first and last phases; false when no guardian 1 runs or its model is gone.
bool guardian1_weak_point_blow(int32_t damage);
