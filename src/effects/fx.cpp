#include "effects/fx.h"

#include "core/objects.h"
#include "core/task.h"

// PENDING: spawn the dust burst (6, 16, 20, 8 or 8 particles by kind, kinds 3 and
// 4 to one side only) through slot_spawn on list 15. Until then no dust shows.
Task* fx_spawn_dust_burst(Task*, uint8_t, float, float, float)
{
    return nullptr;
}

// PENDING: spawn the splash pieces on list 16 in the form chosen by dy. Until
// then no splash shows.
void fx_spawn_debris_burst(float, float, float, float, float, float, float, float) {}

// PENDING: spawn the fading sprite object on list 16 with depth + 1. Until then
// nothing shows.
void fx_spawn_fading_sprite(uint16_t, int32_t, int32_t, float, float) {}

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
// PENDING: spawn the particles through slot_spawn, each at a random point of the
// rectangle moving outward, with the room object pool's root task standing in when
// the pool is full. Until then a block breaks without debris.
void fx_spawn_burst_particles(int16_t, uint8_t, int32_t, float, float, float, float) {}

// PENDING: spawn a shatter piece at every cell centre from (x + 10, y + 10) inside
// the rectangle, thrown outward from its centre. Until then nothing is thrown.
void fx_spawn_shatter_pieces(int16_t, uint8_t, int32_t, float, float, float, float) {}

// PENDING: spawn the cell grid as sprite pieces of random kind 0..4 on list 16.
// Until then nothing is thrown.
void fx_spawn_shatter_sprites(int16_t, int16_t, float, float, float, float) {}

static bool fx_end_at_once(Task*)
{
    return false;
}

// PENDING: draw the kind's cell at the given size, fading in to the peak alpha
// and out to the end alpha, at the class's depth, and end after both fades.
// Until then the effect ends in its first update without showing.
void fx_effect_sprite_create(Task* task)
{
    task->update_fn = fx_end_at_once;
    task->destroy_fn = obj_destroy_release_slot;
}

// PENDING: rise, fade after 20 frames and end, drawn in the variant's turn.
// Until then the effect ends in its first update without showing.
void fx_rising_sprite_create(Task* task)
{
    task->update_fn = fx_end_at_once;
    task->destroy_fn = obj_destroy_release_slot;
}
