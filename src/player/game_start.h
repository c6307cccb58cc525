// The game's start: the per-game buffers and resident tables set up once the
// data tree is loaded, the state of a new game, and the player created in its
// first room. They reach every module from the world up to the player's
// inventory and progress, the sub-weapons and the guardians. Game thread only.
#pragma once
#include <cstdint>

void world_init_data();
void world_new_game();
void world_start_new_game(float x, float y);
void world_start_at(int32_t experience, int32_t life, uint8_t field, uint8_t room, uint8_t screen, float x, float y,
                    int32_t max_life);
