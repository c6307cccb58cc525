#include "support/demo/crossroads.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "player/inventory.h"
#include "support/demo/rosters.h"
#include "support/demo/warp.h"
#include "support/demo/world.h"
#include "world/world.h"

const DemoCrossroadsWay demo_crossroads_ways[DEMO_CROSSROADS_WAYS] = {
    {7, 0}, {8, 0}, {9, 0}, {13, 0}, {13, 14}, {DEMO_SECOND_LOOK_FIELD, 0}, {DEMO_OTHER_LOOK_FIELD, 0},
    {DEMO_HALL_FIELD, DEMO_HALL_STORE_ROOM}};

// Each by the doorways of the fields whose creatures ask for it: item 33,
// selected, lets the argus (field 7) be struck, over field 7's doorway; held,
// item 46 shows the abaoaqu by field 7's landing, faint without it, beside
// item 33; held, item 63 lets the kulullu (field 8) and the kuusarikku (field 9)
// stay beaten, between their doorways, and item 54 lets the anubis (field 13,
// reached from its first room or from the emitter room) be hurt, between those
// two doorways.
const DemoCrossroadsKey demo_crossroads_keys[DEMO_CROSSROADS_KEYS] = {
    {33, DEMO_CROSSROADS_DOOR_FIRST_X},
    {63, DEMO_CROSSROADS_DOOR_FIRST_X + DEMO_CROSSROADS_DOOR_STEP + 40},
    {54, DEMO_CROSSROADS_DOOR_FIRST_X + DEMO_CROSSROADS_DOOR_STEP * 3 + 40},
    {46, DEMO_CROSSROADS_DOOR_FIRST_X + 40},
};

namespace {

constexpr uint16_t TYPE_PICKUP = 181, TYPE_ENTRANCE = 196, TYPE_AREA_TRIGGER = 20;
constexpr int16_t DOWN = 1, PICKUP_SOUND = 15;
constexpr int CELL = 10, PLAYER_HEIGHT = 48, SCREEN_W = 640;
constexpr int GATE_EXIT_FIRST = 24;
constexpr int DOORWAY_ROWS = 8;  // cells of clear room over a floor that a doorway opens
constexpr int STAND_ROWS = 5;    // cells of clear room over a floor the player stands in
constexpr int STEP_ROWS = 6;     // the highest step between two floors that a jump climbs
constexpr int MAX_WALL_COLUMNS = 8;
constexpr int DOORWAY_W = 40;
constexpr int DOORWAY_INSET = 20;  // room pixels between a wall and a doorway beside it
constexpr uint8_t CELL_TERRAIN = 0x80;

// A doorway on screen `screen` of the room at room pixels x over the floor,
// taken with down (its box reaches 10 pixels above the floor), into (field,
// room, to_screen) at screen pixels (to_x, to_y), with its picture on the
// room's tiles.
void doorway(MapRoomDesc& room, uint8_t screen, int x, int floor_y, DemoCrossroadsWay to, uint8_t to_screen,
             int to_x, int to_y)
{
    room.screens[screen].placements.push_back(
        map_placement(TYPE_ENTRANCE, {to.field, to.room, to_screen, int16_t(to_x), int16_t(to_y), DOWN, 0},
                      uint16_t(x / 20), uint16_t((floor_y - 20) / 20)));
    demo_mark_way(room, DEMO_MARK_ENTRANCE, x, floor_y - 40);
}

// Terrain: what the player stands on or walks into (water and other areas are
// not).
bool solid_at(const MapRoomDesc& room, int col, int row)
{
    return (room.cells[size_t(row) * room.coll_width + size_t(col)] & CELL_TERRAIN) != 0;
}

// The lowest floor under room to stand in columns [first, last] of the room's
// top row of screens: a row with terrain under STAND_ROWS rows without; or -1.
int floor_row(const MapRoomDesc& room, int first, int last)
{
    const auto any = [&](int row) {
        for (int col = first; col <= last; col++)
            if (solid_at(room, col, row))
                return true;
        return false;
    };
    for (int row = std::min(48, int(room.coll_height)) - 1; row >= STAND_ROWS; row--) {
        bool clear = any(row);
        for (int above = row - STAND_ROWS; clear && above < row; above++)
            clear = !any(above);
        if (clear)
            return row;
    }
    return -1;
}

// An area trigger over the whole screen that sets the flag once: being there
// puts the place on the warp ring.
MapPlacementDesc on_the_ring(uint16_t flag)
{
    MapPlacementDesc visited = map_placement(TYPE_AREA_TRIGGER, {0, 0, 0, 0, 32, 24}, 0, 0);
    visited.conds = {{flag, 0, 0}};
    visited.actions = {{flag, 1, 0}};
    return visited;
}

// Room pixels of the floor under the landing point.
int landing_floor(const MapRoomDesc& room)
{
    const int row = floor_row(room, (DEMO_CROSSROADS_LANDING_X + 9) / CELL, (DEMO_CROSSROADS_LANDING_X + 31) / CELL);
    return (row < 0 ? room.coll_height - 4 : row) * CELL;
}

// Room pixels of the floor under a doorway at room x, or -1.
int door_floor(const MapRoomDesc& room, int x)
{
    const int row = floor_row(room, x / CELL, (x + DOORWAY_W) / CELL - 1);
    return row < 0 ? -1 : row * CELL;
}

// The columns of the wall on one side of the room's top row of screens: those
// solid at its top from the side inward.
int wall_columns(const MapRoomDesc& room, bool right)
{
    int n = 0;
    while (n < MAX_WALL_COLUMNS && solid_at(room, right ? room.coll_width - 1 - n : n, 0))
        n++;
    return n;
}

// The row of the floor just inside the wall on one side (the cells beside it),
// or -1.
int wall_floor(const MapRoomDesc& room, bool right)
{
    const int wall = wall_columns(room, right);
    const int col = right ? room.coll_width - wall - 4 : wall;
    return floor_row(room, col, col + 3);
}

// An opening DOORWAY_ROWS high over the floor row through a side wall of the
// top row of screens.
void open_wall(MapRoomDesc& room, bool right, int floor)
{
    const int wall = wall_columns(room, right);
    const int x0 = right ? room.coll_width - wall : 0;
    map_fill_cells(room, x0, floor - DOORWAY_ROWS, x0 + wall, floor, 0);
    map_fill_tiles(room.layers[0], 0, x0 / 2, (floor - DOORWAY_ROWS) / 2, (x0 + wall + 1) / 2, floor / 2, 0);
}

// Pairs of rooms whose doorway pair stands where the left room sets it, at
// door_x, rather than by the shared wall. Bodies stand against the wall that
// no cell of the map shows, which the player cannot climb past: the balance
// room's laser turret, whose doorway stands on its first screen, away from the
// band of floor the turret watches and from the stones the lava throws up on
// the second; and the sphinx statue, whose court sets its doorway at the west
// end, a screen away from its creatures. The walker floor and the diving pool
// set theirs on their first screen too (from the first screen floor's end):
// their creatures live on the second, where a doorway beside the wall would
// land a player among them.
struct PlacedDoorway {
    uint8_t field, room;  // the room left of the wall
    int door_x;
};
constexpr PlacedDoorway placed_doorways[] = {{9, 0, 400}, {9, 1, 580}, {9, 3, 560}, {13, 5, 80}};

// A low wall right of a landing: the cells over the floor (all a standing
// player's height; a jump climbs it) and the room pixels from the landing's x.
constexpr int GUARD_ROWS = 5;
constexpr int GUARD_GAP = 60;

// Neighbouring rooms of the field open into each other through their shared
// wall, so that walking off the side leads on. Where the floors meet the wall
// at one height, or one a step lower that a jump climbs (the lower side's wall
// under the opening stays as that step), the walls open over the higher floor;
// farther apart, or with a body against the wall, a doorway on each floor
// leads to the other: beside the wall, or where placed_doorways sets the left
// room's.
void chain_on_foot(MapFieldDesc& field, uint8_t field_number)
{
    for (size_t r = 0; r + 1 < field.rooms.size(); r++) {
        MapRoomDesc& left = field.rooms[r];
        MapRoomDesc& right = field.rooms[r + 1];
        const int left_floor = wall_floor(left, true), right_floor = wall_floor(right, false);
        if (left_floor < 0 || right_floor < 0)
            continue;
        int left_x = (left.coll_width - wall_columns(left, true)) * CELL - DOORWAY_INSET - DOORWAY_W;
        const PlacedDoorway* placed = nullptr;
        for (const PlacedDoorway& p : placed_doorways)
            if (p.field == field_number && p.room == r) {
                left_x = p.door_x;
                placed = &p;
            }
        if (!placed && std::abs(left_floor - right_floor) <= STEP_ROWS) {
            const int higher = std::min(left_floor, right_floor);
            open_wall(left, true, higher);
            open_wall(right, false, higher);
            continue;
        }
        const int right_x = wall_columns(right, false) * CELL + DOORWAY_INSET;
        const int left_door = door_floor(left, left_x), right_door = door_floor(right, right_x);
        if (left_door < 0 || right_door < 0)
            continue;
        const uint8_t screen = uint8_t(left_x / SCREEN_W);
        doorway(left, screen, left_x, left_door, {field_number, uint8_t(r + 1)}, 0, right_x,
                right_door - PLAYER_HEIGHT - 20);
        doorway(right, 0, right_x, right_door, {field_number, uint8_t(r)}, screen, left_x - screen * SCREEN_W,
                left_door - PLAYER_HEIGHT - 20);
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
    // Rooms whose creatures walk the floor toward the landing, or throw along
    // it: a low wall right of the landing (a jump climbs it), at which they turn
    // and their throws stop.
    constexpr DemoCrossroadsWay walled[] = {{8, 0}, {13, 0}};
    for (int k = 0; k < DEMO_CROSSROADS_WAYS; k++) {
        const DemoCrossroadsWay to = demo_crossroads_ways[k];
        MapRoomDesc& there = world.fields[to.field].rooms[to.room];
        // Landing a little over the floor, and the way back there, into the
        // crossroads before the doorway just taken.
        const int floor = landing_floor(there);
        const int door_x = DEMO_CROSSROADS_DOOR_FIRST_X + DEMO_CROSSROADS_DOOR_STEP * k;
        doorway(room, 0, door_x, DEMO_CROSSROADS_FLOOR_Y, to, 0, DEMO_CROSSROADS_LANDING_X,
                floor - PLAYER_HEIGHT - 20);
        doorway(there, 0, DEMO_CROSSROADS_LANDING_X, floor, here, 0, door_x,
                DEMO_CROSSROADS_FLOOR_Y - PLAYER_HEIGHT - 20);
        for (const DemoCrossroadsWay& w : walled)
            if (w.field == to.field && w.room == to.room) {
                const int col = (DEMO_CROSSROADS_LANDING_X + GUARD_GAP) / CELL, row = floor / CELL;
                demo_roster_wall(there, col, row - GUARD_ROWS, col + 2, row);
            }
    }
    // Back to the meadow, before its doorway.
    doorway(room, 0, DEMO_CROSSROADS_BACK_X, DEMO_CROSSROADS_FLOOR_Y, {0, 0}, 0, DEMO_MEADOW_DOOR_X,
            DEMO_CROSSROADS_FLOOR_Y - PLAYER_HEIGHT - 20);
    // Home: the courtyard's start screen, where a new game drops the player.
    doorway(room, 0, DEMO_CROSSROADS_HOME_X, DEMO_CROSSROADS_FLOOR_Y, {WORLD_START_FIELD, WORLD_START_ROOM},
            WORLD_START_SCREEN, DEMO_COURTYARD_HOME_X, DEMO_COURTYARD_FLOOR_Y - PLAYER_HEIGHT - 20);
    // Out of the way of a walk along the floor: taken with a jump.
    for (int k = 0; k < DEMO_CROSSROADS_KEYS; k++)
        demo_push_pickup(room.screens[0].placements,
                         demo_placement_once(TYPE_PICKUP, {demo_crossroads_keys[k].item, 1, 2, PICKUP_SOUND},
                                             demo_crossroads_keys[k].x, DEMO_CROSSROADS_KEY_Y,
                                             uint16_t(DEMO_CROSSROADS_KEY_FIRST_FLAG + k)));
    // Being here puts the crossroads on the warp ring (support/demo/warp.h).
    room.screens[0].placements.push_back(on_the_ring(DEMO_WARP_CROSSROADS_FLAG));
    const uint8_t out[4][3] = {{DEMO_CROSSROADS_FIELD, 0, 0}, {DEMO_CROSSROADS_FIELD, 0, 0},
                               {DEMO_CROSSROADS_FIELD, 0, 0}, {DEMO_CROSSROADS_FIELD, 0, 0}};
    demo_room_link(room, DEMO_CROSSROADS_FIELD, 0, 1, out);
    field.rooms = {room};

    // The ways in: a doorway at each end of the meadow's gate room, where the
    // player comes in, from the courtyard's west doorway in the east and from
    // the ruins' entry (a saved game's way, from the crypt) in the west.
    for (int x : {int(DEMO_MEADOW_DOOR_X), int(DEMO_MEADOW_WEST_DOOR_X)})
        doorway(world.fields[0].rooms[0], 0, x, DEMO_CROSSROADS_FLOOR_Y, here, 0, DEMO_CROSSROADS_BACK_X,
                DEMO_CROSSROADS_FLOOR_Y - PLAYER_HEIGHT - 20);

    // Each passage: a doorway into the room that had its place, and the way back
    // where the player lands there.
    for (int k = 0; k < demo_roster_passage_count; k++) {
        const DemoRosterPassage& p = demo_roster_passages[k];
        MapRoomDesc& passage = world.fields[p.field].rooms[p.room];
        MapRoomDesc& there = world.fields[p.to_field].rooms[p.to_room];
        const int floor = landing_floor(there), passage_floor = door_floor(passage, DEMO_PASSAGE_DOOR_X);
        doorway(passage, 0, DEMO_PASSAGE_DOOR_X, passage_floor, {p.to_field, p.to_room}, 0, DEMO_CROSSROADS_LANDING_X,
                floor - PLAYER_HEIGHT - 20);
        doorway(there, 0, DEMO_CROSSROADS_LANDING_X, floor, {p.field, p.room}, 0, DEMO_PASSAGE_DOOR_X,
                passage_floor - PLAYER_HEIGHT - 20);
    }
    for (int f : {7, 8, 9, int(DEMO_HALL_FIELD), 13})
        chain_on_foot(world.fields[size_t(f)], uint8_t(f));
    MapFieldDesc& hall = world.fields[DEMO_HALL_FIELD];
    // So does being in the hall room the crossroads leads into.
    hall.rooms[DEMO_HALL_STORE_ROOM].screens[0].placements.push_back(on_the_ring(DEMO_WARP_HALL_FLAG));
    // The tentacle stage's water drains life without item 48: it waits beside
    // the final guardian's key items.
    demo_push_pickup(hall.rooms[11].screens[0].placements,
                     demo_placement_once(TYPE_PICKUP, {48, 1, 2, PICKUP_SOUND}, DEMO_HALL_PICKUP_X, DEMO_HALL_GATE_Y,
                                         DEMO_CROSSROADS_ITEM48_FLAG));
    // A new game has one bar of life, and the final guardian's whole fight takes
    // several: the life upgrades wait on the same floor, each adding a bar and
    // filling them all.
    std::vector<MapPlacementDesc>& keys = hall.rooms[11].screens[0].placements;
    const auto taken = [&](int x) {
        return std::any_of(keys.begin(), keys.end(), [&](const MapPlacementDesc& p) {
            return p.x_units == x / 20 && p.y_units == DEMO_HALL_GATE_Y / 20;
        });
    };
    int x = DEMO_CROSSROADS_LIFE_UP_FIRST_X;
    for (int k = 0; k < DEMO_CROSSROADS_LIFE_UPS; k++, x += DEMO_CROSSROADS_LIFE_UP_STEP) {
        while (taken(x))
            x += DEMO_CROSSROADS_LIFE_UP_STEP;
        demo_push_pickup(keys, demo_placement_once(TYPE_PICKUP, {ITEM_MAX_LIFE_UP, 1, 2, PICKUP_SOUND}, x,
                                                   DEMO_HALL_GATE_Y, uint16_t(DEMO_CROSSROADS_LIFE_UP_FIRST_FLAG + k)));
    }
    // The final guardian beaten, its room lets the player out before the
    // farewell door; left unbeaten, it leads back beside its gate.
    std::vector<int16_t>& gate = hall.rooms[DEMO_FINAL_GUARDIAN_SLOT].screens[0].placements[0].params;
    const int16_t won[4] = {0, 0, DEMO_FAREWELL_TILE, 0};
    for (int i = 0; i < 4; i++)
        gate[size_t(GATE_EXIT_FIRST + i)] = won[i];
}
