#include "support/demo/crossroads.h"

#include <string>
#include <vector>

#include "support/demo/rosters.h"
#include "support/demo/world.h"

const DemoCrossroadsWay demo_crossroads_ways[DEMO_CROSSROADS_WAYS] = {
    {7, 0}, {8, 0}, {9, 0}, {13, 0}, {13, 14}, {DEMO_SECOND_LOOK_FIELD, 0}, {DEMO_OTHER_LOOK_FIELD, 0},
    {DEMO_HALL_FIELD, 0}};

namespace {

constexpr uint16_t TYPE_PICKUP = 181, TYPE_ENTRANCE = 196;
constexpr int16_t DOWN = 1, PICKUP_SOUND = 15;
constexpr int CELL = 10, PLAYER_HEIGHT = 48;
constexpr int GATE_EXIT_FIRST = 24;
constexpr int DOORWAY_ROWS = 8;  // cells of clear room over a floor that a doorway opens

// A doorway taken with down (its box reaches 10 pixels above the floor) into
// (field, room, screen 0) at (x, y), with its picture on the room's tiles.
void doorway(MapRoomDesc& room, int x, int floor_y, DemoCrossroadsWay to, int to_x, int to_y)
{
    room.screens[0].placements.push_back(map_placement(TYPE_ENTRANCE,
                                                       {to.field, to.room, 0, int16_t(to_x), int16_t(to_y), DOWN, 0},
                                                       uint16_t(x / 20), uint16_t((floor_y - 20) / 20)));
    demo_mark_way(room, DEMO_MARK_ENTRANCE, x, floor_y - 40);
}

bool solid_at(const MapRoomDesc& room, int col, int row)
{
    return room.cells[size_t(row) * room.coll_width + size_t(col)] != 0;
}

// The top row of the first floor under room to stand in columns [first,
// last] of the room's first screen, or -1.
int floor_row(const MapRoomDesc& room, int first, int last)
{
    int clear = 0;
    for (int row = 0; row < 48 && row < room.coll_height; row++) {
        bool any = false;
        for (int col = first; col <= last; col++)
            any = any || solid_at(room, col, row);
        if (any && clear >= DOORWAY_ROWS)
            return row;
        clear = any ? 0 : clear + 1;
    }
    return -1;
}

// Room pixels of the floor under the landing point.
int landing_floor(const MapRoomDesc& room)
{
    const int row = floor_row(room, (DEMO_CROSSROADS_LANDING_X + 9) / CELL, (DEMO_CROSSROADS_LANDING_X + 31) / CELL);
    return (row < 0 ? room.coll_height - 4 : row) * CELL;
}

// The row of the floor just inside the wall on one side of the room's top row
// of screens (the cells beside the two wall columns), or -1.
int wall_floor(const MapRoomDesc& room, bool right)
{
    const int col = right ? room.coll_width - 6 : 2;
    return floor_row(room, col, col + 3);
}

// An opening DOORWAY_ROWS high over the floor in a side wall of the top row.
void open_wall(MapRoomDesc& room, bool right, int floor)
{
    const int x0 = right ? room.coll_width - 2 : 0;
    map_fill_cells(room, x0, floor - DOORWAY_ROWS, x0 + 2, floor, 0);
    map_fill_tiles(room.layers[0], 0, x0 / 2, (floor - DOORWAY_ROWS) / 2, x0 / 2 + 1, floor / 2, 0);
}

// Neighbouring rooms of the field whose floors meet their shared wall at one
// height open into each other there, so that walking off the side leads on.
void chain_on_foot(MapFieldDesc& field)
{
    for (size_t r = 0; r + 1 < field.rooms.size(); r++) {
        MapRoomDesc& left = field.rooms[r];
        MapRoomDesc& right = field.rooms[r + 1];
        const int floor = wall_floor(left, true);
        if (floor < 0 || floor != wall_floor(right, false))
            continue;
        open_wall(left, true, floor);
        open_wall(right, false, floor);
    }
}

}  // namespace

void demo_crossroads(MapWorldDesc& world)
{
    MapFieldDesc& field = world.fields[DEMO_CROSSROADS_FIELD];
    field.name = "Crossroads";
    MapRoomDesc room = demo_plain_room(1, 1);
    room.screens[0].name = map_name_codes("Crossroads");
    // A flat floor under the row of doorways: the ramp taken away.
    map_fill_cells(room, DEMO_RAMP_COLUMN, DEMO_RAMP_ROW, DEMO_RAMP_COLUMN + DEMO_RAMP_CELLS, DEMO_RAMP_ROW + 1, 0);
    map_fill_tiles(room.layers[0], 0, DEMO_RAMP_COLUMN / 2, DEMO_RAMP_ROW / 2, (DEMO_RAMP_COLUMN + DEMO_RAMP_CELLS) / 2,
                   DEMO_RAMP_ROW / 2 + 1, 0);
    const DemoCrossroadsWay here = {DEMO_CROSSROADS_FIELD, 0};
    for (int k = 0; k < DEMO_CROSSROADS_WAYS; k++) {
        const DemoCrossroadsWay to = demo_crossroads_ways[k];
        MapRoomDesc& there = world.fields[to.field].rooms[to.room];
        // Landing a little over the floor, and the way back there, into the
        // crossroads before the doorway just taken.
        const int floor = landing_floor(there);
        const int door_x = DEMO_CROSSROADS_DOOR_FIRST_X + DEMO_CROSSROADS_DOOR_STEP * k;
        doorway(room, door_x, DEMO_CROSSROADS_FLOOR_Y, to, DEMO_CROSSROADS_LANDING_X, floor - PLAYER_HEIGHT - 20);
        doorway(there, DEMO_CROSSROADS_LANDING_X, floor, here, door_x, DEMO_CROSSROADS_FLOOR_Y - PLAYER_HEIGHT - 20);
    }
    // Back to the meadow, before its doorway.
    doorway(room, DEMO_CROSSROADS_BACK_X, DEMO_CROSSROADS_FLOOR_Y, {0, 0}, DEMO_MEADOW_DOOR_X,
            DEMO_CROSSROADS_FLOOR_Y - PLAYER_HEIGHT - 20);
    const uint8_t out[4][3] = {{DEMO_CROSSROADS_FIELD, 0, 0}, {DEMO_CROSSROADS_FIELD, 0, 0},
                               {DEMO_CROSSROADS_FIELD, 0, 0}, {DEMO_CROSSROADS_FIELD, 0, 0}};
    demo_room_link(room, DEMO_CROSSROADS_FIELD, 0, 1, out);
    field.rooms = {room};

    // The one way in: a doorway in the meadow's gate room, which the courtyard's
    // west doorway leads to.
    doorway(world.fields[0].rooms[0], DEMO_MEADOW_DOOR_X, DEMO_CROSSROADS_FLOOR_Y, here, DEMO_CROSSROADS_BACK_X,
            DEMO_CROSSROADS_FLOOR_Y - PLAYER_HEIGHT - 20);

    for (int f : {7, 8, 9, int(DEMO_HALL_FIELD), 13})
        chain_on_foot(world.fields[size_t(f)]);
    MapFieldDesc& hall = world.fields[DEMO_HALL_FIELD];
    // The tentacle stage's water drains life without item 48: it waits beside
    // the final guardian's key items.
    demo_push_pickup(hall.rooms[11].screens[0].placements,
                     demo_placement_once(TYPE_PICKUP, {48, 1, 2, PICKUP_SOUND}, DEMO_HALL_PICKUP_X, DEMO_HALL_GATE_Y,
                                         DEMO_CROSSROADS_ITEM48_FLAG));
    // The final guardian beaten, its room lets the player out before the
    // farewell door; left unbeaten, it leads back beside its gate.
    std::vector<int16_t>& gate = hall.rooms[8].screens[0].placements[0].params;
    const int16_t won[4] = {0, 0, DEMO_FAREWELL_TILE, 0};
    for (int i = 0; i < 4; i++)
        gate[size_t(GATE_EXIT_FIRST + i)] = won[i];
}
