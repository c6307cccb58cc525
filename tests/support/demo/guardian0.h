// Guardian 0's figures for fixtures and the demo tree: the six animation sets
// (207 "b00_b" and its bones 208, the left side 209 and its bones 210, the right
// side 211 and its bones 212) and the guardian picture "b00.png" their cells lie
// on. The body has parts 0..18 about x 420 and sequences 0..5 of three keys that
// each last a second (as long as a leg between stations at tempo 1); the sides
// have parts 0..17 (armour 0..15 in a block, the weak point 16, a yellow eye at
// the height of a jump, and the guard 17, a grey plate above it toward the wall)
// and sequences 0..4 of four short keys; part 16's angle grows by 10 degrees a
// sequence, so each attack aims its orbs its own way. Cells 8..10 of every set
// are the orb's three pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/demo/claims.h"
#include "support/mdd_writer.h"

enum : int {
    DEMO_GUARDIAN0_PICTURE_W = 832,
    DEMO_GUARDIAN0_PICTURE_H = 64,
    // The weak point's cell on the picture: the yellow eye a player strikes.
    DEMO_GUARDIAN0_WEAK_CELL_X = 7 * 64,
    DEMO_GUARDIAN0_CELL = 60,
};
inline constexpr const char* DEMO_GUARDIAN0_PICTURE = "b00.png";

// The description of set id 207..212 (others: empty).
MddFileDesc demo_guardian0_set(uint16_t id);
// RGBA pixels of "b00.png".
std::vector<uint8_t> demo_guardian0_picture();
// Claims the six sets under anime/ and writes the picture into the graphics folder.
bool demo_write_guardian0(const std::string& data, const std::string& graphics, DemoClaims& claims);
