/*
 * Stores x and y unconverted; the position stays until the next write.
 */
#include "world/spawn_at.h"

#include "core/task.h"

void world_spawn_at(float x, float y)
{
    task_spawn_pos.x = x;
    task_spawn_pos.y = y;
}
