// PNG pictures for fixtures, written with libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// 8-bit RGBA, no interlace: rgba holds w * h pixels of 4 bytes, rows top to
// bottom. False when w or h is not positive, rgba is null, or libpng fails.
bool png_write_memory(int w, int h, const uint8_t* rgba, std::vector<uint8_t>& out);
bool png_write_file(const std::string& path, int w, int h, const uint8_t* rgba);

// Any layout a file may have, stored as given: the colour type (0 grey, 2 RGB,
// 3 palette, 4 grey and alpha, 6 RGBA), the bit depth, and the rows as the file
// holds them (samples packed, 16-bit ones big-endian).
struct PngLayout {
    int width = 0;
    int height = 0;
    int colour_type = 6;
    int bit_depth = 8;
    bool interlaced = false;
    std::vector<uint8_t> rows;          // height rows of packed samples, no padding between rows
    std::vector<uint8_t> palette;       // colour type 3: red, green, blue of each entry
    std::vector<uint8_t> transparency;  // colour type 3: a tRNS chunk with the alpha of the first entries
    double file_gamma = 0.0;            // above 0: a gAMA chunk with this gamma
};
bool png_write_layout(const PngLayout& layout, std::vector<uint8_t>& out);

// w * h pixels of one colour (0xRRGGBBAA), for pictures whose content does
// not matter.
std::vector<uint8_t> png_solid_pixels(int w, int h, uint32_t rrggbbaa);
