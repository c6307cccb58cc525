#include "player/player_damage.h"

#include "core/task.h"
#include "player/player.h"

// PENDING: register the category-0 body box (x + 5, y + 13, 30 x 30) unless flag
// word 1 bit 0x2000 or flag word 3 bit 0x40000 is set, lower item_action above 1
// to 1 and with work[11] 19 register the category-1 box of the whole body.
// Until then the player has no boxes.
void player_post_update(Task*) {}

// PENDING: the deadly cells 0xC0 and 0xC1 at the body centre, damage with its
// attribute bits, the damage zones' directions and the knock-back start. Until
// then the player takes no damage; it only forgets the fall distance where the
// after-hit would (on the ground and on walls), so falls count from the last footing.
bool player_after_hit(Task* task)
{
    if (task->state == PLAYER_GROUND || task->state == PLAYER_CLING_LEFT || task->state == PLAYER_CLING_RIGHT)
        player_state.fall_dist = 0.0f;
    return true;
}

// PENDING: count invuln down (not in states 9 and 16, nor while flag word 0 bit
// 0x40000 or bit 0 or flag word 3 bit 0x80000 is set), advance the blink counter,
// then queue the draw at the object depth base + 5. Until then the player is not
// queued.
void player_queue_draw(Task*) {}
