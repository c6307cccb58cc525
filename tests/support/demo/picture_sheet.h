// The picture sheet ("font02.png") of a language in the demo tree: 1024 x 256
// RGBA texels that the screens, the caption banners and the warp screen cut
// their pictures from. Its painters (the frame strip, the slot screen's date,
// the title's menu, the slot screen, the game-over screen, the attract
// sequence, the warp screen, the room captions, the extra stages, the scenery
// room, the shop and the staff roll) each claim what they paint on it
// (support/demo/claims.h), so that none paints over another's picture.
#pragma once

#include <cstdint>
#include <vector>

#include "support/demo/claims.h"
#include "support/text_writer.h"

enum : int {
    DEMO_PICTURE_SHEET_W = 1024,
    DEMO_PICTURE_SHEET_H = 256,
};

// The glyphs the painters draw with: the large letters (18 pixels), the
// labels' (13) and the small digits' (11).
struct DemoSheetGlyphs {
    GlyphAtlas large, labels, small;
};
// False when the system font cannot be opened.
bool demo_sheet_glyphs(DemoSheetGlyphs& glyphs);
// The sheet's painters in a language, in the order they paint (the glyphs are
// read while they paint).
std::vector<DemoSheetPainter> demo_picture_sheet_painters(const DemoSheetGlyphs& glyphs, bool japanese);
// The sheet in a language, every painter claiming on "font02.png" what it
// paints (a refused claim leaves the claims' complaint).
void demo_picture_sheet(DemoClaims& claims, const DemoSheetGlyphs& glyphs, bool japanese, std::vector<uint8_t>& rgba);
