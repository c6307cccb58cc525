// Terrain cells: the dynamic collision grid that objects write over the map.
#pragma once
#include <cstdint>

enum : int {
    COLL_GRID_COLUMNS = 64,
    COLL_GRID_ROWS = 48,
};

// One byte per cell of the current screen, column by column (cell (c, r) at
// c * 48 + r); 0 leaves the map's cell.
extern uint8_t dyn_collision_grid[COLL_GRID_COLUMNS * COLL_GRID_ROWS];
