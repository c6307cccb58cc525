/*
 * Turns editable room descriptions into the linked room and layer records the engine reads. The
 * descriptions own the tiles and the records only point at them, so a change to the descriptions
 * calls for a rebuild before the field is used again.
 */
#include "support/guardian3_map.h"

#include "support/demo/guardian3.h"

Guardian3Map::Guardian3Map() : descs(demo_guardian3_rooms(MapRoomDesc{}))
{
    rebuild();
}

void Guardian3Map::rebuild()
{
    layers.assign(descs.size(), {});
    rooms.assign(descs.size(), RoomMap{});
    for (size_t i = 0; i < descs.size(); i++) {
        MapRoomDesc& d = descs[i];
        // A room's layers are all added before their address is taken below, because a growing
        // vector can move its elements.
        for (MapLayerDesc& l : d.layers)
            layers[i].push_back(MapLayer{l.width, l.height, l.depth, l.tiles.empty() ? nullptr : l.tiles.data()});
        RoomMap& r = rooms[i];
        r.header = d.header;
        r.layer_count = uint8_t(layers[i].size());
        r.main_layer = d.main_layer;
        r.layers = layers[i].empty() ? nullptr : layers[i].data();
        r.screen_count = 1;
    }
    field = FieldMap{};
    field.room_count = uint8_t(rooms.size());
    field.rooms = rooms.data();
}

int Guardian3Map::tiles_of_kind(int room, int kind) const
{
    int n = 0;
    // The kind is in bits 11 and 12: 0x0805 >> 11 & 3 is 1.
    for (const MapLayerDesc& l : descs[size_t(room)].layers)
        for (uint16_t t : l.tiles)
            n += (t >> 11 & 3) == kind ? 1 : 0;
    return n;
}
