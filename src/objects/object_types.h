// The object type table: the creation function of every object type a placement
// can name, by type number, and what the world asks of an object by its
// creator. It sits above every module whose creators it names; the world's
// placements, slots and solid boxes reach it (docs/architecture.md).
#pragma once
#include <cstdint>

#include "core/task.h"

enum : int {
    OBJECT_TYPE_COUNT = 204,
    OBJECT_TYPE_TILE_BLOCK = 14,
    OBJECT_TYPE_ROOM_OVERLAY = 146,
};

extern TaskFn object_type_table[OBJECT_TYPE_COUNT];

// An inert creator: the object has no callbacks and lives until its list goes.
void obj_type_pending_create(Task* task);

// What the solid boxes ask of a box's owner by its creator: whether it is the
// player, and what its body weighs on a weighing span (0 for owners that weigh
// nothing).
bool solid_is_player(const Task* t);
float solid_body_weight(const Task* owner);
