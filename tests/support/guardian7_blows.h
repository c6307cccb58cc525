// A blow of the player's main weapon on guardian 7's core, for a scripted fight
// (the whole-fight test, tools/field-shot's "blow").
#pragma once
#include <cstdint>

// Registers a 10 x 10 attack of the player's main weapon, with a new attack id,
// over the running guardian 7's core; false (nothing registered) when no guardian
// 7 runs or its core is closed. Call it where boxes are registered (a post-update).
bool guardian7_core_blow(int32_t damage);
