// The demo texts: both languages' text tables (menu lines, names, a message with
// inserted names, a line break, a page end and colour changes, a flag with its
// logged message, the digits and the default colour, a switch and a shopkeeper's
// rules, the conversation window's lines and three conversations), glyph
// atlases rasterised from the system font (the script's turned upside down),
// the picture sheet of each language (support/demo/picture_sheet.h), the
// banners with their names, the attract sequence's paths and timeline, and the
// second title picture with the logos' tiles, whose letters come from the same
// font, and the ending's pictures; every painter of a picture sheet claims what
// it paints, and a picture painted over another's stops the writing.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/demo/attract.h"
#include "support/demo/claims.h"
#include "support/demo/ending.h"
#include "support/demo/picture_sheet.h"
#include "support/demo/title.h"
#include "support/png_writer.h"
#include "support/text_writer.h"

namespace {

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

bool demo_write_text(const std::string& data, DemoClaims& claims)
{
    DemoSheetGlyphs sheet_glyphs;
    if (!demo_sheet_glyphs(sheet_glyphs))
        return false;
    const GlyphAtlas& atlas = sheet_glyphs.large;
    const GlyphAtlas& labels = sheet_glyphs.labels;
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
        std::vector<uint8_t> own;
        demo_picture_sheet(claims, sheet_glyphs, japanese, own);
        // A picture painted over another's stops here, before the sheet is written.
        if (!claims.ok()) {
            std::fprintf(stderr, "make-demo-data: %s\n", claims.complaint.c_str());
            return false;
        }
        std::vector<TextCodes> entries = text_demo_entries(japanese);
        demo_attract_texts(entries, japanese);
        demo_ending_texts(entries, japanese);
        if (!demo_claims_add_texts(entries, claims))
            return false;
        if (!text_write_language(data, lang, entries, glyphs) ||
            !png_write_file(folder + "font01.png", script.width, script.height, script.rgba.data()) ||
            !png_write_file(folder + "font02.png", DEMO_PICTURE_SHEET_W, DEMO_PICTURE_SHEET_H, own.data()))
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
    std::vector<uint8_t> title01(size_t(DEMO_TITLE_SHEET_WIDTH) * DEMO_TITLE_SHEET_HEIGHT * 4, 0);
    demo_paint_sheet(claims, "title01.png", title01, DEMO_TITLE_SHEET_WIDTH,
                     {
                         {"the title's logos", [&atlas](std::vector<uint8_t>& px, int) { demo_title_sheet_paint(px, atlas); }},
                         {"the ending", demo_ending_paint},
                     });
    if (!claims.ok()) {
        std::fprintf(stderr, "make-demo-data: %s\n", claims.complaint.c_str());
        return false;
    }
    return png_write_file(data + "/graphics/standard/title01.png", DEMO_TITLE_SHEET_WIDTH, DEMO_TITLE_SHEET_HEIGHT,
                          title01.data());
}
