// Guardian 1's figures for fixtures and the demo tree: the six animation sets
// (213 "b01_body", 214 "b01_armR", 215 "b01_armL", 216 "b01_legR", 217
// "b01_legL", 218 "b01_weapon") on the picture "b01.png".
//
// Every set has sequences 0..10: 0 the emergence (3 keys, the figure risen from
// below the floor at key 1), 1 and 2 the rightward walks (5 keys; the left leg
// steps in 1, the right in 2), 3 and 4 the leftward walks (4 keys), 5 the weapon
// attack (3 keys), 6 and 7 the short and long slams (17 keys; at keys 4..6 the
// left arm lies along the floor, its parts 2, 3, 5, 6, 7 in a row), 8 and 10 the
// cannon, 9 the dying pose (3 keys).
// The body has parts 0..24 (draw order 0, 2, 3, 4, 1, then 5..24, which are
// specks; the plate, part 4, at position 3), standing on screen row 400 below
// its origin. The left arm has 5 parts while it walks (part 4, the glow anchor,
// at position 2) and 8 in a slam (part 4 last). The legs have parts 0..3
// (left) and 0..4 (right).
#pragma once

#include <cstdint>
#include <vector>

#include "support/mdd_writer.h"

// What a player reads off "b01.png": the core, a red band whose left half is
// its weak point; the plate, a paler stone over the core's right half until it
// falls; and the glow that covers the bare core once it can be struck whole
// (two pictures, drawn in turn).
enum : int {
    DEMO_GUARDIAN1_CORE_X = 320, DEMO_GUARDIAN1_CORE_W = 70, DEMO_GUARDIAN1_CORE_H = 40,
    DEMO_GUARDIAN1_PLATE_X = 400, DEMO_GUARDIAN1_PLATE_W = 44, DEMO_GUARDIAN1_PLATE_H = 56,
    DEMO_GUARDIAN1_GLOW_X = 634, DEMO_GUARDIAN1_GLOW_Y = 94, DEMO_GUARDIAN1_GLOW_W = 52, DEMO_GUARDIAN1_GLOW_H = 54,
    DEMO_GUARDIAN1_GLOW2_X = 686, DEMO_GUARDIAN1_GLOW2_W = 46, DEMO_GUARDIAN1_GLOW2_H = 50,
};
inline constexpr const char* DEMO_GUARDIAN1_PICTURE = "b01.png";

struct DemoGuardian;

// The description of set id 213..218 (others: empty).
MddFileDesc demo_guardian1_set(uint16_t id);
// RGBA pixels of "b01.png", DEMO_GUARDIAN_PICTURE_SIZE square.
std::vector<uint8_t> demo_guardian1_picture();
