// Field 5 of the demo world: a rotating twin hazard whose end sets flag 252, a
// pulsing solid wall that shatters and a wall that plays its picture strip out
// once the flag is set; and the pictures they draw.
#pragma once

#include <cstdint>
#include <vector>

#include "support/map_writer.h"

enum : int {
    DEMO_HAZARD_FLAG = 252,  // set once both orbs are down
    // The walls' strip of four 40 x 60 pictures on field 5's second area picture,
    // in the rows under the creature cells and the attract sequence's light.
    DEMO_WALL_STRIP_X = 500,
    DEMO_WALL_STRIP_Y = 240,
};

void demo_hazards(MapScreenDesc& screen);
// The orbs' two 20 x 20 glows at (280, 112) and (300, 112) of "02comenemy.png".
void demo_paint_twin_cells(std::vector<uint8_t>& rgba, int width);
// The ward's three cells on "01effect.png": a 40 x 40 ring at (820, 40), an 80 x
// 80 halo at (680, 40) and a 20 x 80 bar at (660, 40).
void demo_paint_ward_cells(std::vector<uint8_t>& rgba, int width);
// The walls' strip on an area picture of width texels.
void demo_paint_wall_strip(std::vector<uint8_t>& rgba, int width);
