// The hazard that drains the player's life in harmful water.
#pragma once

struct Task;

// Creation callback (ints: interval in frames, kind).
void player_hazard_create(Task* task);
