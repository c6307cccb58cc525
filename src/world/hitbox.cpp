#include "world/hitbox.h"

// PENDING: resolve the hit boxes registered in this frame, pair by pair of
// categories, and write the owners' per-frame contact fields.
void hitbox_resolve_frame() {}
