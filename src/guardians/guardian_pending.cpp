#include "guardians/guardians.h"

#include "core/game_flags.h"
#include "core/task.h"
#include "guardians/bossroom.h"
#include "input/bindings.h"
#include "player/player_action.h"

void guardian_pending_create(Task* t)
{
    // The gate's entry holds the player in a scene; a built guardian lets go of
    // it when it is made, and so does the stand-in, or play stays locked after
    // its room is left.
    flag_words[2] &= ~ACTION_FW2_SCENE;
    flag_words[1] &= ~ACTION_FW1_NO_MENU;
    input_lock_mask = -1;
    t->life = 1;
    t->update_fn = guardian_pending_update;
}

bool guardian_pending_update(Task* t)
{
    t->life = 1;
    bossroom_exit();
    return false;
}
