// The tumbling block (object type 172).
// Game thread only.
#pragma once

struct Task;

// PENDING: not built yet.
void gim_tumbling_block_create(Task* task);
