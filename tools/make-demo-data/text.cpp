// The demo texts: both languages' text tables (menu lines, names, a message with
// inserted names, a line break, a page end and colour changes, a flag with its
// logged message, the digits and the default colour, a switch and a shopkeeper's
// rules, the conversation window's lines and three conversations), glyph
// atlases rasterised from the system font (the script's turned upside down), a
// picture sheet with the frame strip, the date digits and their separators and
// the title menu's and the slot screen's labels, the banners with their names, the game-over pictures, the attract sequence's paths
// and timeline, and the second title picture with the logos' tiles,
// whose letters come from the same font.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/demo/attract.h"
#include "support/demo/captions.h"
#include "support/demo/claims.h"
#include "support/demo/ending.h"
#include "support/demo/exstage.h"
#include "support/demo/shop.h"
#include "support/demo/title.h"
#include "support/demo/warp.h"
#include "support/png_writer.h"
#include "support/text_writer.h"

// The caption banner's name picture (scenery.cpp).
void demo_paint_caption_picture(std::vector<uint8_t>& rgba, int width, const GlyphAtlas& atlas);

namespace {

constexpr int SHEET_W = 1024, SHEET_H = 256;

// Copies the ink of glyph c of a small atlas into the sheet at (x, y), w x h.
void sheet_glyph(std::vector<uint8_t>& sheet, const GlyphAtlas& small, char c, int x, int y, int w, int h)
{
    const int cell_x = (c % 48) * 21, cell_y = (c / 48) * 21;
    for (int dy = 0; dy < h; dy++)
        for (int dx = 0; dx < w; dx++) {
            const uint8_t* s = &small.rgba[(size_t(cell_y + dy + 1) * small.width + cell_x + dx) * 4];
            std::copy(s, s + 4, &sheet[(size_t(y + dy) * SHEET_W + x + dx) * 4]);
        }
}

// Frames 0 to 7 of the 16 x 16 strip at (960, 0): rings that thicken frame by frame.
void sheet_frames(std::vector<uint8_t>& sheet)
{
    for (int n = 0; n < 8; n++) {
        const int ox = 16 * (60 + n % 4), oy = 16 * (n / 4);
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++) {
                const int edge = std::min(std::min(x, 15 - x), std::min(y, 15 - y));
                if (edge <= n / 2 + 1) {
                    uint8_t* p = &sheet[(size_t(oy + y) * SHEET_W + ox + x) * 4];
                    p[0] = p[1] = p[2] = 255;
                    p[3] = 255;
                }
            }
    }
}

// A 128 x 32 banner: a horizontal ramp of one hue in a darker frame, with its
// name across it, so each banner is told apart and read at a glance.
bool write_banner(const std::string& path, int r, int g, int b, const char* name, const GlyphAtlas& labels)
{
    constexpr int W = 128, H = 32;
    std::vector<uint8_t> px(size_t(W) * H * 4);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            const bool frame = x < 2 || y < 2 || x >= W - 2 || y >= H - 2;
            const int shade = frame ? 48 : 70 + x / 2;
            uint8_t* p = &px[(size_t(y) * W + x) * 4];
            p[0] = uint8_t(r * shade / 255);
            p[1] = uint8_t(g * shade / 255);
            p[2] = uint8_t(b * shade / 255);
            p[3] = 255;
        }
    demo_title_paint_label(px, W, labels, name, 2, 8, W - 4, 16);
    return png_write_file(path, W, H, px.data());
}

}  // namespace

bool demo_write_text(const std::string& data, const DemoClaims& claims)
{
    GlyphAtlas atlas, small, labels;
    if (!text_make_ascii_atlas(atlas, 18) || !text_make_ascii_atlas(small, 11) || !text_make_ascii_atlas(labels, 13))
        return false;
    std::vector<uint8_t> sheet(size_t(SHEET_W) * SHEET_H * 4, 0);
    sheet_frames(sheet);
    for (int d = 0; d < 10; d++)
        sheet_glyph(sheet, small, char('0' + d), 507 + 8 * d, 237, 8, 11);
    sheet_glyph(sheet, small, '/', 587, 237, 5, 11);
    // The time's colon: its dots at the cell's left, since the minutes' first
    // digit starts 1.6 pixels into the colon's place.
    for (int dot_y : {240, 244})
        for (int y = dot_y; y < dot_y + 2; y++)
            for (int x = 592; x < 594; x++) {
                uint8_t* p = &sheet[(size_t(y) * SHEET_W + x) * 4];
                p[0] = p[1] = p[2] = p[3] = 255;
            }
    // The glyphs the text drawer draws, at every size: their strokes a row
    // deeper, so that none vanishes when a text is drawn smaller than its cells.
    GlyphAtlas glyphs = atlas;
    text_thicken_rows(glyphs);
    // The script atlas: every glyph turned upside down, so a text in it cannot be
    // read without the reading item.
    GlyphAtlas script = glyphs;
    for (int cy = 0; cy + 21 <= script.height; cy += 21)
        for (int y = 0; y < 10; y++)
            for (int x = 0; x < script.width * 4; x++)
                std::swap(script.rgba[size_t(cy + y) * script.width * 4 + x],
                          script.rgba[size_t(cy + 20 - y) * script.width * 4 + x]);
    for (const char* lang : {"en", "jp"}) {
        const bool japanese = std::string(lang) == "jp";
        const std::string folder = data + "/language/" + lang + "/";
        std::vector<uint8_t> own = sheet;
        demo_title_menu_paint(own, SHEET_W, labels, japanese);
        demo_slot_screen_labels_paint(own, SHEET_W, labels, japanese);
        demo_gameover_paint(own, SHEET_W, labels, atlas, japanese);
        demo_warp_font02_paint(own, SHEET_W, labels, japanese);
        demo_captions_font02_paint(own, SHEET_W, labels, japanese);
        demo_exstage_sheet_paint(own, SHEET_W, atlas, japanese);
        demo_paint_caption_picture(own, SHEET_W, atlas);
        demo_shop_font02_paint(own, SHEET_W, labels, japanese);
        demo_ending_font02_paint(own, SHEET_W, labels, atlas, japanese);
        std::vector<TextCodes> entries = text_demo_entries(japanese);
        demo_attract_texts(entries, japanese);
        demo_ending_texts(entries, japanese);
        if (!demo_claims_add_texts(entries, claims))
            return false;
        if (!text_write_language(data, lang, entries, glyphs) ||
            !png_write_file(folder + "font01.png", script.width, script.height, script.rgba.data()) ||
            !png_write_file(folder + "font02.png", SHEET_W, SHEET_H, own.data()))
            return false;
    }
    // Banners of the graphics set, the music packs and the languages.
    const struct {
        const char* path;
        int r, g, b;
        const char* name;
    } banners[] = {
        {"graphics/standard/_banner.png", 80, 200, 255, "Standard"},
        {"music/standard/_banner.png", 120, 255, 120, "Standard"},
        {"music/bright/_banner.png", 255, 240, 120, "Bright"},
        {"language/en/_banner.png", 255, 200, 80, "English"},
        {"language/jp/_banner.png", 255, 80, 120, "Nihongo"},
    };
    for (const auto& b : banners)
        if (!write_banner(data + "/" + b.path, b.r, b.g, b.b, b.name, labels))
            return false;
    std::vector<uint8_t> title01 = demo_title_sheet(atlas);
    demo_ending_paint(title01, DEMO_TITLE_SHEET_WIDTH);
    return png_write_file(data + "/graphics/standard/title01.png", DEMO_TITLE_SHEET_WIDTH, DEMO_TITLE_SHEET_HEIGHT,
                          title01.data());
}
