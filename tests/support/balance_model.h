// A small model for the balance scale (set 203) that its tests and its bench
// stand on: a base, a beam of 220 x 10 with a joint point at each end (parts 1
// and 2), a pan of 120 x 60 hung by its top centre on each end (parts 3 and 4),
// and seven weights of 40 x 40 (cells 3..9). Placed at (x, y), the pans hang at
// (x + 70, y + 50) and (x + 290, y + 50), their tops 10 px higher.
#pragma once

#include <cstdint>

#include "support/mdd_writer.h"

inline MddFileDesc balance_model()
{
    MddFileDesc d;
    d.cells = {{0, 0, 100, 140, {}}, {0, 140, 220, 10, {{0, 5}, {220, 5}}}, {0, 150, 120, 60, {{60, 0}}}};
    for (int k = 0; k < 7; k++)
        d.cells.push_back({int16_t(120 + 40 * k), 0, 40, 40, {}});
    MddKeySpec key{.duration = 1, .tween = 0, .parts = {}};
    key.parts = {{.cell = 0, .id = 0, .x = 180, .y = 100, .angle = 0},
                 {.cell = 1, .id = 1, .x = 180, .y = 20, .angle = 0},
                 {.cell = 1, .id = 2, .x = 180, .y = 20, .angle = 0},
                 {.cell = 2, .id = 3, .x = 0, .y = 0, .angle = 0, .jointed = true, .parent_id = 1, .parent_point = 0},
                 {.cell = 2, .id = 4, .x = 0, .y = 0, .angle = 0, .jointed = true, .parent_id = 2, .parent_point = 1}};
    d.sequences = {{true, {key}}};
    return d;
}
