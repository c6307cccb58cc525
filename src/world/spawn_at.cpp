#include "world/spawn_at.h"

#include "core/task.h"

void task_spawn_at_room(float x, float y)
{
    task_spawn_pos.x = x;
    task_spawn_pos.y = y;
}
