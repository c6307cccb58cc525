// The placed blast (object type 180): the damaging blast of the effects, set
// off when it is spawned and again each time its conditions turn true; it
// applies its placement's actions after each explosion. Game thread only.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    PLACED_BLAST_EXPLODING = 0,
    PLACED_BLAST_SPENT = 1,
    PLACED_BLAST_REARMED = 2,
    PLACED_BLAST_P_SCALE = 0,
    PLACED_BLAST_P_HOLD = 2,
    PLACED_BLAST_P_LAYER = 3,
    PLACED_BLAST_P_PERCENT = 4,
    PLACED_BLAST_P_DAMAGE = 5,
    PLACED_BLAST_P_SOUND = 6,
};

// The draw depth of a depth class as the map's blasts and platforms give it.
int32_t gim_placed_depth(int32_t cls);

void gim_blast_create(Task* task);
bool gim_blast_update(Task* task);
