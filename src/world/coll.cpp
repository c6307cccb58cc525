#include "world/coll.h"

uint8_t dyn_collision_grid[COLL_GRID_COLUMNS * COLL_GRID_ROWS] = {};
