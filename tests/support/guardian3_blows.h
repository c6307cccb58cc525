// A blow of the player's main weapon on guardian 3's weak point (its part 22),
// for a scripted ride (the whole-ride test, tools/field-shot's "blow").
#pragma once
#include <cstdint>

// Where the middle of the running guardian 3's weak point lies on the screen;
// false when no ride runs, its body is gone, or the body cannot be hit now
// (under water, out of its depth window, or beaten).
bool guardian3_weak_point_at(float& x, float& y);
// Registers a 10 x 10 attack of the player's main weapon, with a new attack id,
// over the weak point; false (nothing registered) when guardian3_weak_point_at
// finds none. Call it where boxes are registered (a post-update).
bool guardian3_weak_point_blow(int32_t damage);
