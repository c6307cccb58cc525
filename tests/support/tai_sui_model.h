// A model for tai-sui (set 123) that its tests and its bench stand on.
#pragma once

#include <cstdint>
#include <vector>

#include "creatures/tai_sui.h"
#include "support/mdd_writer.h"

// Cells: 0 the body, 1..7 fragment pictures at sheet x 600, 620, 640, 660, 730,
// 774 and 800; 9..16 the fragments' and the shot's cells. Three sequences of
// seven keys, each with the body part and parts first..last at (10 i, 20).
inline MddFileDesc tai_sui_model(int first = TAI_SUI_FIRST_PART, int last = TAI_SUI_LAST_PART)
{
    MddFileDesc d;
    d.cells.push_back({0, 0, 170, 80, {}});
    for (int16_t x : {600, 620, 640, 660, 730, 774, 800})
        d.cells.push_back({x, 0, 14, 14, {}});
    d.cells.push_back({0, 100, 10, 10, {}});
    for (int i = 0; i < 8; i++)
        d.cells.push_back({int16_t(600 + 20 * i), 100, 14, 14, {}});
    MddKeySpec key{.duration = 4, .tween = 4, .parts = {}};
    key.parts.push_back({0, 0, 85, 40, 0});
    for (int id = first; id <= last; id++)
        key.parts.push_back({uint16_t(1 + (id - first) % 7), uint8_t(id), int16_t(10 * (id - first)), 20, 0});
    for (int s = 0; s < 3; s++)
        d.sequences.push_back({true, std::vector<MddKeySpec>(7, key)});
    return d;
}
