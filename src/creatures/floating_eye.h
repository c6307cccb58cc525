// The floating eye (object type 77, drawn from animation set 122,
// "anime/backbeard.mdd"). Its creator is not built yet; the rising puff it
// dissolves into, which another creature spawns too, is here. Game thread only.
#pragma once

struct Task;

enum : int {
    CREATURE77_SET = 122,
    CREATURE77_PUFF_CELL = 11,
    CREATURE77_PUFF_LAYER = 10,
    CREATURE77_PUFF_SHOWN = 21,  // updates before the puff starts to fade
    // The puff's slots.
    CREATURE77_PUFF_WORK_AGE = 0,
    CREATURE77_PUFF_WORK_BLEND = 1,
    CREATURE77_PUFF_WORK_ROTATION = 2,  // degrees
    CREATURE77_PUFF_WORK_SPIN = 3,      // degrees per update, -3..3
    CREATURE77_PUFF_FLOAT_SCALE = 0,
    CREATURE77_PUFF_FLOAT_GROWTH = 1,
    CREATURE77_PUFF_FLOAT_RISE = 2,
};

// A puff of smoke at the spawn point (no arguments; the caller spawns it with
// slot_spawn): at the front depth on layer 10, cell 11 of set 122 on the second
// area picture. Six draws of the random generator pick its blend, start
// rotation, spin, start scale, growth and rise. It grows (to scale 1), spins and
// rises; after 21 updates it loses 15 alpha per update and ends at alpha 0. No
// boxes.
void creature77_puff_create(Task* t);
bool creature77_puff_update(Task* t);
// The cell centred on the puff's position at every scale.
void creature77_puff_draw(Task* t);
