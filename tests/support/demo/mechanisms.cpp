#include "support/demo/mechanisms.h"

namespace {

enum : int {
    CELL_SOLID = 0x80,
    TILE_WALL = 52 | 1 << 11,  // the demo sheet's wall stone, alpha-blended
    // The pillar that hides the weapon switch, in 10-pixel cells.
    PILLAR_LEFT = 12,
    PILLAR_TOP = 38,
    PILLAR_RIGHT = 16,
    PILLAR_BOTTOM = 44,
};

// Action code 0 sets the flag; condition code 0 tests it for the value, 64 for
// any other value.
MapFlagOpDesc set(uint16_t flag, uint8_t value) { return {flag, value, 0}; }
MapFlagOpDesc is(uint16_t flag, uint8_t value) { return {flag, value, 0}; }
MapFlagOpDesc is_not(uint16_t flag, uint8_t value) { return {flag, value, 64}; }

}  // namespace

std::vector<MapPlacementDesc> demo_mechanism_placements()
{
    std::vector<MapPlacementDesc> out;
    // In the east wall, a little above a player standing at its foot: the bolt
    // sets off leftward and zig-zags along the floor across the screen.
    out.push_back(map_placement(149, {DEMO_MECH_BOLT_FLAG, 1, 1}, 31, 17));
    // Half a second standing within 540..620 sets the trap's flag.
    out.push_back(map_placement(20, {0, 30, 0, 0, 4, 5}, 27, 17, {set(DEMO_MECH_BOLT_FLAG, 1)}));
    // The switch covers the pillar (40 x 60): three blows of any of the
    // player's weapons, from any side, with sparks and dust.
    out.push_back(map_placement(18, {1, 1, 3, 4, 16, 0, 2, 3, 7, 9, 0, 0}, 6, 19, {set(DEMO_MECH_BLAST_FLAG, 1)}));
    // Full size over the pillar, two frames a picture, 2 points of damage; it
    // clears its own condition, so each trigger of the switch sets it off again.
    out.push_back(map_placement(180, {100, 0, 1, 0, 0, 2, 85}, 4, 12, {set(DEMO_MECH_BLAST_FLAG, 0)},
                                {is(DEMO_MECH_BLAST_FLAG, 1)}));
    // 80 x 20 over the ramp, sinking 40 pixels under the player at 1 a frame.
    out.push_back(map_placement(
        51, {0, 0, 5, 40, 800, 100, 100, 0, 400, 40, 80, 20, 80, 20, 0, 90, 14, 90, 0, 91, 14, 90, 0}, 11, 18,
        {set(DEMO_MECH_PLATFORM_ARMED, 0), set(DEMO_MECH_PLATFORM_DOWN, 1), set(DEMO_MECH_PLATFORM_DOWN, 0)}));
    // 40 x 8 on the floor, raised 8 pixels; down in 8 frames, up in 16.
    out.push_back(map_placement(50, {0, -8, 8, 16, 0, 0, 620, 40, 40, 8, 40}, 16, 22,
                                {set(DEMO_MECH_PLATE_ARMED, 0), set(DEMO_MECH_PLATE_DOWN, 1),
                                 set(DEMO_MECH_PLATE_DOWN, 0), set(DEMO_MECH_PLATE_DOWN, 1)}));
    // Half a second under the ledge turns the dial +60 degrees.
    out.push_back(map_placement(20, {0, 30, 0, 0, 3, 5}, 18, 17, {set(DEMO_MECH_DIAL_COMMAND, 2)}));
    out.push_back(map_placement(157, {DEMO_MECH_DIAL_COMMAND, 1, 2, 60, 61, 62}, 21, 5,
                                {set(DEMO_MECH_DIAL_PLACE, 1), set(DEMO_MECH_DIAL_PLACE, 2),
                                 set(DEMO_MECH_DIAL_PLACE, 3), set(DEMO_MECH_DIAL_PLACE, 0)}));
    // Pushed by a player facing right; its strip from the first area picture.
    out.push_back(map_placement(15, {0, 0, 0, 560, 140}, 22, 19));
    // Five segments from the top down, slow with dust, solid to the top; its flag
    // is its first condition's, which always holds.
    out.push_back(map_placement(7, {0, 5, 0, 0, 200, 60, 0, 1}, 25, 17, {}, {is_not(DEMO_MECH_WALL_FLAG, 9)}));
    // Every three seconds: build, then remove.
    out.push_back(map_placement(13, {3, 0}, 0, 0, {set(DEMO_MECH_WALL_FLAG, 1), set(DEMO_MECH_WALL_FLAG, 3)}));
    return out;
}

void demo_mechanisms(MapRoomDesc& room)
{
    map_fill_cells(room, PILLAR_LEFT, PILLAR_TOP, PILLAR_RIGHT, PILLAR_BOTTOM, CELL_SOLID);
    map_fill_tiles(room.layers[0], 0, PILLAR_LEFT / 2, PILLAR_TOP / 2, PILLAR_RIGHT / 2, PILLAR_BOTTOM / 2, TILE_WALL);
    room.screens[0].name = map_name_codes("Mechanisms");
    for (const MapPlacementDesc& p : demo_mechanism_placements())
        room.screens[0].placements.push_back(p);
}
