// Guardian 3's channel for fixtures and the demo tree: rooms 0..7 of its map.
// Rooms 0 and 1 are the channel's entrance on the area sheet (rooms of one
// screen); rooms 2..7 are the corridor's pieces on the guardian picture: the
// roof (2), the water (3), the right (4) and left (5) walls and the two pieces
// of the channel's end (6, 7), with tiles of all three blend kinds.
#pragma once

#include <cstdint>
#include <vector>

#include "support/map_writer.h"
#include "support/mdd_writer.h"

enum : int { DEMO_GUARDIAN3_ROOMS = 8 };

// Hall room 3's gate stands on a raised floor level with the raft's top, over
// the raft's place, so that the raft that slides in under the player carries
// it: room pixels of the gate's top left, and where both exits lead back (x 300,
// y 332, on the raised floor).
enum : int {
    DEMO_GUARDIAN3_GATE_X = 340,
    DEMO_GUARDIAN3_GATE_Y = 340,
    DEMO_GUARDIAN3_RETURN_TILE = 1517,
};

// The picture of set 275's cells: the body's weak point, open (a bright green
// eye) while it can be struck, 60 pixels square at (384, 264); and the raft's
// planks, the only cells 28 high on the row at y 200.
inline constexpr const char* DEMO_GUARDIAN3_PICTURE = "b03.png";
enum : int {
    DEMO_GUARDIAN3_WEAK_CELL_X = 384,
    DEMO_GUARDIAN3_WEAK_CELL_Y = 264,
    DEMO_GUARDIAN3_WEAK_CELL = 60,
    DEMO_GUARDIAN3_RAFT_CELL_Y = 200,
    DEMO_GUARDIAN3_RAFT_CELL_H = 28,
};

// The rooms, each with the model room's screens and cells.
std::vector<MapRoomDesc> demo_guardian3_rooms(const MapRoomDesc& model);
// Set 275 on the guardian picture: the cells the ride's effects draw (41 the
// spit, 43..46 and 54 the water's, 47..53 the raft's planks, 55..58 the orb's
// particles), the body's own cells 59..65, and its eleven sequences of the
// body's parts (part 22 the weak point).
MddFileDesc demo_guardian3_set();
