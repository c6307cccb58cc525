// Guardian 4's figures and shaft for fixtures and the demo tree: the five sets
// (250 "b04_body_r" with the ledge blocks' cells 53..63, 251 "b04_body_c", 252
// "b04_body_f", 253 "b04_tentacle", 254 "b04_hand") and the rooms of its
// guardian map (1 the shaft, 2 the walls, 3..7 the backdrop).
#pragma once

#include <cstdint>

#include "support/map_writer.h"
#include "support/mdd_writer.h"

// The description of sets 250..254 (others: empty). The rear model has parts
// 0..7 (0 the eye and the hand's base) in sequences 0 (rest), 1 (the reach), 2
// (the charge) and 3 (the fall); the centre model parts 0..11 (0..5 carry the
// solid tops, 6..9 the tentacles' joints); the front model parts 0..24 (1 a
// solid top); the tentacle parts 0..8; the hand parts 0..3.
MddFileDesc demo_guardian4_set(uint16_t id);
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
