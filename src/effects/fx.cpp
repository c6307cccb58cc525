#include "effects/fx.h"

// PENDING: spawn an air bubble on list 16 at the player's room position (+27 or
// +13 by its orientation, +20). Until then no bubble shows.
void fx_spawn_player_bubble() {}

// PENDING: spawn the three-particle burst on list 14 at the player's room
// position + (20, 45). Until then nothing shows.
void fx_spawn_player_burst3() {}

// PENDING: follow the parent at the given offset with its frames, scales and
// alphas for the lifetime given (0: as long as the parent lives). Until then the
// effect stays, unseen.
void fx_child_overlay_create(Task*) {}

// PENDING: start the hurt-effect task on list 15 at the point, bound to the
// player. Until then nothing shows.
void fx_start_player_hurt_effect(float, float, Task*) {}
