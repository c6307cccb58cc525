// PNG pictures for fixtures, written with libpng: 8-bit RGBA, no interlace.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// rgba holds w * h pixels of 4 bytes, rows top to bottom. False when w or h
// is not positive, rgba is null, or libpng fails.
bool png_write_memory(int w, int h, const uint8_t* rgba, std::vector<uint8_t>& out);
bool png_write_file(const std::string& path, int w, int h, const uint8_t* rgba);

// w * h pixels of one colour (0xRRGGBBAA), for pictures whose content does
// not matter.
std::vector<uint8_t> png_solid_pixels(int w, int h, uint32_t rrggbbaa);
