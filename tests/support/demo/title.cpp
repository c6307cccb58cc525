#include "support/demo/title.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "support/pixel_font.h"
#include "support/text_writer.h"

namespace {

constexpr int CELL = 21;  // the atlas's glyph cells
constexpr int CELLS_PER_ROW = 48;
constexpr int TILE = 20;
constexpr int SHEET_COLUMNS = 50;  // tiles a row of the sheet, as the tile drawers count them
constexpr uint16_t TILE_ALPHA = 1 << 11;

// The logos' blocks of tiles on the sheet and where their rooms put them.
struct LogoBlock {
    int sheet_row;  // first tile row on the sheet (column 0)
    int rows;
    int room_column, room_row;
};
constexpr int LOGO_COLUMNS = 24;  // 480 pixels
constexpr LogoBlock logo_blocks[2] = {{0, 4, 4, 4}, {5, 2, 4, 8}};
constexpr int SPARKLE_X = 860, SPARKLE_Y = 180, SPARKLE_CELLS = 5;

struct Rgba {
    uint8_t r, g, b, a;
};

void put(std::vector<uint8_t>& px, int width, int x, int y, Rgba c)
{
    uint8_t* p = &px[(size_t(y) * width + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

int text_width(const GlyphAtlas& atlas, const std::string& text)
{
    int w = 0;
    for (char c : text)
        w += atlas.boxes[size_t(uint8_t(c))].width;
    return w;
}

// The coverage of `text` at `scale` times the atlas size: w x h values 0..255,
// the text's left edge at x, the cells' top at y.
void text_mask(std::vector<uint8_t>& mask, int w, int h, const GlyphAtlas& atlas, const std::string& text, int x,
               int y, int scale)
{
    for (char ch : text) {
        const int c = uint8_t(ch);
        const int cx = (c % CELLS_PER_ROW) * CELL, cy = (c / CELLS_PER_ROW) * CELL;
        for (int gy = 0; gy < CELL * scale; gy++)
            for (int gx = 0; gx < CELL * scale; gx++) {
                const int X = x + gx, Y = y + gy;
                if (X < 0 || X >= w || Y < 0 || Y >= h)
                    continue;
                const uint8_t a = atlas.rgba[(size_t(cy + gy / scale) * atlas.width + cx + gx / scale) * 4 + 3];
                mask[size_t(Y) * w + X] = std::max(mask[size_t(Y) * w + X], a);
            }
        x += atlas.boxes[size_t(c)].width * scale;
    }
}

// The name: gold letters, lighter at the top, in a dark outline.
void paint_name(std::vector<uint8_t>& px, const GlyphAtlas& atlas)
{
    const int w = LOGO_COLUMNS * TILE, h = logo_blocks[0].rows * TILE, scale = 3;
    const std::string name = "VE-TORISA";
    std::vector<uint8_t> mask(size_t(w) * h, 0);
    text_mask(mask, w, h, atlas, name, (w - text_width(atlas, name) * scale) / 2, 6, scale);
    constexpr int EDGE = 3;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const uint8_t a = mask[size_t(y) * w + x];
            if (a >= 128) {
                const int k = y * 255 / h;
                put(px, DEMO_TITLE_SHEET_WIDTH, x, y,
                    Rgba{255, uint8_t(235 - k / 3), uint8_t(150 - k / 2), 255});
                continue;
            }
            uint8_t near = 0;
            for (int dy = -EDGE; dy <= EDGE; dy++)
                for (int dx = -EDGE; dx <= EDGE; dx++) {
                    const int X = x + dx, Y = y + dy;
                    if (X >= 0 && X < w && Y >= 0 && Y < h)
                        near = std::max(near, mask[size_t(Y) * w + X]);
                }
            if (near >= 128)
                put(px, DEMO_TITLE_SHEET_WIDTH, x, y, Rgba{60, 20, 10, 230});
        }
}

// The ornament under the name: a gold rule with a diamond at its middle and a
// smaller one near each end.
void paint_ornament(std::vector<uint8_t>& px)
{
    const int top = logo_blocks[1].sheet_row * TILE, w = LOGO_COLUMNS * TILE, h = logo_blocks[1].rows * TILE;
    const int mid = top + h / 2;
    const Rgba gold{240, 200, 110, 255}, dark{90, 50, 20, 255};
    for (int x = 60; x < w - 60; x++) {
        put(px, DEMO_TITLE_SHEET_WIDTH, x, mid - 1, gold);
        put(px, DEMO_TITLE_SHEET_WIDTH, x, mid, dark);
    }
    const struct {
        int x, r;
    } diamonds[3] = {{w / 2, 14}, {70, 6}, {w - 70, 6}};
    for (const auto& d : diamonds)
        for (int y = -d.r; y <= d.r; y++)
            for (int x = -d.r; x <= d.r; x++) {
                const int reach = std::abs(x) + std::abs(y);
                if (reach <= d.r)
                    put(px, DEMO_TITLE_SHEET_WIDTH, d.x + x, mid + y, reach >= d.r - 1 ? dark : gold);
            }
}

// Five 20 x 20 cells of a four-pointed star that grows and fades: light with
// its strength as alpha, for adding to the picture.
void paint_sparkles(std::vector<uint8_t>& px)
{
    const float reach[SPARKLE_CELLS] = {3.0f, 6.0f, 9.0f, 7.0f, 4.0f};
    const float strength[SPARKLE_CELLS] = {0.6f, 1.0f, 1.0f, 0.7f, 0.4f};
    for (int cell = 0; cell < SPARKLE_CELLS; cell++)
        for (int y = 0; y < TILE; y++)
            for (int x = 0; x < TILE; x++) {
                const float dx = std::fabs(float(x) - 9.5f), dy = std::fabs(float(y) - 9.5f);
                const float glow = std::max(0.0f, 1.0f - std::hypot(dx, dy) / (reach[cell] * 0.5f));
                const float ray = std::max(0.0f, 1.0f - std::min(dx, dy) / 1.2f) *
                                  std::max(0.0f, 1.0f - std::max(dx, dy) / reach[cell]);
                const float a = std::min(1.0f, std::max(glow, ray)) * strength[cell];
                put(px, DEMO_TITLE_SHEET_WIDTH, SPARKLE_X + TILE * cell + x, SPARKLE_Y + y,
                    Rgba{255, 245, 210, uint8_t(a * 255.0f)});
            }
}

// A line of the sheet's white text centred in a w x h rectangle at (x, y).
void paint_label(std::vector<uint8_t>& px, int sheet_w, const GlyphAtlas& atlas, const std::string& text, int x,
                 int y, int w, int h)
{
    std::vector<uint8_t> mask(size_t(w) * h, 0);
    text_mask(mask, w, h, atlas, text, std::max(0, (w - text_width(atlas, text)) / 2), 0, 1);
    for (int dy = 0; dy < h; dy++)
        for (int dx = 0; dx < w; dx++)
            put(px, sheet_w, x + dx, y + dy, Rgba{255, 255, 255, mask[size_t(dy) * w + dx]});
}

// A picture of the sheet with its words in either language.
struct Label {
    int x, y, w, h;
    const char* english;
    const char* romanised;
};

void paint_labels(std::vector<uint8_t>& px, int sheet_w, const GlyphAtlas& atlas, bool japanese,
                  std::initializer_list<Label> labels)
{
    for (const Label& l : labels)
        paint_label(px, sheet_w, atlas, japanese ? l.romanised : l.english, l.x, l.y, l.w, l.h);
}

// The fields' name pictures' letters, of the pixel font, every pixel drawn
// 2 x 2 texels at full white: a stroke or a gap is then two texels or more
// wherever it runs, so that every one
// survives the warp ring's and the slot screen's shrinking, and the caption
// banner, which shows the picture a texel a pixel, draws every stroke white.
// (The system font's letters at that size have soft strokes a pixel thin, most
// of them shared between two pixels at half their coverage: grey on the
// banner, and made solid they lose their shapes.)
constexpr int NAME_PIXEL = 2;

}  // namespace

MapFieldDesc demo_title_scene()
{
    MapFieldDesc scene;
    for (const LogoBlock& b : logo_blocks) {
        MapRoomDesc room = map_room(1, 1);
        MapLayerDesc& layer = room.layers[0];
        for (int row = 0; row < b.rows; row++)
            for (int col = 0; col < LOGO_COLUMNS; col++)
                layer.tiles[size_t(b.room_row + row) * layer.width + b.room_column + col] =
                    uint16_t((b.sheet_row + row) * SHEET_COLUMNS + col) | TILE_ALPHA;
        scene.rooms.push_back(room);
    }
    return scene;
}

void demo_title_sheet_paint(std::vector<uint8_t>& px, const GlyphAtlas& atlas)
{
    paint_name(px, atlas);
    paint_ornament(px);
    paint_sparkles(px);
}

void demo_title_paint_label(std::vector<uint8_t>& rgba, int sheet_width, const GlyphAtlas& atlas, const std::string& text,
                            int x, int y, int w, int h)
{
    paint_label(rgba, sheet_width, atlas, text, x, y, w, h);
}

void demo_paint_glyph(std::vector<uint8_t>& rgba, int sheet_width, const GlyphAtlas& atlas, char c, int x, int y,
                      int scale, uint8_t r, uint8_t g, uint8_t b)
{
    const int cx = (uint8_t(c) % CELLS_PER_ROW) * CELL, cy = (uint8_t(c) / CELLS_PER_ROW) * CELL;
    const GlyphBox box = size_t(uint8_t(c)) < atlas.boxes.size() ? atlas.boxes[size_t(uint8_t(c))] : GlyphBox{};
    for (int gy = 0; gy < CELL; gy++)
        for (int gx = box.left; gx < box.left + box.width && gx < CELL; gx++) {
            const uint8_t ink = atlas.rgba[(size_t(cy + gy) * size_t(atlas.width) + size_t(cx + gx)) * 4 + 3];
            if (ink == 0)
                continue;
            for (int sy = 0; sy < scale; sy++)
                for (int sx = 0; sx < scale; sx++)
                    put(rgba, sheet_width, x + (gx - box.left) * scale + sx, y + gy * scale + sy, Rgba{r, g, b, ink});
        }
}

bool demo_paint_field_name(std::vector<uint8_t>& rgba, int sheet_width, const std::string& text, int x, int y, int w,
                           int h)
{
    // Letters a pixel apart, a space four pixels wide between its neighbours'.
    constexpr int SPACE = 4;
    const auto advance = [](char ch) { return (ch == ' ' ? SPACE : PIXEL_FONT_W) + 1; };
    int pixels_w = 0;
    for (char ch : text)
        pixels_w += advance(ch);
    const int ink_w = std::max(0, pixels_w - 1) * NAME_PIXEL, ink_h = PIXEL_FONT_H * NAME_PIXEL;
    const int left = x + (w - ink_w) / 2, top = y + (h - ink_h) / 2;
    for (int dy = 0; dy < h; dy++)
        for (int dx = 0; dx < w; dx++)
            put(rgba, sheet_width, x + dx, y + dy, Rgba{255, 255, 255, 0});
    bool whole = ink_w <= w && ink_h <= h;
    int pen = 0;
    for (char ch : text) {
        const char* rows = ch == ' ' ? nullptr : pixel_font_rows(ch);
        whole = whole && (rows || ch == ' ');
        for (int py = 0; rows && py < PIXEL_FONT_H; py++)
            for (int px = 0; px < PIXEL_FONT_W; px++) {
                if (!pixel_font_inked(rows, px, py))
                    continue;
                for (int s = 0; s < NAME_PIXEL * NAME_PIXEL; s++) {
                    const int tx = left + (pen + px) * NAME_PIXEL + s % NAME_PIXEL;
                    const int ty = top + py * NAME_PIXEL + s / NAME_PIXEL;
                    if (tx >= x && tx < x + w && ty >= y && ty < y + h)
                        put(rgba, sheet_width, tx, ty, Rgba{255, 255, 255, 255});
                }
            }
        pen += advance(ch);
    }
    if (!whole)
        std::fprintf(stderr,
                     "demo pictures: the name \"%s\" has a letter without a picture or is wider than its %d x %d "
                     "picture\n",
                     text.c_str(), w, h);
    return whole;
}

void demo_title_menu_paint(std::vector<uint8_t>& rgba, int sheet_width, const GlyphAtlas& atlas, bool japanese)
{
    // Texel rectangles of the menu's pictures: the six entries, the heading, the help line.
    paint_labels(rgba, sheet_width, atlas, japanese,
                 {
                     {494, 120, 73, 15, "New Game", "Hajimeru"},
                     {567, 120, 122, 15, "Continue", "Tsuzukeru"},
                     {689, 120, 63, 15, "Load", "Roodo"},
                     {521, 150, 161, 15, "Extra Stages", "Ekusutora"},
                     {494, 135, 89, 15, "Settings", "Settei"},
                     {583, 135, 136, 15, "Quit", "Owaru"},
                     {374, 144, 118, 16, "- Menu -", "- Menyuu -"},
                     {521, 169, 503, 15, "Up / Down: choose     Enter: confirm", "Ue / Shita: erabu     Enter: kettei"},
                 });
}

void demo_slot_screen_labels_paint(std::vector<uint8_t>& rgba, int sheet_width, const GlyphAtlas& atlas, bool japanese)
{
    paint_labels(rgba, sheet_width, atlas, japanese,
                 {
                     {86, 152, 160, 16, "Load which game?", "Dore wo yomu?"},
                     {116, 136, 155, 16, "Save to which slot?", "Doko ni kiroku?"},
                     {0, 152, 86, 20, "- Empty -", "- Kara -"},
                     {507, 224, 69, 13, "Play time", "Jikan"},
                 });
}

void demo_gameover_paint(std::vector<uint8_t>& rgba, int sheet_width, const GlyphAtlas& labels, const GlyphAtlas& large,
                         bool japanese)
{
    const struct {
        int x, y, w, h;
        bool big;
        const char* english;
        const char* romanised;
    } pieces[] = {
        {271, 120, 223, 24, true, "G A M E   O V E R", "G E E M U   O O B A A"},
        {719, 135, 122, 15, false, "Continue", "Tsuzukeru"},
        {752, 120, 66, 15, false, "Title", "Taitoru"},
    };
    for (const auto& p : pieces)
        paint_label(rgba, sheet_width, p.big ? large : labels, japanese ? p.romanised : p.english, p.x, p.y, p.w, p.h);
}
