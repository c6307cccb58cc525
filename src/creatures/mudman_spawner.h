// The mud man spawner (object type 124).
// Game thread only.
#pragma once

struct Task;

// PENDING: not built yet.
void mudman_spawner_create(Task* task);
