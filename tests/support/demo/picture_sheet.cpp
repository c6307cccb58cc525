/*
 * Builds one language's "font02.png" in memory as RGBA bytes, four to a pixel, row after row. The
 * glyph atlases have to be made first; demo_picture_sheet then clears the buffer and hands
 * demo_paint_sheet the painter list together with the claims. The frame strip and the slot
 * screen's date are drawn here, straight into the buffer, while the other painters call the demo
 * screens' own paint functions.
 */
#include "support/demo/picture_sheet.h"

#include <algorithm>
#include <string>

#include "support/demo/attract.h"
#include "support/demo/captions.h"
#include "support/demo/ending.h"
#include "support/demo/exstage.h"
#include "support/demo/scenery.h"
#include "support/demo/shop.h"
#include "support/demo/title.h"
#include "support/demo/warp.h"

namespace {

// The row stride of the painters in this file, which ignore the width passed to them.
constexpr int W = DEMO_PICTURE_SHEET_W;

// Copies the ink of glyph c of a small atlas into the sheet at (x, y), w x h.
void sheet_glyph(std::vector<uint8_t>& sheet, const GlyphAtlas& small, char c, int x, int y, int w, int h)
{
    // Atlas cells are 21 pixels square, 48 to a row, indexed by character code: '/' (47) is at
    // (987, 0) and '0' (48) starts the next row at (0, 21).
    const int cell_x = (c % 48) * 21, cell_y = (c / 48) * 21;
    for (int dy = 0; dy < h; dy++)
        for (int dx = 0; dx < w; dx++) {
            // The + 1 skips the cell's top row, so h can be at most 20 before the next row of
            // cells is read.
            const uint8_t* s = &small.rgba[(size_t(cell_y + dy + 1) * small.width + cell_x + dx) * 4];
            std::copy(s, s + 4, &sheet[(size_t(y + dy) * W + x + dx) * 4]);
        }
}

// Frames 0 to 7 of the 16 x 16 strip at (960, 0): rings that thicken frame by frame.
void sheet_frames(std::vector<uint8_t>& sheet)
{
    for (int n = 0; n < 8; n++) {
        // Four frames to a row: frame 5 lies at (976, 16).
        const int ox = 16 * (60 + n % 4), oy = 16 * (n / 4);
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++) {
                const int edge = std::min(std::min(x, 15 - x), std::min(y, 15 - y));
                // edge is 0 on the border and 7 in the middle. The halving pairs the frames: 0 and
                // 1 are 2 pixels thick, 6 and 7 are 5.
                if (edge <= n / 2 + 1) {
                    uint8_t* p = &sheet[(size_t(oy + y) * W + ox + x) * 4];
                    p[0] = p[1] = p[2] = 255;
                    p[3] = 255;
                }
            }
    }
}

// The slot screen's date and time: the digits, the date's separator and the
// time's colon, whose dots lie at the cell's left, since the minutes' first
// digit starts 1.6 pixels into the colon's place.
void sheet_date(std::vector<uint8_t>& sheet, const GlyphAtlas& small)
{
    // The digits fill x 507 to 586, so the separator follows at 587 and the colon at 592.
    for (int d = 0; d < 10; d++)
        sheet_glyph(sheet, small, char('0' + d), 507 + 8 * d, 237, 8, 11);
    sheet_glyph(sheet, small, '/', 587, 237, 5, 11);
    for (int dot_y : {240, 244})
        for (int y = dot_y; y < dot_y + 2; y++)
            for (int x = 592; x < 594; x++) {
                uint8_t* p = &sheet[(size_t(y) * W + x) * 4];
                p[0] = p[1] = p[2] = p[3] = 255;
            }
}

}  // namespace

bool demo_sheet_glyphs(DemoSheetGlyphs& g)
{
    // Stops at the first atlas that fails, leaving the later ones unmade.
    return text_make_ascii_atlas(g.large, 18) && text_make_ascii_atlas(g.small, 11) &&
           text_make_ascii_atlas(g.labels, 13);
}

std::vector<DemoSheetPainter> demo_picture_sheet_painters(const DemoSheetGlyphs& g, bool jp)
{
    using Px = std::vector<uint8_t>;
    // The lambdas hold g by reference, so the glyphs must outlive the returned list.
    return {
        {"the frame strip", [](Px& px, int) { sheet_frames(px); }},
        {"the slot screen's date", [&g](Px& px, int) { sheet_date(px, g.small); }},
        {"the title's menu", [&g, jp](Px& px, int w) { demo_title_menu_paint(px, w, g.labels, jp); }},
        {"the slot screen", [&g, jp](Px& px, int w) { demo_slot_screen_labels_paint(px, w, g.labels, jp); }},
        {"the game-over screen", [&g, jp](Px& px, int w) { demo_gameover_paint(px, w, g.labels, g.large, jp); }},
        {"the attract sequence", [&g, jp](Px& px, int w) { demo_attract_font02_paint(px, w, g.large, jp); }},
        {"the warp screen", [&g, jp](Px& px, int w) { demo_warp_font02_paint(px, w, g.labels, jp); }},
        {"the room captions", [jp](Px& px, int w) { demo_captions_font02_paint(px, w, jp); }},
        {"the extra stages", [&g, jp](Px& px, int w) { demo_exstage_sheet_paint(px, w, g.large, jp); }},
        {"the scenery room", [&g](Px& px, int w) { demo_scenery_font02_paint(px, w, g.large); }},
        {"the shop", [&g, jp](Px& px, int w) { demo_shop_font02_paint(px, w, g.labels, jp); }},
        {"the staff roll", [&g, jp](Px& px, int w) { demo_ending_font02_paint(px, w, g.labels, g.large, jp); }},
    };
}

void demo_picture_sheet(DemoClaims& claims, const DemoSheetGlyphs& glyphs, bool japanese, std::vector<uint8_t>& rgba)
{
    // Sizes the buffer before any painter indexes into it, and leaves unpainted texels fully
    // transparent.
    rgba.assign(size_t(W) * DEMO_PICTURE_SHEET_H * 4, 0);
    demo_paint_sheet(claims, "font02.png", rgba, W, demo_picture_sheet_painters(glyphs, japanese));
}
