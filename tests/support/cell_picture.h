// Collision cells drawn as ASCII pictures, one character per 10-pixel cell, and a
// one-room world held in memory whose cells a picture draws, shown as the
// current room.
//
//     PictureRoom room;
//     room.draw(R"(
//     ....../
//     #######
//     )", {{'/', 0x81}}, 10, 20);  // from column 10, row 20
//     room.show();
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "data/mapfile.h"

// Picture characters to cell codes: '.' is 0 and '#' is 0x80 unless a test's own
// legend says otherwise.
using CellLegend = std::map<char, uint8_t>;

// Draws a picture's lines (a first empty line is skipped) into a row-by-row cell
// array of the given width, from cell (x0, y0). A character without a code, or a
// cell outside the array, fails the test.
void cell_picture_draw(std::vector<uint8_t>& cells, int columns, const char* picture, const CellLegend& legend = {},
                       int x0 = 0, int y0 = 0);
// The same into the dynamic collision grid (64 x 48, column by column).
void cell_picture_draw_dyngrid(const char* picture, const CellLegend& legend = {}, int x0 = 0, int y0 = 0);

// A field of one room whose collision map is columns x rows cells (its main layer
// half as many 20-pixel tiles), all open until drawn. Not to be moved once shown.
struct PictureRoom {
    int columns, rows;
    std::vector<uint8_t> cells;
    MapLayer layer{};
    RoomMap room{};
    FieldMap field{};

    explicit PictureRoom(int columns = 64, int rows = 48);
    PictureRoom(const PictureRoom&) = delete;
    PictureRoom& operator=(const PictureRoom&) = delete;

    void draw(const char* picture, const CellLegend& legend = {}, int x0 = 0, int y0 = 0);
    // Makes this the base world with field 0, room 0 current in view 0, scrolled to
    // screen (sx, sy).
    void show(int sx = 0, int sy = 0);
};
