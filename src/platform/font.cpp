#include "platform/font.h"

#include <cmath>
#include <cstring>
#include <new>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

struct FontFace {
    FT_Library library;
    FT_Face face;
    int32_t ascent;
};

const char* font_system_path()
{
    return VT_FONT_PATH;
}

FontFace* font_open(const char* path, uint32_t height)
{
    if (!path || height == 0)
        return nullptr;
    FontFace* f = new (std::nothrow) FontFace{};
    if (!f)
        return nullptr;
    if (FT_Init_FreeType(&f->library) != 0) {
        delete f;
        return nullptr;
    }
    if (FT_New_Face(f->library, path, 0, &f->face) != 0 || !FT_IS_SCALABLE(f->face)) {
        if (f->face)
            FT_Done_Face(f->face);
        FT_Done_FreeType(f->library);
        delete f;
        return nullptr;
    }
    // The game's face has a cell (ascent plus descent) as high as its em, so a
    // Windows height is its em. This face's cell is taller than its em: sized by
    // its cell it would come out smaller than the game's, so it is sized by the em.
    FT_Face face = f->face;
    FT_Size_RequestRec request{};
    request.type = FT_SIZE_REQUEST_TYPE_NOMINAL;
    request.height = FT_Long(height) * 64;
    if (FT_Request_Size(face, &request) != 0) {
        font_close(f);
        return nullptr;
    }
    // The baseline lies the Windows ascent (the OS/2 table's, else the face's own)
    // below the cell's top.
    double ascent_units = face->ascender;
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)))
        if (os2->usWinAscent > 0)
            ascent_units = os2->usWinAscent;
    f->ascent = int32_t(std::lround(ascent_units * height / face->units_per_EM));
    return f;
}

void font_close(FontFace* f)
{
    if (!f)
        return;
    if (f->face)
        FT_Done_Face(f->face);
    FT_Done_FreeType(f->library);
    delete f;
}

int32_t font_ascent(const FontFace* f)
{
    return f ? f->ascent : 0;
}

bool font_render_glyph(FontFace* f, uint32_t codepoint, FontGlyph& glyph, uint8_t* out, uint32_t pitch, size_t cap)
{
    glyph = FontGlyph{};
    if (!f)
        return false;
    FT_UInt index = FT_Get_Char_Index(f->face, codepoint);
    if (index == 0 && codepoint != 0)
        return false;
    if (FT_Load_Glyph(f->face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0)
        return false;
    FT_GlyphSlot slot = f->face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = bm.width;
    glyph.height = bm.rows;
    glyph.advance = int32_t(slot->advance.x >> 6);
    if (bm.width == 0 || bm.rows == 0)
        return true;
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || !out || bm.width > pitch || size_t(bm.rows) * pitch > cap)
        return false;
    for (unsigned row = 0; row < bm.rows; row++) {
        const unsigned char* src = bm.buffer + ptrdiff_t(row) * bm.pitch;
        std::memcpy(out + size_t(row) * pitch, src, bm.width);
    }
    return true;
}
