#include "player/player.h"

Task* player_task = nullptr;

void player_reset()
{
    player_task = nullptr;
}
