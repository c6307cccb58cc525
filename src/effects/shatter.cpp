#include "effects/shatter.h"

// PENDING: spawn the particles through slot_spawn, each at a random point of the
// rectangle moving outward, with the room object pool's root task standing in when
// the pool is full. Until then the block breaks without debris.
void fx_spawn_burst_particles(int16_t, uint8_t, int32_t, float, float, float, float) {}

// PENDING: spawn a shatter piece at every cell centre from (x + 10, y + 10) inside
// the rectangle, thrown outward from its centre. Until then nothing is thrown.
void fx_spawn_shatter_pieces(int16_t, uint8_t, int32_t, float, float, float, float) {}

// PENDING: spawn the cell grid as sprite pieces of random kind 0..4 on list 16.
// Until then nothing is thrown.
void fx_spawn_shatter_sprites(int16_t, int16_t, float, float, float, float) {}
