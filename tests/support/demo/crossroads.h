// The crossroads: one room (field 15, room 0) entered by a doorway at either
// end of the meadow's gate room, with a doorway down into room 0 of each roster field
// (7, 8, 9, 13, 14, 19), into the emitter room (field 13's last) and into the
// guardian hall's room 10 (its probes), one back to the meadow and one home to
// the courtyard's start screen. Each room led into has a doorway back where the player lands, as has
// each room a roster passage leads into (support/demo/rosters.h). The
// rooms of a field open into their neighbours through their shared wall: an
// opening over the floor where both floors meet it at one height or a step
// apart, else a doorway on each side. So every room of a field and every gate
// of the hall is reached on foot; hall room 11 holds item 48 beside the final
// guardian's key items, with a row of life upgrades among them, and the final
// guardian's victory leads to the farewell door. The items some roster creatures
// ask for before they can be beaten for good float a jump above the
// crossroads' doorways, where every way into those rooms begins.
#pragma once

#include <cstdint>

#include "support/map_writer.h"

enum : int {
    DEMO_CROSSROADS_FIELD = 15,
    DEMO_CROSSROADS_WAYS = 8,       // the roster fields, the emitter room and the hall, in demo_crossroads_ways' order
    DEMO_CROSSROADS_DOOR_FIRST_X = 40,  // room pixels of the first doorway; the others follow every 60
    DEMO_CROSSROADS_DOOR_STEP = 60,
    DEMO_CROSSROADS_BACK_X = DEMO_CROSSROADS_DOOR_FIRST_X + DEMO_CROSSROADS_WAYS * DEMO_CROSSROADS_DOOR_STEP,
    DEMO_CROSSROADS_HOME_X = DEMO_CROSSROADS_BACK_X + DEMO_CROSSROADS_DOOR_STEP,
    DEMO_CROSSROADS_FLOOR_Y = 440,  // the top of the floor in the crossroads and the meadow's gate room
    // The doorways in the meadow's gate room: east of its blocks, where the
    // courtyard's west doorway lets the player in, and at its west wall, where
    // the player walks in from the ruins' entry.
    DEMO_MEADOW_DOOR_X = 580,
    DEMO_MEADOW_WEST_DOOR_X = 40,
    // Where the way home lands: over the floor of the courtyard's start screen,
    // at the x where a new game starts.
    DEMO_COURTYARD_HOME_X = 280,
    DEMO_COURTYARD_FLOOR_Y = 440,
    DEMO_CROSSROADS_LANDING_X = 60,  // where the player lands in a room led into, and its way back
    DEMO_PASSAGE_DOOR_X = 300,       // a roster passage's doorway
    DEMO_CROSSROADS_ITEM48_FLAG = 3140,
    // The life upgrades (item 69) in hall room 11: a row along the floor every
    // DEMO_CROSSROADS_LIFE_UP_STEP pixels from the first, left of item 48, in the
    // places the key items leave free; each taken for good by its own flag.
    DEMO_CROSSROADS_LIFE_UPS = 10,
    DEMO_CROSSROADS_LIFE_UP_FIRST_FLAG = DEMO_CROSSROADS_ITEM48_FLAG + 1,
    DEMO_CROSSROADS_LIFE_UP_FIRST_X = 40,
    DEMO_CROSSROADS_LIFE_UP_STEP = 40,
    DEMO_FAREWELL_TILE = 1220,      // x 240, y 392 of the meadow's gate room: before the farewell door
    // The crossroads' pickups of the roster creatures' items (demo_crossroads_keys),
    // each taken for good by its own flag from this one on.
    DEMO_CROSSROADS_KEY_FIRST_FLAG = DEMO_CROSSROADS_LIFE_UP_FIRST_FLAG + DEMO_CROSSROADS_LIFE_UPS,
    DEMO_CROSSROADS_KEY_Y = 340,    // room pixels of their tops: a jump above the floor
    DEMO_CROSSROADS_KEYS = 3,
};

// An item a roster creature needs before a player can beat it, and the room x
// of its pickup in the crossroads.
struct DemoCrossroadsKey {
    int16_t item;
    int x;
};
extern const DemoCrossroadsKey demo_crossroads_keys[DEMO_CROSSROADS_KEYS];

// The rooms the crossroads leads into, doorway by doorway from the left.
struct DemoCrossroadsWay {
    uint8_t field, room;
};
extern const DemoCrossroadsWay demo_crossroads_ways[DEMO_CROSSROADS_WAYS];

// Writes the crossroads and its doorways into the world, after the rosters' and
// guardians' writers ran.
void demo_crossroads(MapWorldDesc& world);
