// Single-sprite effect objects made through slot_spawn at the pushed spawn
// position: the general effect sprite (object type 34) and the rising sprite.
// Game thread only.
#pragma once

struct Task;

// PENDING: the effect sprites are not built yet.
// Ints: kind (0: cell 34 of animation set 26), draw class (10000 and above: the
// room's top-layer depth), width and height, fade-in and fade-out frames, start,
// peak and end alpha.
void fx_effect_sprite_create(Task* task);
// Int: the variant 0..3 (mirror and half turn) of cell 71 of animation set 26.
void fx_rising_sprite_create(Task* task);
