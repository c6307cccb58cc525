// The system font: a 24-pixel font for plain single-byte texts, drawn one
// character per call from a glyph atlas. The atlas is a default-pool texture, so
// the font is released with the other default-pool resources and created again
// after every device reset.
// Game thread only.
#pragma once
#include <cstdint>

struct GxFont;

// The font object; null while none exists (texts drawn with it show nothing).
extern GxFont* gx_font;
// ARGB; opaque white after creation.
extern uint32_t gx_font_colour;
// The system font's cell height, which the plain-string drawer uses as its line
// height; 24 once the font exists.
extern int32_t gx_font_cell_height;

// (Re)creates the font; true on success.
bool gx_create_font();
// Releases the font and its atlas (device loss, reset, shutdown).
void gx_release_font();
// Draws the first character of text in the 24 x 24 cell whose top-left corner is
// (x, y), not clipped to the cell, in gx_font_colour. text is UTF-16, as the
// game's wide strings are.
void gx_draw_font_glyph(int32_t x, int32_t y, const char16_t* text);

// Start-up state (no font), for tests.
void sysfont_reset();
