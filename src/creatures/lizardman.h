// The lizard man (object type 92).
// Game thread only.
#pragma once

struct Task;

// PENDING: not built yet.
void lizardman_create(Task* task);
