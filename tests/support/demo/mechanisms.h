// Field 4's mechanisms room, one screen: a weapon switch behind a pillar of wall
// tiles whose third blow sets off a placed blast over the pillar; the sinking
// platform over the ramp and the pressure plate past it; under the ledge the
// area trigger that turns the dial above the ledge by +60 degrees; a push door
// pushed from the west; a segmented wall that a flag timer builds and removes in
// turn; and past it the bolt trap low in the east wall, fired by an area trigger
// at its foot. Flags 240..248 are the room's.
#pragma once

#include <vector>

#include "support/map_writer.h"

enum : uint16_t {
    DEMO_MECH_BOLT_FLAG = 240,     // the trap's flag, set by the trigger at its foot
    DEMO_MECH_BLAST_FLAG = 241,    // the blast's condition: set by the switch, cleared by the blast
    DEMO_MECH_PLATE_ARMED = 242,   // the plate's first action holds while 0
    DEMO_MECH_PLATE_DOWN = 243,    // 1 while the plate is down
    DEMO_MECH_PLATFORM_ARMED = 244,
    DEMO_MECH_PLATFORM_DOWN = 245,
    DEMO_MECH_DIAL_COMMAND = 246,  // 1 turns the dial -60, 2 turns it +60
    DEMO_MECH_DIAL_PLACE = 247,    // 1 at 300 degrees, 2 at 60, 3 at 180, 0 elsewhere
    DEMO_MECH_WALL_FLAG = 248,     // the wall: 0 none, 1 build, 2 standing, 3 remove
};

// The room's placements, in the order the screen lists them.
std::vector<MapPlacementDesc> demo_mechanism_placements();
// The pillar's wall cells and tiles, the screen's name and the placements, into
// a room of one screen made like the other small fields.
void demo_mechanisms(MapRoomDesc& room);
