// The main weapon's attack objects, which place the swing's hit rectangles.
#pragma once

struct Task;

// Creation callbacks (ints: fast-swing count, attack kind 1..8, attack id).
void player_attack_create(Task* task);
void player_attack2_create(Task* task);
