// Debris effects thrown out of a rectangle of the room: burst particles, shatter
// pieces and shatter sprites. Game thread only.
#pragma once
#include <cstdint>

// PENDING: the debris effects are not built yet.
// width x height / 1800 burst particles (at least 1) at random points of the
// rectangle (room pixels), moving out from its centre, as screen objects on the
// task list with the camera layer; depth is handed to every particle.
void fx_spawn_burst_particles(int16_t list, uint8_t layer, int32_t depth, float x, float y, float width,
                              float height);
// One shatter piece per 20 x 20 cell of the rectangle, thrown out from its centre.
void fx_spawn_shatter_pieces(int16_t list, uint8_t layer, int32_t depth, float x, float y, float width,
                             float height);
// The same grid of pieces as sprite pieces on task list 16, drawn at depth with
// the layer plus a random 0..255.
void fx_spawn_shatter_sprites(int16_t depth, int16_t layer, float x, float y, float width, float height);
