// Guardian 7's figures for fixtures and the demo tree: set 243 ("b07": the body,
// parts 0 (its root), 1..8, 11, 14, 17 and 22 in sequences 0..9 with the keys
// its states read; cells 2..4 the core's damage pictures, 58 the eye glow,
// 65..67 the hand shots, 71 the scatter shot, 72 the light column; the core,
// part 14, hangs within a jump of the floor and shows cell 10, a gold round,
// while blows reach it and cell 16, a dark plate, while they do not), 244
// ("b07_tail", sequences 0..5) and 267 ("b07_backhair", the same shape), all on
// the guardian picture "b07.png". Every key holds 8 frames and moves over 8.
#pragma once

#include <cstdint>
#include <vector>

#include "support/mdd_writer.h"

// The core's two cells on the picture: open (gold) and shut (dark).
enum : int16_t {
    DEMO_GUARDIAN7_CORE_OPEN_X = 390,
    DEMO_GUARDIAN7_CORE_SHUT_X = 770,
    DEMO_GUARDIAN7_CORE_Y = 100,
    DEMO_GUARDIAN7_CORE_W = 40,
    DEMO_GUARDIAN7_CORE_H = 60,
};
inline constexpr const char* DEMO_GUARDIAN7_PICTURE = "b07.png";

// The description of set 243, 244 or 267 (others: empty).
MddFileDesc demo_guardian7_set(uint16_t id);
// RGBA pixels of "b07.png" (DEMO_GUARDIAN_PICTURE_SIZE square).
std::vector<uint8_t> demo_guardian7_picture();
