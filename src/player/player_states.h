// The player's climbing, clinging and special states: ladders, the hard-landing
// stun, knock-back, clinging to walls, the item poses, free flight, the timed
// pose and sinking.
#pragma once
#include <cstdint>

struct Task;

// What follows one of these states' frames in the update.
enum PlayerStep {
    PLAYER_STEP_TAIL,      // sub-weapon fire and item use, then the common end
    PLAYER_STEP_ITEM_USE,  // item use alone, then the common end
    PLAYER_STEP_END,       // the common end alone
};

// One frame of states 2, 3, 4, 7..13, 15, 16, 30 and 1001.
PlayerStep player_update_special(Task* task);
// The start of dying: pose 2, state 1000, the end sequence of the kind, the
// transition pause, the tracked task ended and the death music.
void player_death_start(Task* task, int32_t kind);

// Routines of the ordinary movement (player_update.cpp) these states share.
// Left and right as the movement reads them: not during item actions and
// swings, the ladder-align request counting as held.
bool player_held_left(Task* task);
bool player_held_right(Task* task);
void player_swing_start(Task* task);
// Frames of the running swing, by its kind and the fast-swing item.
int32_t player_swing_length(Task* task);
// Dust, none in water or while flag word 3 forbids it.
void player_dust(Task* task, uint8_t kind, float ox, float oy, float width);
// A pose whose key steps every period frames (0..5, wrapping).
void player_pose_cycle(Task* task, uint16_t pose, int32_t period);
// The wall ahead of a walking player, snapped to by the caller.
bool player_ground_wall(Task* task, bool right);
