// The hazard that drains the player's life in harmful water, and the small
// player routines other objects call.
#pragma once

struct Task;

// Creation callback (ints: interval in frames, kind).
void player_hazard_create(Task* task);

// Lets go of a hanging hold (states 10 and 11); nothing in any other state.
void player_release_hold();
