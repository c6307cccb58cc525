// The warp-destination screen.
#pragma once

struct Task;

enum : int { MENU_WARP_LIST = 1 };

// PENDING: the warp-destination screen is not built yet.
// Creation callback (list 1).
void menu_warp_create(Task* task);
