// A blow of the player's main weapon on guardian 5's rider, for a scripted fight
// (tools/field-shot's "blow" and the whole-fight tests).
#pragma once
#include <cstdint>

// Registers a 10 x 10 attack of the player's main weapon, with a new attack id,
// over the middle of the thrown rider's box while it flies, else of the first
// box of the running body's proxies registered in this frame; false (nothing
// registered) when there is none. Call it where boxes are registered (a
// post-update), after the guardian's own post-updates.
bool guardian5_rider_blow(int32_t damage);
