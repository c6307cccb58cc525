/*
 * Builds two set descriptions in memory, cells first and then the sequences of keys that place
 * parts, and returns each by value.
 */
#include "support/jyoka_sets.h"

#include <cstdint>

MddFileDesc jyoka_head_fixture()
{
    MddFileDesc d;
    d.cells = {{0, 300, 120, 100, {}}, {120, 300, 40, 40, {}}, {160, 300, 80, 30, {}}};
    for (int s = 0; s < 4; s++) {
        MddSequenceSpec seq{true, {}};
        for (int k = 0; k < 5; k++)
            seq.keys.push_back({2, 2, {{0, 0, 160, 100, 0}, {1, 12, 160, 150, 0}, {2, 1, 160, 170, 0}}});
        d.sequences.push_back(seq);
    }
    return d;
}

MddFileDesc jyoka_body_fixture()
{
    MddFileDesc d;
    for (int i = 0; i < 37; i++)
        d.cells.push_back({int16_t(40 * (i % 10)), int16_t(400 + 60 * (i / 10)), 40, 40, {}});
    // Replaces the grid's cells 23 to 36 with larger ones: cell 23 goes from 40 by 40 at (120,
    // 520) to 64 by 60 at (0, 600).
    for (int i = 23; i < 37; i++)
        d.cells[size_t(i)] = {int16_t(64 * (i - 23)), 600, 64, 60, {}};
    MddKeySpec key{1, 0, {}};
    for (int k = 0; k < 10; k++)
        key.parts.push_back({0, uint8_t(k), 250, int16_t(24 + 20 * k), 0});
    d.sequences.push_back({true, {key}});
    return d;
}
