// The scenery's pictures and animation: the item-use word's letters on the
// effect sheet's row 440 (a..e are left to the breakable blocks' pictures that
// already lie there), the caption banner's panel and the rule under its name on
// "00item.png" (the scenery room's name picture on the picture sheet is
// support/demo/scenery.cpp's), and set 118, a three-stone arm that swings up
// (forward) and down (backward), cut from the wall tile of the area pictures.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "support/demo/title.h"
#include "support/mdd_writer.h"
#include "support/text_writer.h"

namespace {

void put(std::vector<uint8_t>& rgba, int width, int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
}

void fill(std::vector<uint8_t>& rgba, int width, int x0, int y0, int w, int h, uint8_t r, uint8_t g, uint8_t b,
          uint8_t a)
{
    for (int y = y0; y < y0 + h; y++)
        for (int x = x0; x < x0 + w; x++)
            put(rgba, width, x, y, r, g, b, a);
}

}  // namespace

void demo_paint_word_letters(std::vector<uint8_t>& rgba, int width)
{
    GlyphAtlas atlas;
    if (!text_make_ascii_atlas(atlas, 18))
        return;
    for (char c = 'f'; c <= 'z'; c++) {
        const int narrow = c == 'i' || c == 'j';
        const int x = c <= 'h' ? 40 * (c - 'a') : c == 'i' ? 320 : c == 'j' ? 340 : 360 + 40 * (c - 'k');
        const int w = narrow ? 20 : 40;
        fill(rgba, width, x, 440, w, 40, 0, 0, 0, 0);
        demo_paint_glyph(rgba, width, atlas, c, x + (narrow ? 1 : 8), 440, 2, 255, 230, 160);
    }
}

void demo_paint_caption_panel(std::vector<uint8_t>& rgba, int width)
{
    // The panel's first two columns are clear: below row 270 they are the save
    // statue's light's last two (560, 270, 40 x 50), clear there too.
    fill(rgba, width, 598, 220, 2, 50, 0, 0, 0, 0);
    fill(rgba, width, 600, 220, 340, 80, 30, 40, 70, 220);
    // The gold rules along the top and the foot. The room's line is drawn at
    // y 188, 21 high, and the panel ends at 210: the foot's rule lies in the
    // panel's last two rows, under the descenders (which end at 207), not
    // through them.
    fill(rgba, width, 600, 222, 338, 2, 200, 190, 140, 255);
    fill(rgba, width, 600, 298, 338, 2, 200, 190, 140, 255);
    // The strip drawn between the field's name and the room's line: a gold rule
    // with a diamond at its middle, clear around it. A filled plate there read
    // as an empty box where a name was missing.
    constexpr int X = 2, Y = 290, W = 192, H = 28, MID_X = X + W / 2, MID_Y = Y + 14;
    fill(rgba, width, X, Y, W, H, 0, 0, 0, 0);
    for (int x = X + 16; x < X + W - 16; x++) {
        const int from_end = std::min(x - (X + 16), X + W - 17 - x);
        const uint8_t a = uint8_t(std::min(255, 60 + 8 * from_end));
        put(rgba, width, x, MID_Y - 1, 230, 200, 120, a);
        put(rgba, width, x, MID_Y, 150, 110, 50, a);
    }
    for (int dy = -5; dy <= 5; dy++)
        for (int dx = -5; dx <= 5; dx++) {
            const int reach = std::abs(dx) + std::abs(dy);
            if (reach <= 5)
                put(rgba, width, MID_X + dx, MID_Y + dy, reach >= 4 ? 150 : 240, reach >= 4 ? 110 : 210,
                    reach >= 4 ? 50 : 130, 255);
        }
}

MddFileDesc demo_decoration_set()
{
    MddFileDesc f;
    f.cells = {{40, 20, 20, 20, {}}, {40, 20, 20, 20, {}}, {40, 20, 20, 20, {}}};
    auto arm = [](uint16_t angle, int16_t reach) {
        std::vector<MddPartSpec> parts;
        for (uint8_t i = 0; i < 3; i++) {
            const double a = angle * 3.14159265 / 180.0;
            parts.push_back({i, i, int16_t(std::lround(reach * i * std::cos(a))),
                             int16_t(std::lround(-reach * i * std::sin(a))), angle});
        }
        return parts;
    };
    f.sequences = {
        {true, {{20, 40, arm(0, 20)}, {10, 40, arm(45, 20)}, {20, 0, arm(90, 20)}}},
        {true, {{20, 40, arm(90, 20)}, {10, 40, arm(45, 20)}, {20, 0, arm(0, 20)}}},
    };
    return f;
}
