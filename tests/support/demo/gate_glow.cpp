/*
 * Writes one cell of an RGBA sheet in place, row by row, replacing whatever was there. Colour is
 * constant and only alpha varies, so the sheet must already reach the cell's right and bottom
 * edges.
 */
#include "support/demo/gate_glow.h"

#include <algorithm>
#include <cmath>

void demo_paint_gate_glow(std::vector<uint8_t>& rgba, int width)
{
    for (int y = 0; y < DEMO_GATE_GLOW_H; y++)
        for (int x = 0; x < DEMO_GATE_GLOW_W; x++) {
            // Brightest at the floor (the cell's bottom), fading upward.
            const float rise = float(y + 1) / float(DEMO_GATE_GLOW_H);
            const float u = (float(x) + 0.5f) / float(DEMO_GATE_GLOW_W) * 2.0f - 1.0f;
            float a;
            // The 17 lit columns run from alpha 142 in the top row to 255 at the bottom.
            if (x >= DEMO_GATE_GLOW_LIT_FIRST && x < DEMO_GATE_GLOW_LIT_END)
                a = 255.0f * (0.55f + 0.45f * rise);
            else
                a = 40.0f * std::max(0.0f, 1.0f - std::fabs(u)) * rise;  // a faint wash about the column
            uint8_t* p = &rgba[(size_t(DEMO_GATE_GLOW_Y + y) * size_t(width) + size_t(DEMO_GATE_GLOW_X + x)) * 4];
            p[0] = 250;
            p[1] = 240;
            p[2] = 215;
            p[3] = uint8_t(std::lround(std::min(255.0f, a)));
        }
}
