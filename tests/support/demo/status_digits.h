// The status panel's digit strip on "00item.png": digit d is the cell (10 d, 0,
// 10, 16), drawn 9.6 x 15.6 from its texels 0.4 to 9.6, so texel column c lands
// on screen pixel c of the quad. Seven bars, light on clear. The panel sets a
// number's digits 8 pixels apart and the life number's first digit on the
// screen's left edge: the ink keeps to columns 3 to 8 of the cell, three pixels
// clear of that edge and two clear of the next digit's ink.
#pragma once

// The picture the status panel is drawn from.
inline constexpr const char* DEMO_STATUS_PICTURE = "00item.png";

enum : int {
    DEMO_DIGIT_W = 10,
    DEMO_DIGIT_H = 16,
    DEMO_DIGIT_INK_FIRST = 3,
};

// Whether texel (col, row) of digit d's cell is ink.
bool demo_status_digit_ink(int d, int col, int row);
