// Terrain cells: lookups at screen and room points with the combination of the
// dynamic grid and the map, the dynamic-only and guardian-room modes, the
// scrolled room map and its edges, the dynamic grid's writers with their
// clipping, the two rectangle scans and their ranges, the classes, and the
// floor, ceiling and wall profiles of every shape.
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "terrain_env.h"
#include "guardians/bossroom.h"
#include "world/coll.h"
#include "world/flags.h"
#include "render/view.h"
#include "world/world.h"

namespace {

using Cell = std::pair<int, int>;

// The dynamic grid is stored column by column, unlike the room's cells, which go row by row. Cell
// (5, 5) is entry 5 * 48 + 5 = 245 here and 5 * 64 + 5 = 325 in the room. No bounds are checked,
// so callers must stay inside 64 x 48.
uint8_t dyn(int column, int row)
{
    return dyn_collision_grid[column * COLL_GRID_ROWS + row];
}

void set_dyn(int column, int row, uint8_t value)
{
    dyn_collision_grid[column * COLL_GRID_ROWS + row] = value;
}

// The cells of the dynamic grid that hold a value, with it.
std::vector<std::pair<Cell, uint8_t>> dyn_cells()
{
    // Sorted by column, then by row, and expected lists have to be written in that order. A cell
    // that was set to zero can't be told from one that was never written.
    std::vector<std::pair<Cell, uint8_t>> out;
    for (int c = 0; c < COLL_GRID_COLUMNS; c++)
        for (int r = 0; r < COLL_GRID_ROWS; r++)
            if (dyn(c, r))
                out.push_back({{c, r}, dyn(c, r)});
    return out;
}

struct CellTest : TerrainTest {};

TEST_F(CellTest, CellAtReadsScreenPointsAndNothingOutsideTheScreen)
{
    // Marks the four corner cells of the 64 x 48 screen, each with its own code, so a lookup that
    // swaps or shifts its axes is noticed.
    room.draw("a..", {{'a', 0x11}}, 0, 0);
    room.draw("b", {{'b', 0x12}}, 63, 0);
    room.draw("c", {{'c', 0x13}}, 0, 47);
    room.draw("d", {{'d', 0x14}}, 63, 47);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The last valid coordinates are exactly 639 and 479: 639.5 already reads 0, though it would
    // truncate to column 63. Negative fractions are refused too instead of truncating to cell 0,
    // and so are a NaN and a value too large for an integer.
    const struct {
        float x, y;
        uint8_t code;
    } cases[] = {
        {0, 0, 0x11},       {9.99f, 9.99f, 0x11}, {10, 0, 0x00},     {639.0f, 0, 0x12}, {0, 479.0f, 0x13},
        {639.0f, 479.0f, 0x14}, {639.5f, 0, 0x00}, {0, 479.5f, 0x00}, {-0.5f, 0, 0x00},  {0, -0.01f, 0x00},
        {nan, 0, 0x00},     {0, 1e30f, 0x00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "(" << c.x << ", " << c.y << ")");
        EXPECT_EQ(coll_cell_at(c.x, c.y), c.code);
        EXPECT_EQ(coll_player_cell_at(c.x, c.y), c.code);
    }
}

TEST_F(CellTest, DynamicValuesFrom127AndMapTerrainWinInThatOrder)
{
    // The combination goes in steps: a grid value from 0x7F up wins, then a map code from 0x80 up,
    // then a grid value other than zero, then the map's code. So 0x7E over 0x81 gives 0x81, while
    // 0x05 over 0x0A gives 0x05.
    const struct {
        uint8_t dyn, map, result;
    } cases[] = {
        {0x7F, 0x80, 0x7F},  // 127 opens a terrain cell of the map
        {0x05, 0x80, 0x80},
        {0x05, 0x0A, 0x05}, {0x00, 0x0A, 0x0A}, {0x00, 0x80, 0x80},
        {0x90, 0x0A, 0x90}, {0xFF, 0x81, 0xFF}, {0x7E, 0x81, 0x81}, {0x7E, 0x00, 0x7E},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "dynamic " << int(c.dyn) << " map " << int(c.map));
        room.cells[5 * 64 + 5] = c.map;
        set_dyn(5, 5, c.dyn);
        // The end of each pass leaves the dynamic-only flag set, so it has to be cleared before
        // the combined lookups.
        flag_words[2] = 0;
        EXPECT_EQ(coll_cell_at(55, 55), c.result);
        EXPECT_EQ(coll_player_cell_at(55, 55), c.result);
        EXPECT_EQ(coll_cell_at_room_point(55, 55), c.result);
        // 0xEE appears nowhere in the table, so it would show if the call wrote nothing.
        uint8_t out = 0xEE;
        coll_cell_into(55, 55, &out);
        EXPECT_EQ(out, c.map) << "the map's own code, never the grid's";

        flag_words[2] = COLL_FW2_DYN_ONLY;
        EXPECT_EQ(coll_cell_at(55, 55), c.dyn);
        EXPECT_EQ(coll_player_cell_at(55, 55), c.dyn);
        EXPECT_EQ(coll_cell_at_room_point(55, 55), c.dyn);
    }
}

TEST_F(CellTest, DynamicOnlyModeIgnoresAMapFullOfTerrain)
{
    std::fill(room.cells.begin(), room.cells.end(), uint8_t(0x80));
    set_dyn(20, 30, 0x8C);
    flag_words[2] = COLL_FW2_DYN_ONLY;
    // Looks up the centre of each cell, so only the one grid cell at (20, 30) may answer.
    for (int c = 0; c < 64; c++)
        for (int r = 0; r < 48; r++)
            ASSERT_EQ(coll_cell_at(c * 10.0f + 5, r * 10.0f + 5), (c == 20 && r == 30) ? 0x8C : 0) << c << "," << r;
    // From (0, 0) this scan ends at pixel (190, 290), short of the grid cell at (200, 300). The
    // larger one below reaches it.
    EXPECT_EQ(coll_rect_hits_terrain(0, 0, 190, 290), 0) << "only the grid is scanned";
    EXPECT_EQ(coll_rect_hits_terrain(0, 0, 630, 470), 0x8C);
    EXPECT_EQ(coll_rect_solid(0, 0, 100, 100), 0);

    // 7 is neither coordinate of the cell looked up, so a lookup that failed to store its cell
    // would be seen.
    coll_player_cell_column = coll_player_cell_row = 7;
    EXPECT_EQ(coll_player_cell_at(205, 305), 0x8C);
    EXPECT_EQ(coll_player_cell_column, 20) << "the slope snap reads the row of this lookup";
    EXPECT_EQ(coll_player_cell_row, 30);
    uint8_t out = 0xEE;
    // In this mode the call leaves its output untouched, so a caller has to give the byte a value
    // beforehand.
    coll_cell_into(205, 305, &out);
    EXPECT_EQ(out, 0xEE);
}

TEST_F(CellTest, TheViewsScrollPicksTheRoomScreenShown)
{
    // Four screens, two by two. Cell (67, 50) of the room is cell (3, 2) of screen (1, 1), so
    // screen point (35, 25) and room point (675, 505) are the same place.
    PictureRoom wide(128, 96);
    wide.draw("q", {{'q', 0x21}}, 64 + 3, 48 + 2);
    wide.draw("p", {{'p', 0x22}}, 3, 2);
    wide.show(1, 1);
    EXPECT_EQ(coll_cell_at(35, 25), 0x21);
    EXPECT_EQ(coll_cell_at_room_point(675, 505), 0x21);
    EXPECT_EQ(coll_cell_at_room_point(35, 25), 0x22) << "room points need no scroll";
    // Only the horizontal screen falls back to 0. The lookup now goes to room cell (3, 50), which
    // is empty.
    view_records[0].scroll_x = 639;  // screens are whole: 639 is still screen 0
    EXPECT_EQ(coll_cell_at(35, 25), 0x00);
    wide.show(0, 0);
    EXPECT_EQ(coll_cell_at(35, 25), 0x22);

    // The grid holds the screen shown: at a room point it is taken relative to the scroll.
    wide.show(1, 1);
    // Room point (675, 505) less the scroll of (640, 480) is (35, 25), which is grid cell (3, 2).
    // Point (35, 25) would come out negative and so reads the map alone.
    set_dyn(3, 2, 0x7F);
    EXPECT_EQ(coll_cell_at_room_point(675, 505), 0x7F);
    EXPECT_EQ(coll_cell_at_room_point(35, 25), 0x22) << "left of the scroll: no grid cell";
}

TEST_F(CellTest, CellsOutsideTheRoomMapReadZero)
{
    // 40 x 30 cells cover 400 x 300 pixels, so 395 and 295 fall in the last column and row, and
    // 405 and 305 just beyond them.
    PictureRoom small(40, 30);  // a room map smaller than the screen
    std::fill(small.cells.begin(), small.cells.end(), uint8_t(0x80));
    small.show();
    EXPECT_EQ(coll_cell_at(395, 295), 0x80);
    EXPECT_EQ(coll_cell_at(405, 295), 0x00);
    EXPECT_EQ(coll_cell_at(395, 305), 0x00);
    EXPECT_EQ(coll_rect_hits_terrain(400, 300, 200, 100), 0x00);
    EXPECT_EQ(coll_cell_at_room_point(399, 299), 0x80);
    EXPECT_EQ(coll_cell_at_room_point(400, 299), 0x00) << "past the room's width in tiles";
    EXPECT_EQ(coll_cell_at_room_point(-1, 0), 0x00);

    small.show(1, 0);  // scrolled past the room
    EXPECT_EQ(coll_cell_at(5, 5), 0x00);

    // Without a room the map part reads 0, but the grid still answers for its own cells.
    cur_field = WORLD_NONE;  // no room at all
    set_dyn(0, 0, 0x33);
    EXPECT_EQ(coll_cell_at(5, 5), 0x33);
    EXPECT_EQ(coll_cell_at(15, 5), 0x00);
}

TEST_F(CellTest, GuardianRoomModeReadsTheGuardianMapWithoutScroll)
{
    PictureRoom wide(128, 96);
    wide.draw("r", {{'r', 0x33}}, 64 + 3, 48 + 2);
    wide.show(1, 1);
    PictureRoom boss;
    boss.draw("g", {{'g', 0x80}}, 3, 2);
    // Setting the map alone changes nothing; the lookups turn to it once the flag is set as well.
    boss_map = &boss.field;

    EXPECT_EQ(coll_cell_at(35, 25), 0x33);
    flag_words[1] = COLL_FW1_BOSSROOM;
    EXPECT_EQ(coll_cell_at(35, 25), 0x80);
    EXPECT_EQ(coll_rect_hits_terrain(30, 20, 10, 10), 0x80);
    // 675 - 640 = 35 and 505 - 480 = 25, so the point wraps onto cell (3, 2) of the guardian map.
    EXPECT_EQ(coll_cell_at_room_point(675, 505), 0x80) << "room points wrap onto the one screen";
    uint8_t out = 0;
    coll_cell_into(35, 25, &out);
    EXPECT_EQ(out, 0x80);

    set_dyn(3, 2, 0x7F);
    EXPECT_EQ(coll_cell_at(35, 25), 0x7F);
    EXPECT_EQ(coll_cell_at_room_point(675, 505), 0x7F);

    // A guardian room without a map of its own keeps the room's cells.
    boss_map = nullptr;
    // Empties the grid cell again, because its 0x7F would win over either map and hide which one
    // is read. The room's own scroll counts again, which leads back to cell (67, 50).
    set_dyn(3, 2, 0);
    EXPECT_EQ(coll_cell_at(35, 25), 0x33);
    EXPECT_EQ(coll_cell_at_room_point(675, 505), 0x33);
}

TEST_F(CellTest, CellIntoTakesItsPointAsSixteenBitsAndWritesNothingOffScreen)
{
    room.draw("5", {{'5', 0x05}}, 1, 0);
    room.draw("6", {{'6', 0x06}}, 63, 47);
    // Only the low 16 bits of a coordinate count: 65536 + 15 is read as 15 and finds column 1. The
    // limits are those of the screen, so 640, 480 and -1 write nothing.
    const struct {
        int32_t x, y;
        int expected;  // -1: nothing written
    } cases[] = {
        {15, 0, 0x05}, {639, 479, 0x06}, {640, 0, -1}, {0, 480, -1}, {-1, 0, -1}, {65536 + 15, 0, 0x05},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "(" << c.x << ", " << c.y << ")");
        uint8_t out = 0xEE;
        coll_cell_into(c.x, c.y, &out);
        EXPECT_EQ(out, c.expected < 0 ? 0xEE : c.expected);
    }
}

TEST_F(CellTest, PlayerLookupsRememberTheCellRead)
{
    // The picture's # needs no entry in the legend and stands for 0x80. Point (125.5, 349)
    // truncates to column 12, row 34.
    room.draw("#", {}, 12, 34);
    EXPECT_EQ(coll_player_cell_at(125.5f, 349), 0x80);
    EXPECT_EQ(coll_player_cell_column, 12);
    EXPECT_EQ(coll_player_cell_row, 34);
    // This lookup reads row 0, so a remembered row of 34 proves that it stored nothing.
    coll_cell_at(5, 5);
    EXPECT_EQ(coll_player_cell_row, 34) << "plain lookups leave the memory alone";
}

TEST_F(CellTest, GridFillsAreCutToTheGrid)
{
    // The start is divided by 10 and truncated towards zero, then the part outside is cut off
    // rather than moved inside. From x = -30 two columns would cover -3 and -2, so nothing is
    // left; from 625 five columns shrink to 62 and 63.
    const struct {
        float x, y;
        int32_t columns, rows;
        std::set<Cell> cells;
    } cases[] = {
        {-15, 0, 3, 2, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},  // start -1 becomes 0, one column fewer
        {-5, -5, 1, 1, {{0, 0}}},                         // -5 / 10 truncates to 0
        {625, 465, 5, 5, {{62, 46}, {63, 46}, {62, 47}, {63, 47}}},
        {-30, 0, 2, 1, {}},
        {640, 0, 1, 1, {}},
        {100, 100, 0, 3, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "fill at (" << c.x << ", " << c.y << ") " << c.columns << " x " << c.rows);
        // Empties the grid, so cells of the previous case can't count for this one.
        coll_reset();
        coll_dyngrid_fill(c.x, c.y, c.columns, c.rows, 0x80);
        std::set<Cell> got;
        for (const auto& [cell, value] : dyn_cells())
            got.insert(cell);
        EXPECT_EQ(got, c.cells);
    }

    set_dyn(63, 47, 0x44);
    EXPECT_EQ(coll_dyngrid_cell(63, 47), 0x44);
    // Unlike the dyn helper, this reader checks its bounds and gives 0 outside the grid, also just
    // one cell past each edge.
    for (Cell out : {Cell{-1, 0}, Cell{0, -1}, Cell{64, 0}, Cell{0, 48}, Cell{1000, 1000}})
        EXPECT_EQ(coll_dyngrid_cell(out.first, out.second), 0) << out.first << "," << out.second;
}

TEST_F(CellTest, WallMarksWriteTheLadderStripValuesAndAreCutAtTheEdge)
{
    // x = 600 is column 60, and the four columns from there get the values 1 to 4 in each of the
    // three rows, 12 cells in total. The same call with false clears them again.
    coll_dyngrid_mark_wall(600, 100, true, 3);
    for (int c = 60; c < 64; c++)
        for (int r = 10; r < 13; r++)
            EXPECT_EQ(dyn(c, r), c - 59) << c << "," << r;
    EXPECT_EQ(dyn_cells().size(), 12u);
    coll_dyngrid_mark_wall(600, 100, false, 3);
    EXPECT_TRUE(dyn_cells().empty());

    // Only columns 62 and 63 exist from here on. They keep the values 1 and 2, so the strip is cut
    // at its right and not squeezed.
    coll_dyngrid_mark_wall(620, 0, true, 1);
    std::vector<std::pair<Cell, uint8_t>> expected = {{{62, 0}, 1}, {{63, 0}, 2}};
    EXPECT_EQ(dyn_cells(), expected);
}

TEST_F(CellTest, TileBlocksStampTheirNonZeroCellsOnTheTwentyPixelGrid)
{
    PictureRoom block(4, 4);  // 2 x 2 tiles
    block.draw(R"(
#./.
....
5..#
.##.
)",
               {{'/', 0x81}, {'5', 0x05}});
    // Lies where the block has a zero cell, to show that neither stamping nor erasing touches the
    // grid there.
    set_dyn(11, 4, 0x09);  // under a zero cell of the block
    coll_stamp_tile_block(&block.room, 105.7f, 47, false);  // lowered to (100, 40)
    // Pixel (100, 40) is grid cell (10, 4), and the block's cell (c, r) lands on (10 + c, 4 + r).
    // The 5 in its third row therefore goes to (10, 6).
    std::vector<std::pair<Cell, uint8_t>> expected = {
        {{10, 4}, 0x80}, {{10, 6}, 0x05}, {{11, 4}, 0x09}, {{11, 7}, 0x80},
        {{12, 4}, 0x81}, {{12, 7}, 0x80}, {{13, 6}, 0x80},
    };
    EXPECT_EQ(dyn_cells(), expected);
    coll_stamp_tile_block(&block.room, 100, 40, true);
    expected = {{{11, 4}, 0x09}};
    EXPECT_EQ(dyn_cells(), expected) << "erasing clears only the block's own cells";

    coll_reset();
    // Just one tile of the block still fits, which is its top left 2 x 2 cells, and of these only
    // the # is not zero.
    coll_stamp_tile_block(&block.room, 620, 460, false);  // cut to 20 x 20 pixels
    expected = {{{62, 46}, 0x80}};
    EXPECT_EQ(dyn_cells(), expected);
    coll_reset();
    // A block that starts past the right or bottom edge stamps nothing, and neither does a null
    // room.
    coll_stamp_tile_block(&block.room, 640, 0, false);
    coll_stamp_tile_block(&block.room, 0, 480, false);
    coll_stamp_tile_block(nullptr, 0, 0, false);
    EXPECT_TRUE(dyn_cells().empty());

    // A block whose collision map is smaller than its tiles stamps what it has.
    block.room.coll_width = 2;
    block.room.coll_height = 2;
    coll_stamp_tile_block(&block.room, 0, 0, false);
    expected = {{{0, 0}, 0x80}, {{0, 1}, 0x81}};  // the first four cells read two to a row
    EXPECT_EQ(dyn_cells(), expected);
}

TEST_F(CellTest, RectSolidScansColumnByColumnThenTheRightEdgeThenTheCorner)
{
    // The scan from (100, 100) with 20 x 20 pixels covers columns 10 and 11, then the column at
    // the right edge, 12, and last the corner cell (12, 12). Terrain ends it at once; without any,
    // the corner's code is returned even if it is not terrain, as with 0x07. In the fractional
    // case 105.5 + 10 = 115.5 still reaches cell (11, 11).
    const struct {
        const char* what;
        const char* picture;  // from cell (10, 10)
        float x, y;
        int32_t width, height;
        uint8_t expected;
    } cases[] = {
        {"column order: (10, 11) before (11, 10)", ".3\n4.", 100, 100, 20, 20, 0x84},
        {"the right edge column", "..5\n...", 100, 100, 20, 20, 0x85},
        {"no terrain: the bottom-right corner's code", "...\n...\n..a", 100, 100, 20, 20, 0x07},
        {"a fractional start", "...\n.3.", 105.5f, 105.5f, 10, 10, 0x83},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::fill(room.cells.begin(), room.cells.end(), uint8_t(0));
        room.draw(c.picture, {{'3', 0x83}, {'4', 0x84}, {'5', 0x85}, {'a', 0x07}}, 10, 10);
        EXPECT_EQ(coll_rect_solid(c.x, c.y, c.width, c.height), c.expected);
    }

    // Cut at the screen: only (63, 47) is left, and the corner (640, 480) reads 0.
    std::fill(room.cells.begin(), room.cells.end(), uint8_t(0));
    room.draw("a", {{'a', 0x07}}, 63, 47);
    // The 0x07 in the last cell is no terrain and is not the corner either, so the result is 0. A
    // terrain code in the same cell is found.
    EXPECT_EQ(coll_rect_solid(630, 470, 20, 20), 0x00);
    room.draw("6", {{'6', 0x86}}, 63, 47);
    EXPECT_EQ(coll_rect_solid(630, 470, 20, 20), 0x86);

    // The bottom is cut when the fractional y plus the height passes 479: then the
    // rows run from the whole y and reach row 47.
    room.draw("#", {}, 10, 47);
    EXPECT_EQ(coll_rect_solid(100, 469.5f, 10, 10), 0x80);
}

// The cells a rectangle scan covers: each cell in turn made the only solid one.
std::set<Cell> hits_terrain_cells(PictureRoom& room, float x, float y, int32_t ex, int32_t ey)
{
    // With a single solid cell in the room, a result of 0x80 means that the scan examined that
    // cell. The dynamic grid must be empty for this. The room's cells are overwritten, and the
    // last one, (63, 47), is left solid on return.
    std::set<Cell> out;
    for (int c = 0; c < 64; c++) {
        for (int r = 0; r < 48; r++) {
            std::fill(room.cells.begin(), room.cells.end(), uint8_t(0));
            room.cells[size_t(r) * 64 + size_t(c)] = 0x80;
            if (coll_rect_hits_terrain(x, y, ex, ey) == 0x80)
                out.insert({c, r});
        }
    }
    return out;
}

TEST_F(CellTest, RectHitsTerrainCoversItsSignedExtents)
{
    // The extents are signed, and a negative one runs back from the point with the point included:
    // -20 from 100 gives pixels 81 to 100, thus columns 8 to 10. From 100.5 an extent of 20 just
    // reaches pixel 120 and with it column 12. Starting at -25, an extent of 40 ends at 15, so
    // only columns 0 and 1 remain. Extents of 0 scan nothing.
    const struct {
        float x, y;
        int32_t ex, ey;
        std::set<Cell> cells;
    } cases[] = {
        {100.0f, 100.0f, -20, 10, {{8, 10}, {9, 10}, {10, 10}}},   // pixels 81 to 100
        {100.5f, 100.0f, 20, 10, {{10, 10}, {11, 10}, {12, 10}}},  // a fraction adds a pixel
        {100.0f, 100.5f, 10, -10, {{10, 9}, {10, 10}}},
        {620.0f, 460.0f, 30, 30, {{62, 46}}},  // column 63 and row 47 are never scanned
        {-25.0f, -25.0f, 40, 30, {{0, 0}, {1, 0}}},
        {100.0f, 100.0f, 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "(" << c.x << ", " << c.y << ", " << c.ex << ", " << c.ey << ")");
        EXPECT_EQ(hits_terrain_cells(room, c.x, c.y, c.ex, c.ey), c.cells);
    }
}

TEST_F(CellTest, RectHitsTerrainEndsOnlyOnFullSolidAndElseGivesTheLastCodeExamined)
{
    // Cell (11, 11) is the last one examined here. A result of 0 therefore does not mean that the
    // rectangle is free: in the second case two terrain cells were passed, but the last cell was
    // empty. A caller that looks for slopes can't rely on this scan.
    const struct {
        const char* what;
        const char* picture;  // from cell (10, 10); the scan is (100, 100, 20, 20)
        uint8_t expected;
    } cases[] = {
        {"slopes and other terrain do not end it", "/.\nkd", 0xC1},
        {"nothing ends it: the last cell examined", "/.\nk.", 0x00},
        {"the first full solid ends it", "#/\n./", 0x80},
        {"last examined is a slope", "/.\n./", 0x81},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::fill(room.cells.begin(), room.cells.end(), uint8_t(0));
        room.draw(c.picture, {{'/', 0x81}, {'k', 0x8B}, {'d', 0xC1}}, 10, 10);
        EXPECT_EQ(coll_rect_hits_terrain(100, 100, 20, 20), c.expected);
    }

    // The grid is tested first but does not open the map: no combination here.
    std::fill(room.cells.begin(), room.cells.end(), uint8_t(0));
    room.draw("#", {}, 10, 10);
    // The lookup lets 0x7F open the map's terrain, but the scan still finds 0x80 in the same cell.
    // A full solid value in the grid, such as 0xF4, ends the scan by itself.
    set_dyn(10, 10, 0x7F);
    EXPECT_EQ(coll_cell_at(105, 105), 0x7F);
    EXPECT_EQ(coll_rect_hits_terrain(100, 100, 10, 10), 0x80);
    set_dyn(11, 10, 0xF4);
    EXPECT_EQ(coll_rect_hits_terrain(110, 100, 10, 10), 0xF4);
}

TEST_F(CellTest, ClassesHoldExactlyTheirCodes)
{
    // Both ends are included. The counter is an int so that a range ending at 0xFF can finish.
    auto range = [](int first, int last) {
        std::set<int> s;
        for (int c = first; c <= last; c++)
            s.insert(c);
        return s;
    };
    auto join = [](std::initializer_list<std::set<int>> parts) {
        std::set<int> s;
        for (const auto& p : parts)
            s.insert(p.begin(), p.end());
        return s;
    };
    // The strip classes share three groups of four codes, 1 to 4, 10 to 13 and 21 to 24. The lower
    // band leaves out the last code of each group and the upper band the first, so the two middle
    // codes are in both.
    const struct {
        const char* name;
        bool (*fn)(uint8_t);
        std::set<int> codes;
    } classes[] = {
        {"full solid", coll_solid_kind_class, join({{0x80, 0x8C, 0xC0, 0xC1}, range(0xF4, 0xFF)})},
        {"plain solid", coll_is_plain_solid, {0x80, 0xC0, 0xC1}},
        {"player slope set", coll_is_slope_kind, join({range(0x81, 0x86), range(0x8D, 0x96), range(0xA0, 0xB3)})},
        {"strip start", coll_is_area_group_start, {1, 10, 21}},
        {"strip end", coll_is_area_group_end, {4, 13, 24}},
        {"strip lower band", coll_is_area_lower_band, join({range(1, 3), range(10, 12), range(21, 23)})},
        {"strip upper band", coll_is_area_upper_band, join({range(2, 4), range(11, 13), range(22, 24)})},
    };
    // Tries all 256 codes on each class, so a code that is wrongly let in fails as surely as one
    // that is missing.
    for (const auto& k : classes)
        for (int code = 0; code < 256; code++)
            EXPECT_EQ(k.fn(uint8_t(code)), k.codes.count(code) == 1) << k.name << " " << code;
}

// Positions 0, 2, 4.5, 5, 6 and 10 of a cell, given as screen x (the last as the edge constant).
const float shape_positions[6] = {100.0f, 102.0f, 104.5f, 105.0f, 106.0f, 10.0f};
const float shape_depths[10][6] = {
    {10, 8, 5.5f, 5, 4, 0},         // S1, C1: 10 - p
    {0, 2, 4.5f, 5, 6, 10},         // S2: p
    {10, 9, 7.75f, 7.5f, 7, 5},     // S3: 10 - p/2
    {5, 4, 2.75f, 2.5f, 2, 0},      // S4: 5 - p/2
    {0, 1, 2.25f, 2.5f, 3, 5},      // S5: p/2
    {5, 6, 7.25f, 7.5f, 8, 10},     // S6: p/2 + 5
    {10, 6, 1, 0, 10, 10},          // S7: 10 - 2p up to the middle
    {10, 10, 10, 10, 8, 0},         // S8: 20 - 2p from the middle
    {0, 4, 9, 10, 10, 10},          // S9: 2p up to the middle
    {10, 10, 10, 0, 2, 10},         // S10: 2p - 10 from the middle
};

TEST_F(CellTest, FloorAndCeilingDepthsFollowEachShapeAcrossItsCell)
{
    // The third family of floor codes does not run in shape order, so its pairs are listed here.
    // The other codes are counted up from 0x81, 0x8D and, for ceilings, 0xB5. The third shape,
    // with s = 2, has 0x83, 0x8F, 0xA4 and 0xA6 as floors and 0xB7 as its ceiling.
    const uint8_t third[10][2] = {{0xA0, 0xA1}, {0xA2, 0xA3}, {0xA4, 0xA6}, {0xA5, 0xA7}, {0xA8, 0xAA},
                                  {0xA9, 0xAB}, {0xAC, 0xAE}, {0xAD, 0xAF}, {0xB0, 0xB2}, {0xB1, 0xB3}};
    for (int s = 0; s < 10; s++) {
        const uint8_t floors[4] = {uint8_t(0x81 + s), uint8_t(0x8D + s), third[s][0], third[s][1]};
        const uint8_t ceiling = uint8_t(0xB5 + s);
        for (int p = 0; p < 6; p++) {
            SCOPED_TRACE(::testing::Message() << "shape " << s + 1 << " at x " << shape_positions[p]);
            for (uint8_t code : floors) {
                EXPECT_EQ(coll_cell_floor_depth(code, shape_positions[p]), shape_depths[s][p]) << int(code);
                // A floor slope leaves no ceiling depth, and a ceiling slope below leaves no floor
                // depth, wherever the position lies.
                EXPECT_EQ(coll_cell_ceiling_depth(code, shape_positions[p]), 0.0f) << int(code);
            }
            EXPECT_EQ(coll_cell_ceiling_depth(ceiling, shape_positions[p]), shape_depths[s][p]);
            EXPECT_EQ(coll_cell_floor_depth(ceiling, shape_positions[p]), 0.0f);
        }
    }
    // The position is what remains of x within its cell: 4 gives 10 - 4 / 2 = 8, and 14.5 counts
    // as 4.5 and gives 7.75.
    EXPECT_EQ(coll_cell_floor_depth(0x83, 4), 8.0f);
    EXPECT_EQ(coll_cell_floor_depth(0x83, 14.5f), 7.75f);
    // Codes from 0x80 up that have no slope give 0 for the floor and 10 for the ceiling. Codes
    // below 0x80 give the opposite, and the position plays no part.
    for (uint8_t code : {0x80, 0x8B, 0x8C, 0x97, 0xB4, 0xBF, 0xC0, 0xF4}) {
        EXPECT_EQ(coll_cell_floor_depth(code, 3), 0.0f) << int(code);
        EXPECT_EQ(coll_cell_ceiling_depth(code, 3), 10.0f) << int(code);
    }
    for (uint8_t code : {0x00, 0x05, 0x7F}) {
        EXPECT_EQ(coll_cell_floor_depth(code, 3), 10.0f) << int(code);
        EXPECT_EQ(coll_cell_ceiling_depth(code, 3), 0.0f) << int(code);
    }
    EXPECT_EQ(coll_cell_ceiling_depth(0xB7, 6), 7.0f);
}

TEST_F(CellTest, WallOffsetsFollowEachShapeAndTheDirectionForWholeCells)
{
    const struct {
        std::vector<uint8_t> codes;
        float at2, at7;  // positions 2 and 7, either direction
    } slopes[] = {
        {{0x81, 0x8D, 0xA0, 0xA1, 0xB6}, 2, 7},        // p
        {{0x82, 0x8E, 0xA2, 0xA3, 0xB5}, 8, 3},        // 10 - p
        {{0x83, 0x8F, 0xA4, 0xA6, 0xB7}, 10, 6},       // 20 - 2p past the middle
        {{0x84, 0x90, 0xA5, 0xA7, 0xB8}, 6, 10},       // 10 - 2p before it
        {{0x85, 0x91, 0xA8, 0xAA, 0xB9}, 4, 10},       // 2p before it
        {{0x86, 0x92, 0xA9, 0xAB, 0xBA}, 10, 4},       // 2p - 10 past it
        {{0x88, 0x94, 0xAD, 0xAF, 0xBD}, 1, 3.5f},     // p/2
        {{0x89, 0x95, 0xB0, 0xB2, 0xBC}, 9, 6.5f},     // 10 - p/2
        {{0xBB}, 4, 1.5f},                             // 5 - p/2
        {{0x87, 0x93, 0xAC, 0xAE, 0x8A, 0x96, 0xB1, 0xB3, 0xBE}, 6, 8.5f},  // p/2 + 5
    };
    for (const auto& s : slopes) {
        for (uint8_t code : s.codes) {
            // Slopes must answer the same for both directions, unlike the whole cells tested
            // below.
            for (bool right : {true, false}) {
                SCOPED_TRACE(::testing::Message() << "code " << int(code) << (right ? " right" : " left"));
                EXPECT_EQ(coll_cell_wall_offset(code, right, 202), s.at2);
                EXPECT_EQ(coll_cell_wall_offset(code, right, 7), s.at7);
            }
        }
    }
    // For whole cells the direction decides: a solid one gives 0 to the right and 10 to the left,
    // and an open one the reverse.
    for (uint8_t code : {0x80, 0x8B, 0x8C, 0x97, 0x9F, 0xB4, 0xBF, 0xC1, 0xF4, 0xFF}) {
        EXPECT_EQ(coll_cell_wall_offset(code, true, 204), 0.0f) << int(code);
        EXPECT_EQ(coll_cell_wall_offset(code, false, 204), 10.0f) << int(code);
    }
    for (uint8_t code : {0x00, 0x04, 0x7F}) {
        EXPECT_EQ(coll_cell_wall_offset(code, true, 204), 10.0f) << int(code);
        EXPECT_EQ(coll_cell_wall_offset(code, false, 204), 0.0f) << int(code);
    }
}

TEST_F(CellTest, ReflectedAnglesMirrorAboutTheAxis)
{
    const float deg = 3.14159265358979f / 180.0f;
    // The result is twice the axis less the direction, brought into one turn from 0 to 360
    // degrees. 2 * 90 - 30 gives 150, 2 * 10 - 350 = -330 becomes 30, and 0 - 400 becomes 320.
    const struct {
        float direction, axis, result;  // degrees
    } cases[] = {
        {30, 90, 150}, {-90, 0, 90}, {350, 10, 30}, {400, 0, 320}, {90, 90, 90},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(coll_reflect_angle(c.direction * deg, c.axis * deg) / deg, c.result, 1e-3f)
            << c.direction << " about " << c.axis;
}

}  // namespace
