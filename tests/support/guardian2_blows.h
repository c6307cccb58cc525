// A blow of the player's main weapon on guardian 2's mouth, for a scripted fight
// (the whole-fight test, tools/field-shot's "blow").
#pragma once
#include <cstdint>

struct Task;

// The running guardian 2's body: null before its arena has spawned it and
// once it is gone.
const Task* guardian2_running_body();

// Where the middle of the running guardian 2's mouth lies on the screen; false
// when no guardian 2 runs or its body is not yet (or no longer) struck.
bool guardian2_mouth_at(float& x, float& y);
// Registers a 10 x 10 attack of the player's main weapon, with a new attack id,
// over the mouth; false (nothing registered) when guardian2_mouth_at finds none.
// Call it where boxes are registered (a post-update).
bool guardian2_mouth_blow(int32_t damage);
