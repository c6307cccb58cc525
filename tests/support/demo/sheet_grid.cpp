/*
 * Finds a shared picture's grid by file name and computes its pixels; the whole-image fill calls
 * the single-texel function, so both agree.
 */
#include "support/demo/sheet_grid.h"

const std::vector<DemoSheetGrid> demo_sheet_grids = {
    {"01effect.png", 1024, 1024, 230, 200, 110}, {"02comenemy.png", 1024, 1024, 130, 200, 120},
    {"00item.png", 1024, 1024, 120, 160, 220},   {"01menu.png", 1024, 1024, 180, 140, 220},
    {"02shop.png", 1024, 512, 220, 160, 100},
};

const DemoSheetGrid* demo_sheet_grid(const std::string& file)
{
    for (const DemoSheetGrid& g : demo_sheet_grids)
        if (file == g.file)
            return &g;
    return nullptr;
}

uint32_t demo_sheet_grid_texel(const DemoSheetGrid& grid, int x, int y)
{
    const bool line = x % 32 == 0 || y % 32 == 0;
    const bool dark = ((x / 32) + (y / 32)) % 2 == 1;
    // Lines keep the full hue, cells 200/255 or 150/255 of it, rounded down: with hue (230, 200,
    // 110), texel (33, 1) lies in dark cell (1, 0) and gives (135, 117, 64).
    const uint32_t k = line ? 255 : dark ? 150 : 200;
    return 0xff000000u | (grid.r * k / 255) << 16 | (grid.g * k / 255) << 8 | (grid.b * k / 255);
}

std::vector<uint8_t> demo_sheet_grid_rows(const DemoSheetGrid& grid)
{
    std::vector<uint8_t> rgba(size_t(grid.w) * size_t(grid.h) * 4);
    for (int y = 0; y < grid.h; y++)
        for (int x = 0; x < grid.w; x++) {
            const uint32_t t = demo_sheet_grid_texel(grid, x, y);
            uint8_t* p = &rgba[(size_t(y) * size_t(grid.w) + size_t(x)) * 4];
            // Shifts fix the byte order as R, G, B, A whatever the host's endianness.
            p[0] = uint8_t(t >> 16), p[1] = uint8_t(t >> 8), p[2] = uint8_t(t), p[3] = uint8_t(t >> 24);
        }
    return rgba;
}
