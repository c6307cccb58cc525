// Painting texel by texel on a shared sheet's RGBA rows, and glyphs drawn with
// a dark rim so that they read over whatever they are drawn on.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

struct SheetPaint {
    std::vector<uint8_t>& px;
    int width;
    void put(int x, int y, int r, int g, int b, int a = 255) const
    {
        uint8_t* p = &px[(size_t(y) * size_t(width) + size_t(x)) * 4];
        p[0] = uint8_t(std::clamp(r, 0, 255));
        p[1] = uint8_t(std::clamp(g, 0, 255));
        p[2] = uint8_t(std::clamp(b, 0, 255));
        p[3] = uint8_t(std::clamp(a, 0, 255));
    }
    void clear(int x0, int y0, int w, int h) const
    {
        for (int y = y0; y < y0 + h; y++)
            for (int x = x0; x < x0 + w; x++)
                put(x, y, 0, 0, 0, 0);
    }
};

// A glyph over the cell (x0, y0, w, h): the texels lit(arg, x, y) names in a
// grey of level `ink`, the texels beside them dark, the rest clear.
inline void paint_glyph(const SheetPaint& p, int x0, int y0, int w, int h, bool (*lit)(int, int, int), int arg, int ink)
{
    p.clear(x0, y0, w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            if (lit(arg, x, y)) {
                p.put(x0 + x, y0 + y, ink, ink, ink);
                continue;
            }
            bool rim = false;
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++)
                    rim = rim || lit(arg, x + dx, y + dy);
            if (rim)
                p.put(x0 + x, y0 + y, 20, 20, 30);
        }
}
