// The grid every picture several painters share starts as ("00item.png",
// "01menu.png", ...): 32-texel cells in two shades of the picture's hue with a
// lighter line between them, so that a cell cut where nothing was painted
// shows where it came from. make-demo-data lays it before the painters paint;
// the tests find by it the cells a screen draws that nobody painted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DemoSheetGrid {
    const char* file;  // the picture's file name
    int w, h;          // the grid's extent (a grown picture adds rows without it)
    uint8_t r, g, b;   // the hue
};

// The shared pictures' grids.
extern const std::vector<DemoSheetGrid> demo_sheet_grids;
// The grid of the picture named `file` (case as written), null for a picture without one.
const DemoSheetGrid* demo_sheet_grid(const std::string& file);
// The untouched grid's texel (x, y) as RGBA bytes packed 0xAARRGGBB.
uint32_t demo_sheet_grid_texel(const DemoSheetGrid& grid, int x, int y);
// The grid's RGBA rows, grid.w texels wide.
std::vector<uint8_t> demo_sheet_grid_rows(const DemoSheetGrid& grid);
