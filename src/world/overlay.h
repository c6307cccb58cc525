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
void room_overlay_spawner_create(Task* task);
void room_overlay_create(Task* task);
