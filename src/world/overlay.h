// Room overlays (the fog and light pattern drawn over a room) and the field's
// tile animator.
#pragma once
#include <cstdint>

struct Task;

// Lights queued for the overlay this frame (at most 32); the frame loop empties
// the list at the start of every frame.
extern uint8_t room_overlay_light_count;
// Flipped by each overlay spawner of a room (its layer); 0 at every room load.
extern uint8_t room_overlay_counter;

// Start-up state, for tests.
void overlay_reset();

// PENDING: the tile animator and the room overlays are not built yet.
void room_tile_animator_create(Task* task);
// The current frame of an animated tile: the tile number (bits 0..10) of *word
// becomes that of its list's current frame, bits 11..15 stay; returns the list's
// class bit, 0 when the tile is not animated. Of a field of the active world, and
// of guardian map n among the lists of one class.
int room_tile_anim_frame(uint8_t field, uint16_t* word);
int room_boss_tile_anim_frame(int map, uint16_t* word, int anim_class);
void room_overlay_spawner_create(Task* task);
void room_overlay_create(Task* task);
