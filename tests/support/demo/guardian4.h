// Guardian 4's figures and shaft for fixtures and the demo tree: the five sets
// (250 "b04_body_r" with the ledge blocks' cells 53..63, 251 "b04_body_c", 252
// "b04_body_f", 253 "b04_tentacle", 254 "b04_hand") on the guardian picture
// "b04.png", the rooms of its guardian map (1 the shaft, 2 the walls, 3..7 the
// backdrop) and the gate's values.
#pragma once

#include <cstdint>
#include <vector>

#include "support/map_writer.h"
#include "support/mdd_writer.h"

// The description of sets 250..254 (others: empty). The rear model has parts
// 0..7 (0 the eye and the hand's base) in sequences 0 (rest), 1 (the reach), 2
// (the charge) and 3 (the fall); the centre model parts 0..11 (0..5 carry the
// solid tops, 6..9 the tentacles' joints); the front model parts 0..24 (1 a
// solid top); the tentacle parts 0..8; the hand parts 0..3.
MddFileDesc demo_guardian4_set(uint16_t id);
// RGBA pixels of "b04.png" (DEMO_GUARDIAN_PICTURE_SIZE square).
std::vector<uint8_t> demo_guardian4_picture();
// The gate's values p0..p19 (guardians/guardian4/guardian4.h names them): a
// tentacle falls to one blow of the blade.
std::vector<int32_t> demo_guardian4_values();

// What a player reads off "b04.png". A tentacle: its root and the segments
// that stand up from it while it is out (pulled in, they sink below the root).
// The eyeball on the stalk's end: a pale round of DEMO_GUARDIAN4_EYEBALL across,
// in the middle of its cell, which takes the blows; the lid over it: its wide
// open cell, the only one with gold (about the top of the hollow, where the
// stalk covers it while the eyeball is up it), shows while the eyeball takes
// them.
enum : int16_t {
    DEMO_GUARDIAN4_ROOT_X = 64,
    DEMO_GUARDIAN4_ROOT_Y = 560,
    DEMO_GUARDIAN4_ROOT = 24,
    DEMO_GUARDIAN4_SEGMENT_X = 96,
    DEMO_GUARDIAN4_SEGMENT_Y = 560,
    DEMO_GUARDIAN4_SEGMENT_W = 14,  // along the tentacle: each segment stands 10 px above the one before
    DEMO_GUARDIAN4_SEGMENT_H = 18,
    DEMO_GUARDIAN4_EYEBALL_X = 0,
    DEMO_GUARDIAN4_EYEBALL_Y = 620,
    DEMO_GUARDIAN4_EYEBALL_CELL = 76,
    DEMO_GUARDIAN4_EYEBALL = 50,
    DEMO_GUARDIAN4_LID_X = 0,  // cell 3 (shut); cell 3 + n lies n steps to its right
    DEMO_GUARDIAN4_LID_Y = 740,
    DEMO_GUARDIAN4_LID_STEP = 128,
    DEMO_GUARDIAN4_LID_OPEN_X = 5 * DEMO_GUARDIAN4_LID_STEP,
    DEMO_GUARDIAN4_LID_W = 124,
    DEMO_GUARDIAN4_LID_H = 60,
};
// The gold shelves' stones: DEMO_GUARDIAN4_STONES whole cells of
// DEMO_GUARDIAN4_STONE square in a row, DEMO_GUARDIAN4_STONE_STEP apart (then
// the three cells of a stone breaking).
enum : int16_t {
    DEMO_GUARDIAN4_STONE_Y = 100,
    DEMO_GUARDIAN4_STONE_STEP = 24,
    DEMO_GUARDIAN4_STONE = 20,
    DEMO_GUARDIAN4_STONES = 8,
};
inline constexpr const char* DEMO_GUARDIAN4_PICTURE = "b04.png";
// Where the body's rise from under the shaft leaves it (its models' origin,
// screen y), and the top of the floor its slabs then make from wall to wall.
inline constexpr float DEMO_GUARDIAN4_BODY_Y = 340.6f;
inline constexpr float DEMO_GUARDIAN4_FLOOR_TOP = 359.6f;
// Hall room 4's gate stands on a dais, high enough that the player it lets in
// stands over the shaft's low hazard and beside the body's rise: room pixels of
// the gate's top left, and where both exits lead back (x 360, y 232, on the
// dais).
enum : int {
    DEMO_GUARDIAN4_GATE_X = 400,
    DEMO_GUARDIAN4_GATE_Y = 240,
    DEMO_GUARDIAN4_RETURN_TILE = 1812,
};

// Room n (1..7) of the guardian map, shaped like the model room: one screen of
// tiles of the guardian picture's sheet.
MapRoomDesc demo_guardian4_room(const MapRoomDesc& model, int n);
