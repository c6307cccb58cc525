// The behemoth (object type 126).
// Game thread only.
#pragma once

struct Task;

// PENDING: not built yet.
void behemoth_create(Task* task);
