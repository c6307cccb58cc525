// The hit-box registry and its once-per-frame resolution.
#pragma once

// PENDING: the hit-box registry is not built yet.
void hitbox_resolve_frame();
// The category arrays, from the main heap with the other per-game buffers.
void hitbox_alloc_arrays();
// A new game: every category empty, the attack id counter back to 1.
void hitbox_new_game();
