// Guardian 7's figures for fixtures and the demo tree: set 243 ("b07": the body,
// parts 0 (its root), 1..8, 11, 14, 17 and 22 in sequences 0..9 with the keys
// its states read; cells 2..4 the core's damage pictures, 58 the eye glow,
// 65..67 the hand shots, 71 the scatter shot, 72 the light column), 244
// ("b07_tail", sequences 0..5) and 267 ("b07_backhair", the same shape), all on
// the guardian picture "b07.png". Every key holds 8 frames and moves over 8.
#pragma once

#include <cstdint>
#include <vector>

#include "support/mdd_writer.h"

// The description of set 243, 244 or 267 (others: empty).
MddFileDesc demo_guardian7_set(uint16_t id);
// RGBA pixels of "b07.png" (DEMO_GUARDIAN_PICTURE_SIZE square).
std::vector<uint8_t> demo_guardian7_picture();
