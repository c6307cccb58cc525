// The invisible zones of the map: the damage zone (type 16) that hurts the
// player with damage-zone boxes while its conditions hold, the hit-box zone
// (type 167) that the player's weapons strike and creatures use as an anchor,
// the object zone (type 19) that counts the player's weapon boxes leaving it,
// the item zone (type 156) that reacts to an item used inside it, and the
// pickup (type 181) that gives an item on touch. None of them draws.
// Game thread only.
//
// Task slots (ints are the placement's parameters p0.., in room pixels x, y):
//   damage zone   ints: sides 0..3 on, width and height in cells, fixed (not 0)
//                 or percentage damage, damage value; work[1] all four sides on;
//                 floats[0..1] the box size; state 0 active, 1 suspended
//   hit-box zone  ints: tag (0 or 1 registers), width, height in pixels;
//                 floats[0..1] the box size; state 0, any other value ends it
//   object zone   ints: exits needed minus one, weapon kind 0..7 (other: any),
//                 width and height in cells; ptrs[0] the creator of the chosen
//                 kind (null: any); floats[0..1] the zone's size; work[0] exits
//                 counted; state 0 empty, 1 a weapon inside, 2 fired, 3 re-arming
//   item zone     ints: width and height in cells, item test, player must stand
//                 (1 or more); floats[0..1] right and bottom edges; work[0]
//                 frames since the use; state 0 watching, 1 used, 2 conditions
//                 failed
//   pickup        ints: item, width and height in cells, sound (negative none);
//                 work[0] the item; floats[0..1] the box size
#pragma once
#include <cstdint>

struct Task;

enum : int32_t {
    GIM_DAMAGE_ZONE_ACTIVE = 0,
    GIM_DAMAGE_ZONE_SUSPENDED = 1,
    GIM_OBJECT_ZONE_EMPTY = 0,
    GIM_OBJECT_ZONE_INSIDE = 1,
    GIM_OBJECT_ZONE_FIRED = 2,
    GIM_OBJECT_ZONE_REARMING = 3,
    GIM_INPUT_ZONE_WATCHING = 0,
    GIM_INPUT_ZONE_USED = 1,
    GIM_INPUT_ZONE_WAITING = 2,
};

// The side code of a damage zone whose four sides are all on.
constexpr uint8_t GIM_DAMAGE_ZONE_ALL_SIDES = 4;
// The attribute word of a damage zone's boxes.
constexpr int32_t GIM_DAMAGE_ZONE_ATTRIBUTE = 16;

void gim_damage_zone_create(Task* task);
bool gim_damage_zone_update(Task* task);
void gim_damage_zone_post_update(Task* task);
// The damage of one box: the value when fixed, else that percentage of the
// player's full life, as a 16-bit number.
int16_t gim_damage_zone_value(const Task* task);

void gim_hit_box_zone_create(Task* task);
bool gim_hit_box_zone_update(Task* task);
void gim_hit_box_zone_post_update(Task* task);

void gim_object_zone_create(Task* task);
bool gim_object_zone_update(Task* task);
// Runs in the queue-for-draw pass, after every box of the frame is registered;
// queues nothing.
void gim_object_zone_test(Task* task);

void gim_input_zone_create(Task* task);
bool gim_input_zone_update(Task* task);

void gim_pickup_create(Task* task);
void gim_pickup_post_update(Task* task);
bool gim_pickup_hit(Task* task);
