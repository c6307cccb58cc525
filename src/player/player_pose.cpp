#include "player/player_pose.h"

// PENDING: choose the body, hand and weapon sequences and keys of the pose and
// key by the pose table, and store the draw routine (model, body alone or fixed
// cell) in the draw slot. Until then the instances keep what they show.
void player_set_pose_frame(Task*, uint16_t) {}

// PENDING: draw the back hand, the body, the front hand and the weapon parts of
// the current keys with the hurt tint, the costume rows and the swing recoil.
// Until then the player is not drawn.
void player_draw(Task*) {}
