#include "world/overlay.h"

uint8_t room_overlay_light_count = 0;
uint8_t room_overlay_counter = 0;

void overlay_reset()
{
    room_overlay_light_count = 0;
    room_overlay_counter = 0;
}

// PENDING: creation callback of the field's tile animator (int 0 the field):
// update room_tile_animator_update, after-hit room_tile_animator_start_music,
// destroy obj_destroy_release_slot, life 0, pause mask 0. Until then it is inert.
void room_tile_animator_create(Task*) {}

// PENDING: creator of object type 146: the fog pattern spawner, which flips
// room_overlay_counter for its layer, marks its view's fog layer and spawns its
// overlay object with room_spawn_overlay. Until then it is inert.
void room_overlay_spawner_create(Task*) {}

// PENDING: creation callback of the overlay object that draws a fog target over
// the room with its colour, blend and fading alpha. Until then it is inert.
void room_overlay_create(Task*) {}
