// Guardian 3's channel for fixtures and the demo tree: rooms 0..7 of its map.
// Rooms 0 and 1 are the channel's entrance on the area sheet (rooms of one
// screen); rooms 2..7 are the corridor's pieces on the guardian picture: the
// roof (2), the water (3), the right (4) and left (5) walls and the two pieces
// of the channel's end (6, 7), with tiles of all three blend kinds.
#pragma once

#include <array>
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

// The gate's p0..p10: level, the body's life, its touch's damage, the orb's
// speed level and damage, the spit's damage, spits a volley, frames under water
// between attacks, the life below which the second phase begins, that phase's
// tempo (percent), the ride's flag. Eight life: four blows of the blade, the last
// in the second phase.
enum : int { DEMO_GUARDIAN3_PARAMS = 11 };
inline constexpr int16_t demo_guardian3_params[DEMO_GUARDIAN3_PARAMS] = {1, 8, 4, 0, 4, 4, 3, 30, 4, 80, 2841};

// The picture of set 275's cells: the body's weak point, open (a bright green
// eye) while it can be struck, 44 pixels square at (416, 328); and the raft's
// planks, the only cells 28 high on the row at y 200.
inline constexpr const char* DEMO_GUARDIAN3_PICTURE = "b03.png";
enum : int {
    DEMO_GUARDIAN3_WEAK_CELL_X = 416,
    DEMO_GUARDIAN3_WEAK_CELL_Y = 328,
    DEMO_GUARDIAN3_WEAK_CELL = 44,
    DEMO_GUARDIAN3_RAFT_CELL_Y = 200,
    DEMO_GUARDIAN3_RAFT_CELL_H = 28,
};

// A cell of the picture, in texels.
struct DemoGuardian3Cell {
    int16_t x, y, w, h;
};
// The raft's cells 47..53 and the columns of each that its planks fill (left
// inclusive, right exclusive; mirrored, the cell shows them flipped). Riding,
// the raft follows the player, who keeps to the screen's x 0..599, 20 pixels
// left of the raft's place; each riding cell (51..53), drawn where the engine
// puts it, mirrored or not, shows its planks from 22 pixels left of the raft's
// place to 22 right of it, so that the raft shows whole at either edge.
struct DemoGuardian3RaftCell {
    DemoGuardian3Cell rect;
    int16_t ink_left, ink_right;
};
extern const std::array<DemoGuardian3RaftCell, 7> demo_guardian3_raft_cells;
// The body's purple cells, which hurt to touch: the tail, trunk, head and fin,
// and the weak point shut.
extern const std::array<DemoGuardian3Cell, 5> demo_guardian3_body_cells;

// The cells the ride's splashes draw (a drop, a column) and the four the
// orb's particles turn through: all added onto the screen, often over the
// player on the raft.
extern const std::array<DemoGuardian3Cell, 2> demo_guardian3_splash_cells;
extern const std::array<DemoGuardian3Cell, 4> demo_guardian3_orb_cells;

// The rooms, each with the model room's screens and cells.
std::vector<MapRoomDesc> demo_guardian3_rooms(const MapRoomDesc& model);
// Set 275 on the guardian picture: the cells the ride's effects draw (41 the
// spit, 43..46 and 54 the water's, 47..53 the raft's planks, 55..58 the orb's
// particles), the body's own cells 59..65, and its eleven sequences of the
// body's parts (part 22 the weak point).
MddFileDesc demo_guardian3_set();
// RGBA pixels of "b03.png" (DEMO_GUARDIAN_PICTURE_SIZE square).
std::vector<uint8_t> demo_guardian3_picture();
