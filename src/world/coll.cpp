/*
 * Answers which terrain lies at a point or in a rectangle of the current screen, and turns a slope
 * cell's code into a surface position. A point lookup goes from pixels to a cell, reads the
 * dynamic grid first and, unless that value settles the matter, reads the map cell and merges the
 * two by a fixed priority. The map cell comes from the guardian map or from the room at the view's
 * scroll, chosen anew on each query from the flag words. The floor, ceiling and wall profiles
 * share one table of shapes per code, built at compile time.
 */
#include "world/coll.h"

#include <cstring>

#include "data/mapfile.h"
#include "render/view.h"
#include "world/bossroom_state.h"
#include "world/flags.h"
#include "world/room.h"
#include "world/world.h"

uint8_t dyn_collision_grid[COLL_GRID_COLUMNS * COLL_GRID_ROWS] = {};
uint16_t coll_player_cell_column = 0;
uint16_t coll_player_cell_row = 0;

namespace {

constexpr float RAD_TO_DEG = 180.0f / 3.14159265358979f;
constexpr float TWO_PI = 6.28318530717959f;

// Wall-face rules of coll_cell_wall_offset, p the in-cell position.
enum WallRule : uint8_t {
    WALL_OPEN,          // no terrain
    WALL_SOLID,         // the whole cell
    WALL_P,             // p
    WALL_10_MINUS_P,    // 10 - p
    WALL_STEEP_RIGHT,   // 20 - 2p past the middle
    WALL_STEEP_LEFT,    // 10 - 2p before the middle
    WALL_RISE_LEFT,     // 2p before the middle
    WALL_RISE_RIGHT,    // 2p - 10 past the middle
    WALL_HALF_P,        // p / 2
    WALL_10_MINUS_HALF, // 10 - p / 2
    WALL_5_MINUS_HALF,  // 5 - p / 2
    WALL_HALF_PLUS_5,   // p / 2 + 5
};

// Per code: the floor shape 1..10 (S1..S10), the ceiling shape 11..20 (C1..C10),
// or 0; and the wall rule.
struct CellShapes {
    uint8_t shape[256];
    uint8_t wall[256];
};

constexpr CellShapes make_cell_shapes()
{
    CellShapes t{};
    for (int k = 1; k <= 10; k++) {
        t.shape[0x80 + k] = uint8_t(k);  // 0x81..0x8A
        t.shape[0x8C + k] = uint8_t(k);  // 0x8D..0x96
        t.shape[0xB4 + k] = uint8_t(10 + k);  // 0xB5..0xBE
    }
    // The third family has each shape under two codes.
    const uint8_t third[10][2] = {{0xA0, 0xA1}, {0xA2, 0xA3}, {0xA4, 0xA6}, {0xA5, 0xA7}, {0xA8, 0xAA},
                                  {0xA9, 0xAB}, {0xAC, 0xAE}, {0xAD, 0xAF}, {0xB0, 0xB2}, {0xB1, 0xB3}};
    // Both codes of a pair get the same shape: 0xA4 and 0xA6 both become shape 3.
    for (int k = 0; k < 10; k++)
        t.shape[third[k][0]] = t.shape[third[k][1]] = uint8_t(k + 1);

    const uint8_t floor_walls[10] = {WALL_P,         WALL_10_MINUS_P, WALL_STEEP_RIGHT, WALL_STEEP_LEFT,
                                     WALL_RISE_LEFT, WALL_RISE_RIGHT, WALL_HALF_PLUS_5, WALL_HALF_P,
                                     WALL_10_MINUS_HALF, WALL_HALF_PLUS_5};
    const uint8_t ceiling_walls[10] = {WALL_10_MINUS_P, WALL_P, WALL_STEEP_RIGHT, WALL_STEEP_LEFT,
                                       WALL_RISE_LEFT, WALL_RISE_RIGHT, WALL_5_MINUS_HALF, WALL_10_MINUS_HALF,
                                       WALL_HALF_P, WALL_HALF_PLUS_5};
    // Codes below 0x80 keep the zero of the initialiser, which is WALL_OPEN. A terrain code
    // without a shape becomes solid, and 0xB5, with shape 11, takes the first ceiling rule.
    for (int c = 0x80; c < 256; c++) {
        int s = t.shape[c];
        t.wall[c] = s == 0 ? uint8_t(WALL_SOLID) : s <= 10 ? floor_walls[s - 1] : ceiling_walls[s - 11];
    }
    return t;
}

constexpr CellShapes cell_shapes = make_cell_shapes();

// Depth of profile k (S1..S10, or C1..C10 which share the formulas) at p.
float coll_profile(int k, float p)
{
    // Shapes 1 and 2 cross the whole cell, 3 to 6 cover half its height, and 7 to 10 slope in one
    // half and give 10 in the other. Shape 7 gives 6 at p = 2 and 10 at p = 8.
    switch (k) {
    case 1: return 10.0f - p;
    case 2: return p;
    case 3: return 10.0f - p / 2.0f;
    case 4: return 5.0f - p / 2.0f;
    case 5: return p / 2.0f;
    case 6: return p / 2.0f + 5.0f;
    case 7: return p <= 5.0f ? 10.0f - 2.0f * p : 10.0f;
    case 8: return p >= 5.0f ? 20.0f - 2.0f * p : 10.0f;
    case 9: return p <= 5.0f ? 2.0f * p : 10.0f;
    default: return p >= 5.0f ? 2.0f * p - 10.0f : 10.0f;
    }
}

// Callers pass a screen x or one of the cell edges 0 and 10: those stay, a
// screen x becomes its position within its cell, fraction kept.
float coll_in_cell(float x)
{
    if (x <= 10.0f)
        return x;
    // Subtracting the cell's left edge keeps the fraction: 234.5 less 230 gives 4.5.
    int xi = int(x);
    return x - float(xi - xi % 10);
}

bool coll_dyn_only()
{
    return (flag_words[2] & COLL_FW2_DYN_ONLY) != 0;
}

// Where the map cells of the current screen come from: the guardian room (one
// screen, no scroll) or the current room offset by the screens of the view's scroll.
struct CollMapView {
    const RoomMap* map;
    int column_offset, row_offset;
};

// A guardian room without a map of its own keeps the room's cells.
bool coll_in_boss_map()
{
    // The flag bit alone is not enough: without a map that has a room, the queries fall back to
    // the current room.
    return (flag_words[1] & COLL_FW1_BOSSROOM) && boss_map && boss_map->rooms && boss_map->room_count;
}

CollMapView coll_map_view()
{
    if (coll_in_boss_map())
        return {boss_map->rooms, 0, 0};
    const ViewRecord& v = view_records[view_index & 1];
    // The conversion drops the part of a screen already scrolled, so the offset moves in whole
    // screens: a scroll of one and a half screen widths gives sx 1 and a column offset of 64.
    int sx = int(v.scroll_x / float(ROOM_SCREEN_WIDTH));
    int sy = int(v.scroll_y / float(ROOM_SCREEN_HEIGHT));
    return {room_map(cur_field, cur_room), COLL_GRID_COLUMNS * sx, COLL_GRID_ROWS * sy};
}

uint8_t coll_map_cell(int column, int row)
{
    CollMapView v = coll_map_view();
    return room_map_cell(v.map, column + v.column_offset, row + v.row_offset);
}

// The dynamic value wins from 127 up (127 itself opens a terrain cell), terrain
// of the map wins over lesser dynamic values, and any other dynamic value wins
// over the map's area codes.
uint8_t coll_combine(uint8_t dyn, uint8_t map)
{
    // A value of 0x7F over map code 0x80 returns 0x7F, which lacks the terrain bit, so the cell
    // reads as open. A value of 3 over 0x80 returns 0x80, and 3 over area code 12 returns 3.
    if (dyn >= COLL_DYN_OPEN)
        return dyn;
    if (map & COLL_TERRAIN_BIT)
        return map;
    return dyn ? dyn : map;
}

// The cell (column, row) of the screen, both in range.
uint8_t coll_screen_cell(int column, int row)
{
    uint8_t dyn = dyn_collision_grid[column * COLL_GRID_ROWS + row];
    // In dynamic-only mode even a 0 is final, so the map is not read at all.
    if (coll_dyn_only() || dyn >= COLL_DYN_OPEN)
        return dyn;
    return coll_combine(dyn, coll_map_cell(column, row));
}

bool coll_on_screen(float x, float y)
{
    // Written so that a NaN is off screen too.
    return x >= 0.0f && x <= 639.0f && y >= 0.0f && y <= 479.0f;
}

}  // namespace

void coll_reset()
{
    coll_dyngrid_clear();
    coll_player_cell_column = 0;
    coll_player_cell_row = 0;
}

// ---- lookups ----

uint8_t coll_cell_at(float x, float y)
{
    if (!coll_on_screen(x, y))
        return 0;
    return coll_screen_cell(int(x) / COLL_CELL, int(y) / COLL_CELL);
}

uint8_t coll_player_cell_at(float x, float y)
{
    // A point off the screen leaves the remembered column and row as they were.
    if (!coll_on_screen(x, y))
        return 0;
    int column = int(x) / COLL_CELL, row = int(y) / COLL_CELL;
    // Kept in dynamic-only mode too: the slope snap puts the feet on this row, and
    // a guardian's arena floor exists only in the dynamic grid.
    coll_player_cell_column = uint16_t(column);
    coll_player_cell_row = uint16_t(row);
    if (coll_dyn_only())
        return dyn_collision_grid[column * COLL_GRID_ROWS + row];
    return coll_screen_cell(column, row);
}

void coll_cell_into(int32_t x, int32_t y, uint8_t* out)
{
    // The unsigned conversion turns -1 into 65535, so one comparison per axis also rejects small
    // negative coordinates.
    uint16_t ux = uint16_t(x), uy = uint16_t(y);
    if (ux > 639 || uy > 479 || coll_dyn_only())
        return;
    *out = coll_map_cell(ux / COLL_CELL, uy / COLL_CELL);
}

uint8_t coll_cell_at_room_point(float x, float y)
{
    const ViewRecord& view = view_records[view_index & 1];
    // The room's size is in tiles, hence the factor. The negated form also sends a NaN to the 0
    // result.
    if (!(x >= 0.0f && x < view.room_width * float(MAP_TILE) && y >= 0.0f && y < view.room_height * float(MAP_TILE)))
        return 0;
    int xi = int(x), yi = int(y);
    uint8_t dyn, map;
    if (coll_in_boss_map()) {
        // The guardian map is a single screen, so the room point is folded onto it by the
        // remainder, and the same cell serves both the grid and the map.
        int column = xi % ROOM_SCREEN_WIDTH / COLL_CELL, row = yi % ROOM_SCREEN_HEIGHT / COLL_CELL;
        dyn = coll_dyngrid_cell(column, row);
        map = room_map_cell(coll_map_view().map, column, row);
    } else {
        float sx, sy;
        room_get_scroll(view_index, &sx, &sy);
        // The grid covers the screen, so the scroll is taken off first. The remainder can be
        // negative for a point left of or above the view, and coll_dyngrid_cell answers 0 for
        // that.
        dyn = coll_dyngrid_cell(int(float(xi) - sx) / COLL_CELL % COLL_GRID_COLUMNS,
                                int(float(yi) - sy) / COLL_CELL % COLL_GRID_ROWS);
        // The map is read by room cell, so no scroll enters here.
        map = room_map_cell(room_map(cur_field, cur_room), xi / COLL_CELL, yi / COLL_CELL);
    }
    return coll_dyn_only() ? dyn : coll_combine(dyn, map);
}

// ---- the dynamic grid ----

uint8_t coll_dyngrid_cell(int32_t column, int32_t row)
{
    // As unsigned numbers, negative indices become huge and fail the same test as those past the
    // end.
    if (uint32_t(column) >= COLL_GRID_COLUMNS || uint32_t(row) >= COLL_GRID_ROWS)
        return 0;
    return dyn_collision_grid[column * COLL_GRID_ROWS + row];
}

void coll_dyngrid_clear()
{
    std::memset(dyn_collision_grid, 0, sizeof dyn_collision_grid);
}

void coll_dyngrid_fill(float x, float y, int32_t columns, int32_t rows, uint8_t value)
{
    // The sums are held in 64 bits so that a very large column or row count cannot overflow before
    // the cut.
    int64_t c0 = int(x) / COLL_CELL, r0 = int(y) / COLL_CELL;
    // The ends are worked out before the starts are raised to 0, so a part off the screen is cut
    // away and not shifted in: x = -20 with 5 columns gives -2 to 3 and fills columns 0 to 2.
    int64_t c1 = c0 + columns, r1 = r0 + rows;
    if (c0 < 0)
        c0 = 0;
    if (r0 < 0)
        r0 = 0;
    if (c1 > COLL_GRID_COLUMNS)
        c1 = COLL_GRID_COLUMNS;
    if (r1 > COLL_GRID_ROWS)
        r1 = COLL_GRID_ROWS;
    for (int64_t c = c0; c < c1; c++)
        for (int64_t r = r0; r < r1; r++)
            dyn_collision_grid[c * COLL_GRID_ROWS + r] = value;
}

void coll_dyngrid_mark_wall(float x, float y, bool mark, int32_t rows)
{
    if (!mark) {
        coll_dyngrid_fill(x, y, 4, rows, 0);
        return;
    }
    // The values 1 to 4 are area codes, so terrain in the map still wins over the strip in
    // coll_combine.
    for (int k = 0; k < 4; k++)
        coll_dyngrid_fill(x + float(COLL_CELL * k), y, 1, rows, uint8_t(k + 1));
}

void coll_stamp_tile_block(const RoomMap* block, float x, float y, bool erase)
{
    // A block that is null, has no layers or names a main layer it does not have stamps nothing.
    if (!block || !block->layers || block->main_layer >= block->layer_count)
        return;
    int xi = int(x), yi = int(y);
    // Moves a position inside a tile back to the tile's edge. A negative coordinate has no
    // positive remainder and stays as it is.
    if (xi % MAP_TILE > 0)
        xi -= xi % MAP_TILE;
    if (yi % MAP_TILE > 0)
        yi -= yi % MAP_TILE;
    const MapLayer& main = block->layers[block->main_layer];
    int width = main.width * MAP_TILE, height = main.height * MAP_TILE;
    // Cuts the block at the screen's right edge. A block that starts beyond it gets a negative
    // width, and the loops below do nothing.
    if (width > ROOM_SCREEN_WIDTH - xi)
        width = ROOM_SCREEN_WIDTH - xi;
    if (height > ROOM_SCREEN_HEIGHT - yi)
        height = ROOM_SCREEN_HEIGHT - yi;
    for (int l = 0; l < height; l += COLL_CELL) {
        for (int o = 0; o < width; o += COLL_CELL) {
            // Open cells of the block are skipped when stamping and when erasing, so whatever the
            // grid holds under them survives. Erasing clears the other cells whoever wrote them.
            uint8_t code = room_map_cell(block, o / COLL_CELL, l / COLL_CELL);
            if (code)
                coll_dyngrid_fill(float(xi + o), float(yi + l), 1, 1, erase ? 0 : code);
        }
    }
}

// ---- rectangle scans ----

uint8_t coll_rect_solid(float x, float y, int32_t width, int32_t height)
{
    // Cuts the rectangle at the screen edge: x = 600 with width 50 becomes width 40, so the inner
    // probes run from 600 to 630 and those on the right edge, at 640, read as 0.
    if (int(x) + width > 639) {
        width = 640 - int(x);
        x = float(int(x));
    }
    if (y + float(height) > 479.0f) {
        height = 480 - int(y);
        y = float(int(y));
    }
    // Probes are at most one cell apart, so no column or row between the first and last probe is
    // stepped over.
    for (int co = 0; co < width; co += COLL_CELL) {
        for (int ro = 0; ro < height; ro += COLL_CELL) {
            uint8_t code = coll_cell_at(x + float(co), y + float(ro));
            if (code & COLL_TERRAIN_BIT)
                return code;
        }
    }
    // The steps above stop short of the right edge, which needs its own pass: a width of 25 is
    // probed at 0, 10 and 20, and here at 25.
    for (int ro = 0; ro < height; ro += COLL_CELL) {
        uint8_t code = coll_cell_at(x + float(width), y + float(ro));
        if (code & COLL_TERRAIN_BIT)
            return code;
    }
    return coll_cell_at(x + float(width), y + float(height));
}

// From 23.5 over 20 pixels, start is 23 and extra is 1, so first is 2 and end is 53 / 10 = 5:
// cells 2, 3 and 4. From 23 over -20, start is 4 and the cells are 0, 1 and 2.
void coll_hit_span(float v, int32_t extent, int32_t limit, int& first, int& end)
{
    int vi = int(v);
    int start, extra = 0;
    if (extent >= 0) {
        start = vi;
        if (v - float(vi) > 0.0f)
            extra = 1;
    } else {
        start = v - float(vi + extent) > 0.0f ? vi + extent + 1 : vi + extent;
        extent = -extent;
    }
    first = start / COLL_CELL;
    // Adding 9 rounds up, so a cell that is only partly covered still counts. The sum is made in
    // 64 bits to keep a large extent from overflowing.
    end = int((int64_t(start) + extra + extent + 9) / COLL_CELL);
    if (first < 0)
        first = 0;
    if (end > limit)
        end = limit;
}

uint8_t coll_rect_hits_terrain(float x, float y, int32_t extent_x, int32_t extent_y)
{
    int c0, c1, r0, r1;
    // Column 63 and row 47 are never scanned.
    coll_hit_span(x, extent_x, COLL_GRID_COLUMNS - 1, c0, c1);
    coll_hit_span(y, extent_y, COLL_GRID_ROWS - 1, r0, r1);
    bool dyn_only = coll_dyn_only();
    // Fetched once for the whole scan, since neither the flags nor the scroll change inside the
    // loops.
    CollMapView view = coll_map_view();
    // Stays 0 when the rectangle covers no cell of the grid, so the caller sees open space.
    uint8_t last = 0;
    for (int c = c0; c < c1; c++) {
        for (int r = r0; r < r1; r++) {
            uint8_t dyn = dyn_collision_grid[c * COLL_GRID_ROWS + r];
            last = dyn;
            // The dynamic value and the map value are tested one after the other here, without
            // coll_combine. Slopes do not stop the scan, but one examined last is still returned
            // with its terrain bit set.
            if (coll_solid_kind_class(dyn))
                return dyn;
            if (dyn_only)
                continue;
            uint8_t map = room_map_cell(view.map, c + view.column_offset, r + view.row_offset);
            last = map;
            if (coll_solid_kind_class(map))
                return map;
        }
    }
    return last;
}

// ---- classes ----

bool coll_solid_kind_class(uint8_t code)
{
    // Slope and ceiling codes are left out, so a box scanned with this class can overlap them.
    return code == COLL_SOLID || code == COLL_SOLID_LOW_GRIP || code == COLL_DEADLY || code == COLL_DEADLY_B ||
           code >= 0xF4;
}

bool coll_is_plain_solid(uint8_t code)
{
    // Narrower than coll_solid_kind_class: the low-grip code and those from 0xF4 up do not count.
    return code == COLL_SOLID || code == COLL_DEADLY || code == COLL_DEADLY_B;
}

// Not the same set as coll_floor_shape: 0x87 to 0x8A have a floor shape but are not counted here.
bool coll_is_slope_kind(uint8_t code)
{
    return (code >= 0x81 && code <= 0x86) || (code >= 0x8D && code <= 0x96) || (code >= 0xA0 && code <= 0xB3);
}

bool coll_is_area_group_start(uint8_t code)
{
    // The groups are runs of four codes, 1 to 4, 10 to 13 and 21 to 24. The first is also what
    // coll_dyngrid_mark_wall writes across its columns.
    return code == 1 || code == 10 || code == 21;
}

bool coll_is_area_group_end(uint8_t code)
{
    return code == 4 || code == 13 || code == 24;
}

// The first three codes of each group. The two middle ones, such as 2 and 3, belong to the upper
// band as well.
bool coll_is_area_lower_band(uint8_t code)
{
    return (code >= 1 && code <= 3) || (code >= 10 && code <= 12) || (code >= 21 && code <= 23);
}

bool coll_is_area_upper_band(uint8_t code)
{
    return (code >= 2 && code <= 4) || (code >= 11 && code <= 13) || (code >= 22 && code <= 24);
}

int coll_floor_shape(uint8_t code)
{
    int s = cell_shapes.shape[code];
    // Ceiling shapes are numbered from 11, so they report 0 like any code without a floor slope.
    return s <= 10 ? s : 0;
}

// ---- profiles ----

float coll_cell_floor_depth(uint8_t code, float x)
{
    if (!(code & COLL_TERRAIN_BIT))
        return 10.0f;
    // Terrain without a floor shape, ceiling slopes included, has its floor at the cell's top.
    // Code 0x81 at x = 234.5 has shape 1 and p = 4.5, which gives 5.5.
    int shape = coll_floor_shape(code);
    return shape ? coll_profile(shape, coll_in_cell(x)) : 0.0f;
}

float coll_cell_ceiling_depth(uint8_t code, float x)
{
    if (!(code & COLL_TERRAIN_BIT))
        return 0.0f;
    int shape = cell_shapes.shape[code];
    if (shape == 0)
        return 10.0f;
    // Taking 10 off brings a ceiling shape to its profile: 0xB6 has shape 12, so at x = 234
    // profile 2 gives 4. Floor slopes have no ceiling.
    return shape > 10 ? coll_profile(shape - 10, coll_in_cell(x)) : 0.0f;
}

float coll_cell_wall_offset(uint8_t code, bool rightward, float x)
{
    // An open cell answers with its far side for the direction of travel, and a solid one, in the
    // default case below, with its near side. Slopes give the same offset both ways.
    if (!(code & COLL_TERRAIN_BIT))
        return rightward ? 10.0f : 0.0f;
    float p = coll_in_cell(x);
    switch (cell_shapes.wall[code]) {
    case WALL_P: return p;
    case WALL_10_MINUS_P: return 10.0f - p;
    // The comparisons are strict, so p = 5 gives 10 under each of the four half-cell rules, while
    // coll_profile gives 0 there for shapes 7 and 10.
    case WALL_STEEP_RIGHT: return p > 5.0f ? 20.0f - 2.0f * p : 10.0f;
    case WALL_STEEP_LEFT: return p < 5.0f ? 10.0f - 2.0f * p : 10.0f;
    case WALL_RISE_LEFT: return p < 5.0f ? 2.0f * p : 10.0f;
    case WALL_RISE_RIGHT: return p > 5.0f ? 2.0f * p - 10.0f : 10.0f;
    case WALL_HALF_P: return p / 2.0f;
    case WALL_10_MINUS_HALF: return 10.0f - p / 2.0f;
    case WALL_5_MINUS_HALF: return 5.0f - p / 2.0f;
    case WALL_HALF_PLUS_5: return p / 2.0f + 5.0f;
    default: return rightward ? 0.0f : 10.0f;
    }
}

float coll_reflect_angle(float direction, float axis)
{
    // One turn is added or taken off, so the direction must lie within a turn of the range 0 to 2
    // pi.
    if (direction < 0.0f)
        direction += TWO_PI;
    if (direction > TWO_PI)
        direction -= TWO_PI;
    float d = direction * RAD_TO_DEG, a = axis * RAD_TO_DEG;
    float e = d - a;
    if (e < 0.0f)
        e += 360.0f;
    // This is twice the axis less the direction, modulo a full turn: direction 30 and axis 90 give
    // e = 300 and a result of 150 degrees. With both at 0 the result is a full turn, not 0.
    float result = a + (360.0f - e);
    if (result > 360.0f)
        result -= 360.0f;
    return result / RAD_TO_DEG;
}
