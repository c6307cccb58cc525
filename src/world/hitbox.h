// The hit-box registry and its once-per-frame resolution.
#pragma once

// PENDING: the hit-box registry is not built yet.
void hitbox_resolve_frame();
