// A blow of the player's main weapon on the guardian of slot 9 (the great blob)
// or of slots 12 to 14 (the flyer), for a scripted fight (the whole-fight tests,
// tools/field-shot's "blow").
#pragma once
#include <cstdint>

// Registers an attack of the player's main weapon, with a new attack id, over the
// running creature guardian's body; false (nothing registered) when none runs or
// it takes no blows now. Call it where boxes are registered (a post-update).
bool creature_guardian_blow(int32_t damage);
