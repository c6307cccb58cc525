#include "world/room_layer.h"

#include "core/task.h"

// A plane the room load created; ends at its first update until the planes are drawn.
static bool room_layer_pending_update(Task*)
{
    return false;
}

// PENDING: creation callback of a room tile-layer plane (pointer 0 its tile
// words; ints header, depth, layer size, main layer size, view, field buffer,
// field): work out the visible window each frame with parallax and draw it by
// blend kind at its depth. Until then the plane ends at its first update, so
// room loads do not fill the task pool with planes.
void room_layer_create(Task* task)
{
    task->update_fn = room_layer_pending_update;
}
