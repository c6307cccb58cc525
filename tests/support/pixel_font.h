// A 5 x 7 font for the pictures the project draws itself (the loading screen's
// title, the demo's field names): capitals, digits, '-' and '?'.
#pragma once

constexpr int PIXEL_FONT_W = 5, PIXEL_FONT_H = 7;

// Character c's glyph: its PIXEL_FONT_H rows top down, each PIXEL_FONT_W
// characters ('#' inked, '.' clear) and a space after it; null for a character
// the font lacks (a space among them).
const char* pixel_font_rows(char c);

// Whether pixel (x, y) of a glyph's rows is inked.
inline bool pixel_font_inked(const char* rows, int x, int y)
{
    return rows[y * (PIXEL_FONT_W + 1) + x] == '#';
}
