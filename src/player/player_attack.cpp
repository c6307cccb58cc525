#include "player/player_attack.h"

#include "core/task.h"

static bool player_attack_end(Task*)
{
    return false;
}

// PENDING: play the kind's creation sound and place the weapon's hit rectangles
// in category 1 frame by frame until the swing ends. Until then the swing hits
// nothing: the object ends in its first update.
void player_attack_create(Task* task)
{
    task->update_fn = player_attack_end;
}

// PENDING: the second attack object of item 62, with its own rectangles and the
// afterimage. Until then it ends in its first update.
void player_attack2_create(Task* task)
{
    task->update_fn = player_attack_end;
}
