// The tilting raft (object type 168): a plank that floats in water and carries
// the player, tilts toward the side the player stands on, swings back to level
// with a damped swing, sinks under a heavy or hard-landing player, rises in
// water, falls out of it, and never goes below row 410 of its screen.
// Game thread only.
//
// Task slots of the raft:
//   floats[0] angle of the picture in degrees, 180 level
//   floats[1] vertical speed (down positive)   floats[2] swing speed in degrees per frame
//   floats[3] buoyancy threshold (p0)           floats[4] largest swing speed (p1)
//   floats[5] swing limit: the angle stays within 180 +- this
//   floats[6] the distance it moved down this frame
//   work[1]   1 while in water
#pragma once

struct Task;

void gim_pendulum_create(Task* task);
bool gim_pendulum_update(Task* task);
void gim_pendulum_post_update(Task* task);
void gim_pendulum_queue_draw(Task* task);
void gim_pendulum_draw(Task* task);
