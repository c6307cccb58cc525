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

// PENDING: replace the tile number of *word by the current frame's of the
// field's animated-tile list whose animated tile it is, keeping bits 11..15, and
// return that list's class bit. Until the animator steps frames every tile shows
// itself.
int room_tile_anim_frame(uint8_t, uint16_t*)
{
    return 0;
}

// PENDING: as room_tile_anim_frame over guardian map `map`'s lists of class
// anim_class only. Until then every tile shows itself.
int room_boss_tile_anim_frame(int, uint16_t*, int)
{
    return 0;
}

// PENDING: creator of object type 146: the fog pattern spawner, which flips
// room_overlay_counter for its layer, marks its view's fog layer and spawns its
// overlay object with room_spawn_overlay. Until then it is inert.
void room_overlay_spawner_create(Task*) {}

// PENDING: creation callback of the overlay object that draws a fog target over
// the room with its colour, blend and fading alpha. Until then it is inert.
void room_overlay_create(Task*) {}
