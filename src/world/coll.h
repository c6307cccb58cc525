// Terrain cells: the 10 x 10-pixel collision cells of the current screen, read at
// screen points from the room's collision map and the dynamic grid that objects
// write over it, the rectangle scans, and the profiles that turn a slope cell
// into a surface height. Game thread only.
#pragma once
#include <cstdint>

struct RoomMap;

enum : int {
    COLL_GRID_COLUMNS = 64,
    COLL_GRID_ROWS = 48,
    COLL_CELL = 10,
};

// Cell codes the queries name. Bit 7 marks terrain; 0x01..0x7F are area codes.
enum : uint8_t {
    COLL_OPEN = 0x00,
    COLL_DYN_OPEN = 0x7F,   // a dynamic value that opens a terrain cell of the map
    COLL_SOLID = 0x80,
    COLL_SOLID_LOW_GRIP = 0x8C,
    COLL_DEADLY = 0xC0,
    COLL_DEADLY_B = 0xC1,
    COLL_TERRAIN_BIT = 0x80,
};

// Flag-word bits that change where the cells come from.
enum : uint32_t {
    COLL_FW1_BOSSROOM = 0x400,   // word 1: a guardian map replaces the room's cells
    COLL_FW2_DYN_ONLY = 0x4000,  // word 2: the dynamic grid alone is the terrain
};

// One byte per cell of the current screen, column by column (cell (c, r) at
// c * 48 + r); 0 leaves the map's cell.
extern uint8_t dyn_collision_grid[COLL_GRID_COLUMNS * COLL_GRID_ROWS];
// The column and row of the last cell coll_player_cell_at read.
extern uint16_t coll_player_cell_column;
extern uint16_t coll_player_cell_row;

// Start-up state: the grid open, the cell memory 0.
void coll_reset();

// ---- lookups ----
// The cell at a screen point; 0 outside 0..639 x 0..479.
uint8_t coll_cell_at(float x, float y);
// The same, remembering the cell's column and row (in dynamic-only mode too).
uint8_t coll_player_cell_at(float x, float y);
// The map's own cell (room or guardian map, never the dynamic grid) at an integer
// screen point into *out; nothing is written outside the screen or in
// dynamic-only mode.
void coll_cell_into(int32_t x, int32_t y, uint8_t* out);
// The cell at a point in room pixels; 0 outside the current view's room.
uint8_t coll_cell_at_room_point(float x, float y);

// ---- the dynamic grid ----
uint8_t coll_dyngrid_cell(int32_t column, int32_t row);
// Every cell back to 0: the map's own cells show again.
void coll_dyngrid_clear();
// Fills columns x 10 by rows x 10 pixels from the cell holding (x, y), cut to the grid.
void coll_dyngrid_fill(float x, float y, int32_t columns, int32_t rows, uint8_t value);
// A ladder strip: the values 1, 2, 3, 4 in the four columns from x, or 0 to clear it.
void coll_dyngrid_mark_wall(float x, float y, bool mark, int32_t rows);
// The collision cells of a tile block into the grid at (x, y), or 0 in their place.
void coll_stamp_tile_block(const RoomMap* block, float x, float y, bool erase);

// ---- rectangle scans ----
// The first terrain code met in a rectangle, else the code at its bottom-right
// corner; callers test bit 7.
uint8_t coll_rect_solid(float x, float y, int32_t width, int32_t height);
// The first full-solid code met in a rectangle anchored at (x, y) with signed
// extents, else the last code examined; callers test bit 7.
uint8_t coll_rect_hits_terrain(float x, float y, int32_t extent_x, int32_t extent_y);
// One axis of that scan: the cells [first, end) it covers from v over the
// signed extent, cut to [0, limit).
void coll_hit_span(float v, int32_t extent, int32_t limit, int& first, int& end);

// ---- classes ----
bool coll_solid_kind_class(uint8_t code);
bool coll_is_plain_solid(uint8_t code);
bool coll_is_slope_kind(uint8_t code);
bool coll_is_area_group_start(uint8_t code);
bool coll_is_area_group_end(uint8_t code);
bool coll_is_area_lower_band(uint8_t code);
bool coll_is_area_upper_band(uint8_t code);
// The floor-slope shape S1..S10 of a code, 0 for any other code.
int coll_floor_shape(uint8_t code);

// ---- profiles, at a screen x or the cell edges 0 and 10 ----
// How far below the cell's top its floor lies (10: no floor).
float coll_cell_floor_depth(uint8_t code, float x);
// How far below the cell's top its ceiling reaches (0: no ceiling).
float coll_cell_ceiling_depth(uint8_t code, float x);
// Where a wall face lies within the cell, for a box moving right or left.
float coll_cell_wall_offset(uint8_t code, bool rightward, float x);

// A direction mirrored about an axis, both in radians.
float coll_reflect_angle(float direction, float axis);
