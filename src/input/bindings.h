// Action bindings: which keys and pad buttons stand for the game's actions.
#pragma once
#include <cstdint>

// Masks the unlocked action tests: -1 normally, 0 while the input lock holds.
extern int32_t input_lock_mask;

// Start-up state, for tests.
void bindings_reset();

// PENDING: the binding sets are not built yet.
void world_set_default_action_map();
