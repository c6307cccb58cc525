// Field 2's moving-terrain room (room 1 of the demo world's field 2): one screen
// with a floor, a ledge and a dip in the floor. A flag timer sends a right bar
// out and back every second and a half; a second one opens a trapdoor over the
// dip every two seconds. A push block dropped onto a raised switch presses it,
// which sends a down bar out of the ceiling. Two push blocks stand stacked on
// the floor, and a large stone block on the ledge shatters when it is pushed
// off. Every exit leads back to the field's first room.
#pragma once

#include <cstdint>
#include <vector>

#include "support/map_writer.h"

enum : int {
    // The trapdoor's pictures on the second area picture of graphics 0: closed
    // (40 x 20) at the origin, the first drop (40 x 30) under it, the last three
    // (40 x 60 each) to its right.
    DEMO_TRAPDOOR_TEXEL_X = 640,
    DEMO_TRAPDOOR_TEXEL_Y = 200,
    // Flags: the right bar's (the first timer's), the trapdoor's (the second
    // timer's), the switch's and the down bar's (set by the switch).
    DEMO_TERRAIN_RIGHT_BAR_FLAG = 170,
    DEMO_TERRAIN_TRAPDOOR_FLAG = 171,
    DEMO_TERRAIN_SWITCH_FLAG = 172,
    DEMO_TERRAIN_DOWN_BAR_FLAG = 173,
};

MapRoomDesc demo_terrain_room();
// The trapdoor's pictures into RGBA rows `width` texels wide.
void demo_paint_trapdoor_cells(std::vector<uint8_t>& rgba, int width);
