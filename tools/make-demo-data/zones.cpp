// The pictures of the breakable blocks, the chest and the timers' digits on the
// effect sheet ("01effect.png"), and the chest's item picture on "02comenemy.png",
// at the texels the objects cut them from.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "paint.h"

namespace {

using Paint = SheetPaint;

// A stone of the block's hue over the cell (x0, y0, w, h): a grain that differs
// from texel to texel, a light top-left edge and a dark bottom-right edge.
void paint_stone(Paint& p, int x0, int y0, int w, int h, int r, int g, int b)
{
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const bool light = x == 0 || y == 0, dark = x == w - 1 || y == h - 1;
            const int grain = (x * 7 + y * 13) % 5 * 6 - 12;
            const int k = light ? 60 : dark ? -70 : grain;
            p.put(x0 + x, y0 + y, r + k, g + k, b + k);
        }
}

// A breakable block's column: the intact block with its cracks at (0, 0) and its
// six fragments in the cells the block and its piece cut out of (40..100, 0..40).
void paint_block_column(Paint& p, int x0, int y0, int r, int g, int b)
{
    paint_stone(p, x0, y0, 40, 40, r, g, b);
    for (int i = 0; i < 18; i++) {
        p.put(x0 + 20 + i / 2, y0 + 4 + i, r - 90, g - 90, b - 90);    // a crack down from the top
        p.put(x0 + 8 + i, y0 + 24 + i / 3, r - 90, g - 90, b - 90);    // and one across
    }
    const int cells[6][4] = {{40, 0, 20, 24}, {60, 0, 20, 24}, {40, 24, 24, 16},
                             {64, 24, 16, 16}, {80, 0, 20, 24}, {80, 24, 20, 16}};
    for (const auto& c : cells)
        paint_stone(p, x0 + c[0], y0 + c[1], c[2], c[3], r, g, b);
}

// Seven segments in a 16 x 20 cell: top, upper right, lower right, bottom, lower
// left, upper left, middle.
constexpr uint8_t digit_segments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

bool on_segment(uint8_t segments, int x, int y)
{
    const bool across = x >= 4 && x <= 11, left = x >= 2 && x <= 3, right = x >= 12 && x <= 13;
    const bool upper = y >= 3 && y <= 9, lower = y >= 10 && y <= 16;
    return ((segments & 0x01) && across && y >= 2 && y <= 3) || ((segments & 0x02) && right && upper) ||
           ((segments & 0x04) && right && lower) || ((segments & 0x08) && across && y >= 16 && y <= 17) ||
           ((segments & 0x10) && left && lower) || ((segments & 0x20) && left && upper) ||
           ((segments & 0x40) && across && y >= 9 && y <= 10);
}

// Light grey glyphs, so the timer's red tint shows on them.
constexpr int GLYPH_GREY = 150;

void paint_digits(Paint& p)
{
    for (int d = 0; d < 10; d++)
        paint_glyph(p, 48 + 16 * d, 220, 16, 20, [](int digit, int x, int y) {
            return on_segment(digit_segments[digit], x, y);
        }, d, GLYPH_GREY);
    paint_glyph(p, 40, 220, 8, 20, [](int, int x, int y) {
        return x >= 3 && x <= 4 && ((y >= 6 && y <= 7) || (y >= 12 && y <= 13));
    }, 0, GLYPH_GREY);
}

// A wooden chest w x 20 with an iron band and a golden lock.
void paint_chest(Paint& p, int x0, int y0, int w)
{
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < w; x++) {
            const bool edge = x == 0 || y == 0 || x == w - 1 || y == 19;
            const bool band = y == 7 || y == 8;
            const bool lock = std::abs(x - w / 2) <= 2 && y >= 6 && y <= 11;
            if (edge)
                p.put(x0 + x, y0 + y, 60, 35, 15);
            else if (lock)
                p.put(x0 + x, y0 + y, 250, 210, 80);
            else if (band)
                p.put(x0 + x, y0 + y, 110, 110, 120);
            else
                p.put(x0 + x, y0 + y, 150 + (x * 5 + y) % 4 * 8, 90, 40);
        }
}

}  // namespace

// On the effect sheet: the breakable block pictures 0 and 1 (grey and brown stone)
// at (0, 444) and (100, 444); the timer digits at (48 + 16 d, 220) and the colon
// at (40, 220).
void demo_paint_zone_pictures(std::vector<uint8_t>& rgba, int width)
{
    Paint p{rgba, width};
    paint_block_column(p, 0, 444, 150, 150, 160);
    paint_block_column(p, 100, 444, 170, 120, 80);
    paint_digits(p);
}

// On "02comenemy.png", where a chest placed with a picture source past the
// field's own sheets draws from: a narrow chest at (240, 220) and a wide one
// at (260, 220).
void demo_paint_chest_cells(std::vector<uint8_t>& rgba, int width)
{
    Paint p{rgba, width};
    paint_chest(p, 240, 220, 20);
    paint_chest(p, 260, 220, 40);
}

// The chest's item picture on "00item.png", among the item icons, where the
// chest's sinking item draws from: a red gem 12 x 16 at (320, 62).
void demo_paint_chest_item(std::vector<uint8_t>& rgba, int width)
{
    Paint p{rgba, width};
    p.clear(320, 62, 12, 16);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 12; x++) {
            const float u = (float(x) + 0.5f) / 6.0f - 1.0f, v = (float(y) + 0.5f) / 8.0f - 1.0f;
            const float d = std::fabs(u) + std::fabs(v);  // a diamond
            if (d > 1.0f)
                continue;
            const int shine = u < 0.0f && v < 0.0f ? 80 : 0;
            p.put(320 + x, 62 + y, 200 + shine, 30 + shine, 50 + shine);
        }
}
