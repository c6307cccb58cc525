#include "player/player_states.h"

// PENDING: the frame of states 2, 3, 4 and 8 (ladders), 7 (hard-landing stun), 9
// (knock-back), 10 and 11 (clinging), 12 and 13 (item poses), 15 and 16 (flight),
// 30 (timed pose) and 1001 (sinking), each saying what follows it. Until then the
// player stays where it is in those states.
PlayerStep player_update_special(Task*)
{
    return PLAYER_STEP_END;
}
