// Where the next object made by another object appears.
// Game thread only.
#pragma once

// The spawn position's within-screen part set to (x, y) as given, room
// coordinates included: objects of the room keep room positions, so a point at
// room x 1290 lands at 1290 (task_set_spawn_pos would cut it into a screen
// origin and 10). The screen origin is left as it is.
void world_spawn_at(float x, float y);
