#include "player/player_end.h"

#include "core/task.h"

// PENDING: install the sequence's update, after-hit, queue-for-draw and draw
// callbacks for its kind (the death poses, the timed pose sequences 1 and 2, the
// sinking deaths 3 and 4 through flag word 4 bits 0x40 and 0x80) leading to the
// game-over screen. Until then the sequence ends in its first update and the
// player stays dying.
void player_sequence_create(Task* task)
{
    task->update_fn = [](Task*) { return false; };
}
