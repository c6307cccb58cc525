// The player's own probes against the terrain: the ground under its feet with
// the landing points on slopes, the ceiling over its head, the move along the
// ground row with its slope snap, the step up out of solid cells, the climbing
// factor of the strip areas and the ground under a strip. They read cells
// through coll_player_cell_at, whose row memory the slope snap uses; points are
// screen points. Game thread only.
#pragma once
#include <cstdint>

struct Task;

// A probe's answer: the point, and found as 1.0 or 0.0.
struct CollPoint {
    float x, y;
    float found;
    // The probe put the player's y on a slope's surface (the feet line); the
    // caller places the body 48 pixels above it.
    bool snapped;
};

// Slots of the result block the standing ground probe publishes.
enum : int {
    CQ_GROUND_GRIP = 0,   // float: 1.0, or 0.01 on low-grip ground
    CQ_GROUND_CODE = 32,  // the code that decided the result
};

// The landing point under the feet of a falling player.
CollPoint coll_player_ground_probe(Task* player, float cx, float fy, float lx, float rx);
// The same for a standing player: a slope cell at the feet is ground whether its
// surface is reached or not, the sliding slopes move the player down, and the
// grip is published.
CollPoint coll_player_ground_probe_slide(Task* player, float cx, float fy, float lx, float rx);
CollPoint coll_player_ceiling_probe(float cx, float hy, float lx, float rx);
// Where a point falling into a slope cell lands.
CollPoint coll_slope_land_point(float x, float y, uint8_t code);
// Writes the player's y on the surface of the cell the last player lookup read;
// 1.0, 0.1 on low-grip ground, 0 for a code without a surface (y left alone).
float coll_slope_floor_y(uint8_t code, Task* player, float x);
// Moves the player along the ground row by speed x factor; the new grip, -1 when
// there is no ground, or factor when the player walked off it.
float coll_player_feet_row_test(Task* player, float ox, float oy, float angle, float speed, float factor, float lo,
                                float ro);
void coll_player_move_along_slope(Task* player, uint8_t code, float angle, float speed, float factor);
float coll_snap_up_out_of_solid(float x, float y);
// 0.45 in the area codes 10..24, else 0.6.
float coll_player_speed_factor(float x, float y);
// The highest ground under a 20-pixel strip from the map's cells alone.
bool coll_find_ground_under(float x, float y, float* out);
