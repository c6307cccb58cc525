// Glyph rasterising for the system font: FreeType on a TrueType/OpenType file
// (IPAGothic, which has the metrics of the font the game names).
// One face is used by one thread at a time.
#pragma once
#include <cstddef>
#include <cstdint>

struct FontFace;

struct FontGlyph {
    int32_t left;     // bitmap's left edge right of the pen position, pixels
    int32_t top;      // bitmap's top edge above the baseline, pixels
    uint32_t width;   // bitmap size in pixels (0 for a blank glyph)
    uint32_t height;
    int32_t advance;  // pen advance, pixels
};

// The system font's file.
const char* font_system_path();

// Opens a font as the game's face at a positive Windows height: that face's
// cell is as high as its em, so the em is height pixels. Null when the file
// cannot be opened or holds no scalable face.
FontFace* font_open(const char* path, uint32_t height);
void font_close(FontFace* face);
// Pixels from the cell's top down to the baseline.
int32_t font_ascent(const FontFace* face);

// Rasterises one character, antialiased, as 8-bit coverage into out (rows pitch
// bytes apart, at most cap bytes). False when the face has no glyph for it or the
// bitmap does not fit in pitch x cap; glyph then still tells the size.
bool font_render_glyph(FontFace* face, uint32_t codepoint, FontGlyph& glyph, uint8_t* out, uint32_t pitch,
                       size_t cap);
