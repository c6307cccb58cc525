/*
 * Flattens the placements of loaded maps into one list, each with its field, room and screen. A
 * room gives its room-wide placements first, then those of its screens in order. The entries point
 * into the maps' own arrays, so they hold only as long as those maps do.
 */
#include "support/world_placements.h"

#include "data/mapfile.h"
#include "objects/object_types.h"
#include "world/room.h"
#include "world/world.h"

namespace {

void add_room(std::vector<PlacedObject>& out, uint8_t field, uint8_t room, const RoomMap& r)
{
    for (int i = 0; r.placements && i < r.placement_count; i++)
        out.push_back({field, room, 0, &r.placements[i]});
    for (int s = 0; r.screens && s < r.screen_count; s++)
        for (int i = 0; i < r.screens[s].placement_count; i++)
            out.push_back({field, room, uint8_t(s), &r.screens[s].placements[i]});
}

}  // namespace

std::vector<PlacedObject> placements_in(uint8_t field, uint8_t room)
{
    std::vector<PlacedObject> all;
    if (const RoomMap* r = room_map(field, room))
        add_room(all, field, room, *r);
    return all;
}

std::vector<PlacedObject> placements_anywhere()
{
    std::vector<PlacedObject> all;
    const WorldMap* world = world_active();
    // Without an active world the list stays empty.
    for (int f = 0; world && f < world->field_count; f++)
        for (int r = 0; world->fields[f].rooms && r < world->fields[f].room_count; r++)
            add_room(all, uint8_t(f), uint8_t(r), world->fields[f].rooms[r]);
    return all;
}

bool placement_made_by(const Placement& p, TaskFn creator)
{
    // The range check comes first, since the type indexes the table.
    return p.type < OBJECT_TYPE_COUNT && object_type_table[p.type] == creator;
}
