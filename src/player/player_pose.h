// The player's poses and drawing from its animation instances.
#pragma once
#include <cstdint>

struct Task;

// Turns the pose (anim_seq) and key into the instances' sequences and keys and
// installs the draw routine that shows them.
void player_set_pose_frame(Task* task, uint16_t key);
// The draw callback: the model of hands, body and weapon.
void player_draw(Task* task);
