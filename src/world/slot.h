// Room object pool: the slot that ties a world object's task to its placement.
#pragma once
#include <cstdint>

struct ObjectSlot;

struct Task;

// PENDING: the room object pool is not built yet.
void slot_release(Task* task, int32_t life);
