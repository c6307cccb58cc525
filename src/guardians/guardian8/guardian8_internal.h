// What the final guardian's files share among themselves: the creators and
// callbacks of the controller's children. Game thread only.
#pragma once
#include <cstdint>

struct Task;

// A rumble of n frames on the task's own list.
void guardian8_rumble(Task* task, int32_t frames);
// Work 1 = the serial of the owner in pointer 0 (0 for none).
void guardian8_keep_owner(Task* task);
// What every child starts with: its owner kept, life 1, state 0, frame word
// and orientation 0, paused by transitions, no callbacks but the destroy that
// releases its slot.
void guardian8_child_start(Task* task);

// ---- the first form and its bounce shot ----
// ptrs: controller, left door half, right door half.
void guardian8_first_form_create(Task* task);
bool guardian8_first_form_update(Task* task);
void guardian8_first_form_post_update(Task* task);
bool guardian8_first_form_hit(Task* task);
void guardian8_first_form_draw(Task* task);
void guardian8_first_form_destroy(Task* task);
// ints: kind 0..3, speed level, damage, rebound allowance; ptr: the first form.
void guardian8_bounce_shot_create(Task* task);
bool guardian8_bounce_shot_update(Task* task);
void guardian8_bounce_shot_post_update(Task* task);
void guardian8_bounce_shot_draw(Task* task);

// ---- the arena's scenery ----
// ptr: the controller (back drawer) or the back drawer (middle, front).
void guardian8_scenery_back_create(Task* task);
bool guardian8_scenery_back_update(Task* task);
void guardian8_scenery_back_draw(Task* task);
void guardian8_scenery_mid_create(Task* task);
void guardian8_scenery_mid_draw(Task* task);
void guardian8_scenery_front_create(Task* task);
void guardian8_scenery_front_draw(Task* task);
bool guardian8_scenery_follow_update(Task* task);
// int: side (0 left, 1 right); ptr: the controller.
void guardian8_door_half_create(Task* task);
bool guardian8_door_half_update(Task* task);
void guardian8_door_half_draw(Task* task);
// ptr: the controller.
void guardian8_floor_create(Task* task);
bool guardian8_floor_update(Task* task);
void guardian8_floor_draw(Task* task);

// ---- the player carrier ----
// ptr: the owner; made at the target screen height (spawn y).
void guardian8_player_carrier_create(Task* task);
bool guardian8_player_carrier_update(Task* task);

// ---- the second form (ptr: the controller) ----
// ptrs: controller, body model, tail model, hit proxy; ints: the controller's.
void guardian8_second_form_create(Task* task);
bool guardian8_second_form_update(Task* task);
void guardian8_second_form_post_update(Task* task);
bool guardian8_second_form_hit(Task* task);
void guardian8_second_form_draw(Task* task);

// ---- the later stages (each ptr 0 the controller) ----
void guardian8_light_swarm_create(Task* task);  // int: kind 0 converge, 1 burst
void guardian8_spirit_create(Task* task);       // ints: kind, second-figure flag
void guardian8_third_form_create(Task* task);   // ptrs: controller, thunder tunnel
void guardian8_thunder_create(Task* task);
void guardian8_tentacle_backdrop_create(Task* task);
void guardian8_tentacle_core_create(Task* task);
void guardian8_ring_tunnel_create(Task* task);  // ptrs: controller, door halves
void guardian8_last_form_create(Task* task);
void guardian8_reward_orb_create(Task* task);

// ---- rooms of the guardian map ----
// Room n of the guardian map; null when the map lacks it.
struct RoomMap;
RoomMap* guardian8_map_room(int n);
// Adds the room's tiles of blend kinds 1..3, over every plane of every layer,
// to counts[0..2].
void guardian8_count_tile_kinds(const RoomMap* room, int32_t counts[3]);
// A tile-layer record of room n, a window of width x height from its top left,
// started in the pool at (0, 0).
struct SubSlot;
struct SubSlotPool;
SubSlot* guardian8_room_record(SubSlotPool* pool, int n, float width, float height);
// The same over the room's whole main layer (an empty window without the room).
SubSlot* guardian8_room_window(SubSlotPool* pool, int n);

// ---- the ring tunnel and its plume drift ----
bool guardian8_ring_tunnel_update(Task* task);
void guardian8_ring_tunnel_draw(Task* task);
void guardian8_ring_init(SubSlot* ring);  // int: its index; ptr: the tunnel
bool guardian8_ring_update(SubSlot* ring);
void guardian8_plume_drift_create(Task* task);  // ptr: the tunnel
bool guardian8_plume_drift_update(Task* task);
void guardian8_plume_drift_draw(Task* task);
void guardian8_plume_init(SubSlot* plume);  // int: its index; ptr: the drift
bool guardian8_plume_update(SubSlot* plume);

// ---- the tentacle stage's backdrop and its rising strip ----
bool guardian8_tentacle_backdrop_update(Task* task);
void guardian8_tentacle_backdrop_draw(Task* task);
void guardian8_tentacle_backdrop_release(Task* task);
void guardian8_rising_strip_create(Task* task);  // ptr: the backdrop
bool guardian8_rising_strip_update(Task* task);
void guardian8_rising_strip_draw(Task* task);

// ---- the tentacle core (ptr: the controller) and its arms ----
bool guardian8_tentacle_core_update(Task* task);
void guardian8_tentacle_core_post_update(Task* task);
bool guardian8_tentacle_core_hit(Task* task);
void guardian8_tentacle_core_draw(Task* task);
// ptr: the core; ints: index 0..2, damage, life.
void guardian8_tentacle_arm_create(Task* task);
bool guardian8_tentacle_arm_update(Task* task);
void guardian8_tentacle_arm_post_update(Task* task);
bool guardian8_tentacle_arm_hit(Task* task);
void guardian8_tentacle_arm_draw(Task* task);
