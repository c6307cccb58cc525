/*
 * Turns text pictures into collision cell codes, stored in a row-by-row vector or in the dynamic
 * grid. cell_picture_walk parses the text, and each draw function hands it a callback that checks
 * bounds and stores in its own index order. A bad character or cell is reported as a test failure
 * and skipped, while the rest is still drawn. PictureRoom links its layer, room and field
 * together, and show points the global world at them, so the object must outlive that use.
 */
#include "support/cell_picture.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "world/coll.h"
#include "render/view.h"
#include "world/world.h"

namespace {

// Calls put(column, row, code) for every character of the picture.
template <typename Put>
void cell_picture_walk(const char* picture, const CellLegend& legend, int x0, int y0, Put put)
{
    const char* p = picture;
    if (*p == '\n')
        p++;
    for (int row = y0; *p; row++) {
        const char* end = std::strchr(p, '\n');
        size_t length = end ? size_t(end - p) : std::strlen(p);
        for (size_t i = 0; i < length; i++) {
            char ch = p[i];
            auto own = legend.find(ch);
            // The legend is asked first, so it can redefine '.' and '#'. No uint8_t is negative,
            // so -1 can mark a missing code.
            int code = own != legend.end() ? own->second : ch == '.' ? 0x00 : ch == '#' ? 0x80 : -1;
            if (code < 0) {
                ADD_FAILURE() << "no cell code for '" << ch << "' in the picture";
                continue;
            }
            put(x0 + int(i), row, uint8_t(code));
        }
        // A last line without a newline ends here; after a final newline the loop condition stops
        // instead, adding no row.
        if (!end)
            break;
        p = end + 1;
    }
}

}  // namespace

void cell_picture_draw(std::vector<uint8_t>& cells, int columns, const char* picture, const CellLegend& legend,
                       int x0, int y0)
{
    // A width of zero gives no rows instead of a division by zero, and every cell is then refused.
    int rows = columns > 0 ? int(cells.size()) / columns : 0;
    cell_picture_walk(picture, legend, x0, y0, [&](int c, int r, uint8_t code) {
        if (c < 0 || c >= columns || r < 0 || r >= rows) {
            ADD_FAILURE() << "picture cell (" << c << ", " << r << ") outside the " << columns << " x " << rows
                          << " map";
            return;
        }
        cells[size_t(r) * size_t(columns) + size_t(c)] = code;
    });
}

void cell_picture_draw_dyngrid(const char* picture, const CellLegend& legend, int x0, int y0)
{
    cell_picture_walk(picture, legend, x0, y0, [&](int c, int r, uint8_t code) {
        if (c < 0 || c >= COLL_GRID_COLUMNS || r < 0 || r >= COLL_GRID_ROWS) {
            ADD_FAILURE() << "picture cell (" << c << ", " << r << ") outside the dynamic grid";
            return;
        }
        // Column-major, unlike the vector: with 48 rows, column 3, row 2 is index 146.
        dyn_collision_grid[c * COLL_GRID_ROWS + r] = code;
    });
}

PictureRoom::PictureRoom(int columns_, int rows_) : columns(columns_), rows(rows_), cells(size_t(columns_ * rows_))
{
    // Two cells to a tile each way: 64 x 48 cells make 32 x 24 tiles.
    layer.width = uint16_t(columns / 2);
    layer.height = uint16_t(rows / 2);
    layer.depth = 1;
    room.layer_count = 1;
    room.main_layer = 0;
    room.layers = &layer;
    room.coll_width = uint16_t(columns);
    room.coll_height = uint16_t(rows);
    // Resizing cells later could leave this pointer dangling.
    room.cells = cells.data();
    field.room_count = 1;
    field.rooms = &room;
    field.index = 0;
}

void PictureRoom::draw(const char* picture, const CellLegend& legend, int x0, int y0)
{
    cell_picture_draw(cells, columns, picture, legend, x0, y0);
}

void PictureRoom::show(int sx, int sy)
{
    msd_base_world.field_count = 1;
    msd_base_world.fields = &field;
    cur_field = 0;
    cur_room = 0;
    view_index = 0;
    ViewRecord& v = view_records[0];
    // A screen is 32 x 24 tiles, and a partial screen is dropped by the division.
    v.screens_across = uint16_t(layer.width / 32);
    v.screens_down = uint16_t(layer.height / 24);
    v.room_width = float(layer.width);
    v.room_height = float(layer.height);
    v.scroll_x = float(sx * 640);
    v.scroll_y = float(sy * 480);
}
