// The object type table: the creation function of every object type a placement
// can name, by type number.
#pragma once
#include <cstdint>

#include "core/task.h"

enum : int {
    OBJECT_TYPE_COUNT = 204,
    OBJECT_TYPE_TILE_BLOCK = 14,
    OBJECT_TYPE_ROOM_OVERLAY = 146,
};

extern TaskFn object_type_table[OBJECT_TYPE_COUNT];

// PENDING: the creator of every object type whose module is not built yet.
void obj_type_pending_create(Task* task);
