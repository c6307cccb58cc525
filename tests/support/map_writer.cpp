/*
 * Builds worlds as plain vectors and serialises them big-endian. The builders return blank layers
 * and rooms for the fill functions and map_set_exit to edit; map_write_world then makes one file
 * per field with map_msd_bytes (tiles and collision cells) and a single file for the whole world
 * with map_rcd_bytes (names, placements and exits). The two outputs are matched by position alone,
 * so fields and rooms must keep their order between them.
 */
#include "support/map_writer.h"

#include <cstdio>

#include "support/temp_dirs.h"

MapLayerDesc map_layer(uint16_t width, uint16_t height, uint8_t depth)
{
    MapLayerDesc layer;
    layer.width = width;
    layer.height = height;
    layer.depth = depth;
    layer.tiles.assign(size_t(width) * height * depth, 0);
    return layer;
}

// Collision cells are half a tile wide and high, hence twice the tile counts: a 2 x 1 room gets a
// 64 x 24 layer, 128 x 48 cells and 2 screens.
MapRoomDesc map_room(uint8_t across, uint8_t down, uint8_t depth)
{
    MapRoomDesc room;
    room.main_layer = 0;
    room.layers.push_back(map_layer(uint16_t(32 * across), uint16_t(24 * down), depth));
    room.coll_width = uint16_t(64 * across);
    room.coll_height = uint16_t(48 * down);
    room.cells.assign(size_t(room.coll_width) * room.coll_height, 0);
    room.screens.resize(size_t(across) * down);
    return room;
}

void map_fill_cells(MapRoomDesc& room, int x0, int y0, int x1, int y1, uint8_t value)
{
    // Negative starts are raised to 0 and the ends stop at the room's edge; an empty or reversed
    // range writes nothing.
    for (int y = y0 < 0 ? 0 : y0; y < y1 && y < room.coll_height; y++)
        for (int x = x0 < 0 ? 0 : x0; x < x1 && x < room.coll_width; x++)
            room.cells[size_t(y) * room.coll_width + x] = value;
}

void map_fill_tiles(MapLayerDesc& layer, int plane, int x0, int y0, int x1, int y1, uint16_t tile)
{
    // Planes lie one after another, so plane 1 of a 32 x 24 layer starts at index 768. Unlike x
    // and y, plane is not clipped and must be below the layer's depth.
    size_t plane_size = size_t(layer.width) * layer.height;
    for (int y = y0 < 0 ? 0 : y0; y < y1 && y < layer.height; y++)
        for (int x = x0 < 0 ? 0 : x0; x < x1 && x < layer.width; x++)
            layer.tiles[plane * plane_size + size_t(y) * layer.width + x] = tile;
}

void map_set_exit(MapScreenDesc& screen, int dir, uint8_t field, uint8_t room, uint8_t screen_index)
{
    screen.exits[dir][0] = field;
    screen.exits[dir][1] = room;
    screen.exits[dir][2] = screen_index;
}

std::vector<uint16_t> map_name_codes(const char* ascii)
{
    std::vector<uint16_t> codes;
    // 'A' (65) becomes 321. The cast to unsigned char keeps a byte above 127 from turning negative
    // where char is signed.
    for (const char* p = ascii; *p; p++)
        codes.push_back(uint16_t(256 + static_cast<unsigned char>(*p)));
    return codes;
}

MapPlacementDesc map_placement(uint16_t type, std::vector<int16_t> params, uint16_t x_units, uint16_t y_units,
                               std::vector<MapFlagOpDesc> actions, std::vector<MapFlagOpDesc> conds)
{
    MapPlacementDesc p;
    p.type = type;
    p.params = std::move(params);
    p.x_units = x_units;
    p.y_units = y_units;
    p.actions = std::move(actions);
    p.conds = std::move(conds);
    return p;
}

// ---- writing ----

static void put8(std::vector<uint8_t>& out, unsigned v)
{
    out.push_back(uint8_t(v));
}

static void put16(std::vector<uint8_t>& out, unsigned v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

std::vector<uint8_t> map_msd_bytes(const MapFieldDesc& field)
{
    std::vector<uint8_t> out;
    for (const MapAnimTileDesc& anim : field.anim_tiles) {
        // The top bit carries class_bit and the rest the frame count, so three frames with the bit
        // set give 0x8003.
        put16(out, unsigned(anim.frames.size()) | (anim.class_bit ? 0x8000u : 0u));
        for (uint16_t frame : anim.frames)
            put16(out, frame);
    }
    // A zero word closes the animated tiles, which have no count of their own; an entry without
    // frames and class bit would look just like it.
    put16(out, 0);
    put8(out, field.graphics);
    put8(out, field.header);
    put8(out, unsigned(field.rooms.size()));
    for (const MapRoomDesc& room : field.rooms) {
        put8(out, room.header);
        put8(out, unsigned(room.layers.size()));
        put8(out, room.main_layer);
        put16(out, room.coll_width);
        put16(out, room.coll_height);
        // The cells go out without a length, so the vector must hold exactly coll_width x
        // coll_height bytes or the layers after it shift. The same holds for a layer's tiles and
        // its width, height and depth.
        out.insert(out.end(), room.cells.begin(), room.cells.end());
        for (const MapLayerDesc& layer : room.layers) {
            put16(out, layer.width);
            put16(out, layer.height);
            put8(out, layer.depth);
            for (uint16_t tile : layer.tiles)
                put16(out, tile);
        }
    }
    return out;
}

static void put_placement(std::vector<uint8_t>& out, const MapPlacementDesc& p, bool with_position)
{
    put16(out, p.type);
    // Both counts share a byte, conditions in the high half: 2 conditions and 1 action give 0x21.
    // Beyond 15 the count no longer matches the entries written below.
    put8(out, unsigned(p.conds.size() << 4 | (p.actions.size() & 15)));
    put8(out, unsigned(p.params.size()));
    if (with_position) {
        put16(out, p.x_units);
        put16(out, p.y_units);
    }
    for (const MapFlagOpDesc& op : p.conds) {
        put16(out, op.flag);
        put8(out, op.value);
        put8(out, op.code);
    }
    for (const MapFlagOpDesc& op : p.actions) {
        put16(out, op.flag);
        put8(out, op.value);
        put8(out, op.code);
    }
    for (int16_t v : p.params)
        put16(out, uint16_t(v));
}

std::vector<uint8_t> map_rcd_bytes(const MapWorldDesc& world)
{
    std::vector<uint8_t> out;
    put16(out, 0);  // not read
    for (const MapFieldDesc& field : world.fields) {
        put8(out, unsigned(field.name.size()));
        put16(out, unsigned(field.placements.size()));
        out.insert(out.end(), field.name.begin(), field.name.end());
        for (const MapPlacementDesc& p : field.placements)
            put_placement(out, p, false);
        for (const MapRoomDesc& room : field.rooms) {
            put16(out, unsigned(room.placements.size()));
            for (const MapPlacementDesc& p : room.placements)
                put_placement(out, p, false);
            for (const MapScreenDesc& screen : room.screens) {
                // The length is in bytes, two per code, so a five-character name gives 10. The
                // codes themselves follow the placements, whereas a field's name comes before its
                // own.
                put8(out, unsigned(screen.name.size() * 2));
                // The total comes first, then how many have no position: 2 without and 3 with give
                // 5 and 2. Placements must follow in that order, as nothing in a record tells the
                // two kinds apart.
                put16(out, unsigned(screen.unpositioned.size() + screen.placements.size()));
                put8(out, unsigned(screen.unpositioned.size()));
                for (const MapPlacementDesc& p : screen.unpositioned)
                    put_placement(out, p, false);
                for (const MapPlacementDesc& p : screen.placements)
                    put_placement(out, p, true);
                for (uint16_t code : screen.name)
                    put16(out, code);
                for (const auto& exit : screen.exits)
                    for (uint8_t b : exit)
                        put8(out, b);
            }
        }
    }
    return out;
}

bool map_write_world(const std::string& data_folder, const MapWorldDesc& world, const char* map_pattern,
                     const char* rcd_name)
{
    for (size_t i = 0; i < world.fields.size(); i++) {
        char name[256];
        // The pattern has to take one unsigned argument; with the default, field 3 goes to
        // mapdata/map03.msd. Files already written stay when a later one fails.
        std::snprintf(name, sizeof name, map_pattern, unsigned(i));
        std::vector<uint8_t> bytes = map_msd_bytes(world.fields[i]);
        if (!temp_write_file(data_folder + "/" + name, bytes.data(), bytes.size()))
            return false;
    }
    std::vector<uint8_t> rcd = map_rcd_bytes(world);
    return temp_write_file(data_folder + "/" + rcd_name, rcd.data(), rcd.size());
}
