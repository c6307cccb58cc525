// The player's climbing, clinging and special states: ladders, the hard-landing
// stun, knock-back, clinging to walls, the item poses, free flight, the timed
// pose and sinking.
#pragma once

struct Task;

// What follows one of these states' frames in the update.
enum PlayerStep {
    PLAYER_STEP_TAIL,      // sub-weapon fire and item use, then the common end
    PLAYER_STEP_ITEM_USE,  // item use alone, then the common end
    PLAYER_STEP_END,       // the common end alone
};

// One frame of states 2, 3, 4, 7..13, 15, 16, 30 and 1001.
PlayerStep player_update_special(Task* task);
