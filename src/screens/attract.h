// The attract sequence: the layered scenes that play before the title and when
// the title is left idle. Game thread only.
#pragma once

struct Task;

enum : int { ATTRACT_LIST = 0 };

// PENDING: the attract sequence is not built yet.
// Creation callback (list 0).
void demo_attract_create(Task* task);
