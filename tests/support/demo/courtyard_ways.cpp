#include "support/demo/courtyard_ways.h"

#include <vector>

#include "support/demo/world.h"

namespace {

constexpr int CHAMBER_FLOOR_Y = 440;  // the top of the floor of the chamber and the courtyard's first screen

MapPlacementDesc place(uint16_t type, std::vector<int16_t> params, int x, int y)
{
    MapPlacementDesc p;
    p.type = type;
    p.params = std::move(params);
    p.x_units = uint16_t(x / 20);
    p.y_units = uint16_t(y / 20);
    return p;
}

// A gate into guardian room `slot` with the guardian's values p1.. and both
// halves of its exit table leading back to the tile beside it.
MapPlacementDesc gate(int16_t slot, std::vector<int16_t> guardian, int x, int y, int16_t screen_place,
                      int16_t tile_place, uint16_t seen, uint16_t entered)
{
    std::vector<int16_t> params(32, 0);
    params[0] = slot;
    for (size_t i = 0; i < guardian.size(); i++)
        params[1 + i] = guardian[i];
    const int16_t exit[4] = {1, screen_place, tile_place, 0};
    for (int i = 0; i < 8; i++)
        params[size_t(24 + i)] = exit[i % 4];
    MapPlacementDesc g = place(201, params, x, y);
    // The gates stand once the courtyard is armed.
    g.conds = {{DEMO_COURTYARD_ARMED_FLAG, 1, 0}};
    g.actions = {{seen, 1, 0}, {entered, 1, 0}};
    return g;
}

}  // namespace

void demo_courtyard_ways(MapRoomDesc& court)
{
    // Down into the gate chamber, once the courtyard is armed.
    MapPlacementDesc door = place(196, {1, DEMO_GATE0_ROOM, 0, DEMO_GATE0_LANDING_X, CHAMBER_FLOOR_Y - 68, 1, 0},
                                  DEMO_GATE0_DOOR_X, CHAMBER_FLOOR_Y - 20);
    door.conds = {{DEMO_COURTYARD_ARMED_FLAG, 1, 0}};
    court.screens[0].placements.push_back(door);
    demo_mark_way(court, DEMO_MARK_ENTRANCE, DEMO_GATE0_DOOR_X, CHAMBER_FLOOR_Y - 40);

    constexpr int y = DEMO_LOWER_FLOOR_Y;
    std::vector<MapPlacementDesc>& crypt = court.screens[2].placements;
    // The keeper's words (text 15, which gives item 19) for item 20 used in front
    // of the talk point; talking sets flag 136.
    MapPlacementDesc talk = place(158, {15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 60}, DEMO_TALK_X, y - 20);
    talk.actions = {{DEMO_TALKED_FLAG, 1, 0}};
    crypt.push_back(talk);
    // The statue reads the founders' slate (text 16).
    crypt.push_back(place(159, {16, 0, 0, 0, 0, 0, 0, 0, 0}, DEMO_STATUE_X, y));
    crypt.push_back(place(182, {-1}, DEMO_SAVE_X, y));
    // Down into the broken stair (field 1, room 1), keeping no music.
    crypt.push_back(place(196, {1, 1, 0, 300, 100, 1, 0}, DEMO_ENTRANCE_X, y + 20));
    // None of them draws a picture of its own (the statue only while it
    // glows): the crypt's tiles show where each lies. The talk point's sign
    // stands over the ramp.
    demo_mark_way(court, DEMO_MARK_TALK, DEMO_TALK_X, y - 20);
    demo_mark_way(court, DEMO_MARK_STATUE, DEMO_STATUE_X, y);
    demo_mark_way(court, DEMO_MARK_SAVE, DEMO_SAVE_X, y);
    demo_mark_way(court, DEMO_MARK_ENTRANCE, DEMO_ENTRANCE_X, y);

    std::vector<MapPlacementDesc>& gate_screen = court.screens[3].placements;
    // Up at either warp zone moves the player to the other (same screen: screen x
    // 340 and 80, the player's y 392).
    gate_screen.push_back(place(152, {0, 1, 2, 3, DEMO_WARP_B_X - 640, 400}, DEMO_WARP_A_X, y));
    gate_screen.push_back(place(152, {0, 1, 2, 3, DEMO_WARP_A_X - 640, 400}, DEMO_WARP_B_X, y));
    // Two by three cells leading to the ruins' entry through a passage of kind 0.
    gate_screen.push_back(place(151, {1, 0, 0, 300, 392, 2, 3, 0, 0}, DEMO_PASSAGE_X, y - 20));
    // Guardian room 10, which never has a guardian: the room lets go of the player
    // at once and leaves through the second half.
    gate_screen.push_back(
        gate(10, {}, DEMO_GATE10_X, y, 203, 2520, DEMO_GATE10_SEEN_FLAG, DEMO_GATE10_ENTERED_FLAG));
}

MapRoomDesc demo_gate_chamber()
{
    MapRoomDesc room = demo_plain_room(1, 1);
    room.screens[0].name = map_name_codes("Gate Chamber");
    // Guardian 0: level 0, 30 life, contact damage 2, orb power 1, orb damage 2:
    // a new player with the first weapon and 32 life beats it. Both exits lead
    // back into the chamber beside the gate, as the hall's gates lead back
    // beside theirs.
    room.screens[0].placements = {gate(0, {0, 30, 2, 1, 2}, DEMO_GATE0_X, DEMO_GATE0_Y, DEMO_GATE0_ROOM * 100,
                                       DEMO_GATE0_RETURN_TILE, DEMO_GATE0_SEEN_FLAG, DEMO_GATE0_ENTERED_FLAG)};
    // The way out: a hole in the floor right of the gate, down into the
    // courtyard's first screen, clear of its ledge and beside its doorway.
    constexpr int hole = DEMO_GATE0_HOLE_X / 10, hole_end = hole + 6, floor_cell = CHAMBER_FLOOR_Y / 10;
    map_fill_cells(room, hole, floor_cell, hole_end, floor_cell + 4, 0);
    map_fill_tiles(room.layers[0], 0, hole / 2, floor_cell / 2, hole_end / 2, floor_cell / 2 + 2, 0);
    const uint8_t out[4][3] = {{1, 2, 0}, {1, 2, 0}, {1, 2, 0}, {1, 2, 0}};
    demo_room_link(room, 1, DEMO_GATE0_ROOM, 1, out);
    return room;
}
