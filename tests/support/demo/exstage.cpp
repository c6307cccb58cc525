#include "support/demo/exstage.h"

#include <algorithm>
#include <string>

#include "support/demo/pack.h"
#include "support/text_writer.h"

namespace {

constexpr int CELL = 21, CELLS_PER_ROW = 48;  // the demo atlas's glyph cells

void put(std::vector<uint8_t>& px, int width, int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    uint8_t* p = &px[(size_t(y) * width + x) * 4];
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
}

uint8_t glyph_alpha(const GlyphAtlas& atlas, char c, int x, int y)
{
    const int cx = (c % CELLS_PER_ROW) * CELL + x, cy = (c / CELLS_PER_ROW) * CELL + y;
    if (x < 0 || y < 0 || x >= CELL || y >= CELL || cx >= atlas.width || cy >= atlas.height)
        return 0;
    return atlas.rgba[(size_t(cy) * atlas.width + cx) * 4 + 3];
}

// Text in white at (x, y), each glyph `scale_x` by `scale_y` times its size,
// clipped to w x h.
void paint_text(std::vector<uint8_t>& px, int sheet_w, const GlyphAtlas& atlas, const std::string& text, int x, int y,
                int w, int h, int scale_x, int scale_y)
{
    int pen = 0;
    for (char c : text) {
        const int advance = c >= 0 && size_t(c) < atlas.boxes.size() ? atlas.boxes[size_t(c)].width : 0;
        for (int dy = 0; dy < h; dy++)
            for (int dx = 0; dx < advance * scale_x && pen + dx < w; dx++) {
                const uint8_t a = glyph_alpha(atlas, c, dx / scale_x, dy / scale_y);
                if (a)
                    put(px, sheet_w, x + pen + dx, y + dy, 255, 255, 255, a);
            }
        pen += advance * scale_x;
    }
}

void fill(std::vector<uint8_t>& px, int width, int x0, int y0, int x1, int y1, uint8_t r, uint8_t g, uint8_t b,
          uint8_t a)
{
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++)
            put(px, width, x, y, r, g, b, a);
}

}  // namespace

bool demo_exstage_menu_paint(std::vector<uint8_t>& rgba, int w)
{
    GlyphAtlas small;
    if (!text_make_ascii_atlas(small, 11))
        return false;
    // The panels' frame (460, 20, 60 x 60) and their inside tile (408, 130, 40 x
    // 40) are the menu pages' window frame and slot tile.
    // The header bars, (116, 128) 204 x 16: fading to the right.
    for (int x = 0; x < 204; x++)
        fill(rgba, w, 116 + x, 128, 117 + x, 144, 150, 110, 50, uint8_t(230 - x));
    // The life gauge's frame, (448, 618) 180 x 12, and the gauge, (450, 630) 192 x 8.
    fill(rgba, w, 448, 618, 628, 630, 220, 180, 90, 255);
    fill(rgba, w, 450, 620, 626, 628, 20, 16, 26, 255);
    fill(rgba, w, 450, 630, 642, 638, 220, 50, 60, 255);
    // Small digits 0..9, (466 + 10d, 0) 10 x 16.
    fill(rgba, w, 466, 0, 566, 16, 0, 0, 0, 0);
    for (int d = 0; d < 10; d++)
        paint_text(rgba, w, small, std::string(1, char('0' + d)), 467 + 10 * d, 2, 9, 14, 1, 1);
    // The scroll bar: its track and ends at x 22, the thumb's top, middle and bottom at x 20.
    fill(rgba, w, 22, 130, 34, 180, 30, 26, 40, 255);
    fill(rgba, w, 24, 132, 32, 140, 120, 100, 60, 255);
    fill(rgba, w, 24, 170, 32, 178, 120, 100, 60, 255);
    fill(rgba, w, 20, 182, 32, 212, 220, 180, 90, 255);
    fill(rgba, w, 22, 184, 30, 210, 250, 220, 140, 255);
    // The cursor bar, (600, 100) 22 x 22, is the memo list's cursor row.
    return true;
}

void demo_exstage_sheet_paint(std::vector<uint8_t>& rgba, int sheet_width, const GlyphAtlas& atlas, bool japanese)
{
    // The screens' title, (0, 224) 245 x 18.
    paint_text(rgba, sheet_width, atlas, japanese ? "Ekusutora Suteeji" : "Extra Stages", 4, 224, 241, 18, 1, 1);
    // The heading strip, (246, 224) 260 x 24: a band with a bright rule along its
    // foot, which the result screen lays across the screen's width from three
    // cuts; the slot screen's dividers are the same cut, with the play time's
    // dashes of an empty slot at the band's middle, where a rule would hide them.
    for (int y = 0; y < 24; y++)
        for (int x = 0; x < 260; x++) {
            const bool rule = y == 21 || y == 22;
            put(rgba, sheet_width, 246 + x, 224 + y, 255, rule ? 255 : 220, rule ? 255 : 160,
                uint8_t(rule ? 255 : 60 + (x * 7 + y * 3) % 40));
        }
    // Time digits 0..9, (486 + 23d, 188) 23 x 36, from the atlas at twice its width
    // and nearly twice its height; the separator, (480, 188) 6 x 36, a colon.
    for (int d = 0; d < 10; d++)
        for (int y = 0; y < 36; y++)
            for (int x = 0; x < 23; x++) {
                const uint8_t a = glyph_alpha(atlas, char('0' + d), x / 2, y * 19 / 36);
                put(rgba, sheet_width, 486 + 23 * d + x, 188 + y, 255, 255, 255, a);
            }
    for (int y = 0; y < 36; y++)
        for (int x = 0; x < 6; x++) {
            const bool dot = x >= 1 && x <= 4 && ((y >= 11 && y <= 14) || (y >= 24 && y <= 27));
            put(rgba, sheet_width, 480 + x, 188 + y, 255, 255, 255, dot ? 255 : 0);
        }
}

ExtraPackDesc demo_pack_arsenal()
{
    ExtraPackDesc pack = demo_pack();
    ExtraPackStage stage;
    stage.life = 3;
    // Main weapon 3, item 3, item 4, item 6; sub-weapons 1, 2, 4, 6 and 8 (200 is
    // beyond sub-weapon 8's cap of 6); item 18; five ropes; four of the ten flags.
    stage.items = {3, 1, 1, 0, 1, 40, 25, 0, 12, 0, 8, 0, 200, 3, 5, 1, 0, 1, 0, 0, 1, 0, 0, 1, 0};
    stage.field = 1;
    stage.room = 2;
    stage.screen = 1;
    stage.x = 320;
    stage.y = 380;
    stage.switch_a = 0;
    // Item 22 is chosen as the use-item at the start.
    stage.extra_items = {{22, 2}, {40, 1}};
    pack.folder = "arsenal";
    pack.stage = extra_pack_stage_entries(stage);
    pack.titles = {{"en", extra_pack_title_entries("Arsenal trial", "Five sub-weapons and the staff.")},
                   {"jp", extra_pack_title_entries("Buki no shiren", "Itsutsu no sabu-buki to tsue.")}};
    // The same world as the demo pack, its area picture from the graphics set.
    pack.list_rows = {{"#map00_1.png", "#eveg00.png"}, {"#map01_1.png", "#eveg01.png"}};
    pack.sounds.clear();
    pack.music.clear();
    return pack;
}
