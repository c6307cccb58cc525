// The scenery's pictures and animation: the item-use word's letters on the
// effect sheet's row 440 (a..e are left to the breakable blocks' pictures that
// already lie there), the caption banner's panel on "00item.png" and a name
// picture on the picture sheet, and set 118, a three-stone arm that swings up
// (forward) and down (backward), cut from the wall tile of the area pictures.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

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

// Glyph c of the atlas at `scale` times its size, its ink in the colour, from (x, y).
void glyph(std::vector<uint8_t>& rgba, int width, const GlyphAtlas& atlas, char c, int x, int y, int scale,
           uint8_t r, uint8_t g, uint8_t b)
{
    const int cx = (c % 48) * 21, cy = (c / 48) * 21;
    const GlyphBox box = size_t(uint8_t(c)) < atlas.boxes.size() ? atlas.boxes[size_t(uint8_t(c))] : GlyphBox{};
    for (int gy = 0; gy < 21; gy++)
        for (int gx = box.left; gx < box.left + box.width && gx < 21; gx++) {
            const uint8_t ink = atlas.rgba[(size_t(cy + gy) * size_t(atlas.width) + size_t(cx + gx)) * 4 + 3];
            if (ink == 0)
                continue;
            for (int sy = 0; sy < scale; sy++)
                for (int sx = 0; sx < scale; sx++)
                    put(rgba, width, x + (gx - box.left) * scale + sx, y + gy * scale + sy, r, g, b, ink);
        }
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
        glyph(rgba, width, atlas, c, x + (narrow ? 1 : 8), 440, 2, 255, 230, 160);
    }
}

void demo_paint_caption_panel(std::vector<uint8_t>& rgba, int width)
{
    fill(rgba, width, 598, 220, 342, 80, 30, 40, 70, 220);
    fill(rgba, width, 600, 222, 338, 2, 200, 190, 140, 255);
    fill(rgba, width, 600, 296, 338, 2, 200, 190, 140, 255);
    fill(rgba, width, 2, 290, 192, 28, 230, 225, 200, 235);
}

// Picture 6's name on the picture sheet: 160 x 40 at (0, 40).
void demo_paint_caption_picture(std::vector<uint8_t>& rgba, int width, const GlyphAtlas& atlas)
{
    fill(rgba, width, 0, 40, 160, 40, 0, 0, 0, 0);
    const char* name = "SCENERY";
    for (int i = 0; name[i]; i++)
        glyph(rgba, width, atlas, name[i], 12 + 20 * i, 40, 2, 250, 220, 120);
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
