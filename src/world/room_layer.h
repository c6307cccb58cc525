// Room tile-layer objects: one task per plane of a loaded room's tile layers.
#pragma once

struct Task;

// PENDING: the tile-layer objects are not built yet.
void room_layer_create(Task* task);
