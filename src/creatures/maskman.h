// The mask man (object type 28).
// Game thread only.
#pragma once

struct Task;

// PENDING: not built yet.
void maskman_create(Task* task);
