#include "world/hitbox.h"

// PENDING: resolve the hit boxes registered in this frame, pair by pair of
// categories, and write the owners' per-frame contact fields.
void hitbox_resolve_frame() {}

// PENDING: allocate the 13 category arrays with their capacities. Until then no
// box can be registered.
void hitbox_alloc_arrays() {}

// PENDING: set every category count to 0 and the attack id counter to 1.
void hitbox_new_game() {}
