// The courtyard's ways in and out (field 1, room 2): on the first screen an
// entrance down into the gate chamber (field 1, room 3), where the gate into
// guardian 0's room stands alone, and on the lower screens a talk point, a save
// statue, a save point, an entrance down into the broken stair, a pair of key
// warp zones, a passage zone to the ruins' entry and the gate of guardian room
// 10 (a room without a guardian).
#pragma once

#include "support/map_writer.h"

// Flags the courtyard's gates keep: their seen marks and what entering sets.
enum : uint16_t {
    DEMO_GATE0_SEEN_FLAG = 132,
    DEMO_GATE0_ENTERED_FLAG = 133,
    DEMO_GATE10_SEEN_FLAG = 134,
    DEMO_GATE10_ENTERED_FLAG = 135,
    DEMO_TALKED_FLAG = 136,
    DEMO_COURTYARD_ARMED_FLAG = 102,  // set at the start screen's left edge: the switch and the gates stand
};

// Room coordinates of the objects, for the tests and field-shot.
enum : int {
    // A guardian's room shows over its gate's room, whose objects live on
    // through the fight: guardian 0's gate has a room of its own, the gate
    // chamber (field 1), entered by the doorway at the first screen's right end
    // and left through the hole in its floor, which drops beside that doorway;
    // the guardian's room leads back into the chamber, beside the gate.
    DEMO_GATE0_ROOM = 3,
    DEMO_GATE0_DOOR_X = 600,  // the first screen's doorway down into the chamber
    DEMO_GATE0_LANDING_X = 360,  // where the doorway lets the player into the chamber
    DEMO_GATE0_X = 440,  // the gate in the chamber
    DEMO_GATE0_Y = 400,
    // Where guardian 0's room leads back, beside the gate: x 380 of the chamber,
    // on its floor (tile row 20, y 392), as its exit table gives it.
    DEMO_GATE0_RETURN_X = 380,
    DEMO_GATE0_RETURN_TILE = DEMO_GATE0_RETURN_X / 20 * 100 + 20,
    DEMO_GATE0_HOLE_X = 560,  // the chamber floor's hole, 60 wide
    // The first screen's strike switch, on the floor (its probe appears where
    // it stands). A player strikes it from either side, standing up to 80
    // pixels away from it, and the hanuman's sparks or the flyer knock a player
    // some 56 pixels away from the blow: from here that stays short of the
    // screen's right edge (a player at x 600 leaves for the start screen, and
    // leaves the probe behind with the screen) ...
    DEMO_STRIKE_SWITCH_X = 440,
    DEMO_STRIKE_SWITCH_Y = 400,
    // ... and of the hole down into the crypt, walked into from the switch's
    // side; the crypt's floor lies under it. A player that strikes from the
    // west stands at x 358 or more, and knocked back west stands at x 302 or
    // more, its right foot (x + 29) 11 pixels over the floor east of the hole.
    // (Further west the kerb on the hole's west side would crowd the dog.)
    DEMO_COURTYARD_HOLE_X = 280,
    DEMO_COURTYARD_HOLE_W = 40,
    DEMO_TALK_X = 240,  // screen 2
    DEMO_STATUE_X = 320,
    DEMO_SAVE_X = 400,
    DEMO_ENTRANCE_X = 480,
    DEMO_LOWER_FLOOR_Y = 880,  // the top of a 40-high object standing on the lower floor
    DEMO_WARP_A_X = 720,       // screen 3
    DEMO_WARP_B_X = 980,  // clear of the screen's ramp
    DEMO_PASSAGE_X = 1080,
    DEMO_GATE10_X = 1200,
};

// Adds them to the courtyard room (2 x 2 screens).
void demo_courtyard_ways(MapRoomDesc& court);
// The gate chamber (one screen) with guardian 0's gate.
MapRoomDesc demo_gate_chamber();
