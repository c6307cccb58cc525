// Map and placement files read from writer-made fixtures: fields, rooms,
// screens, layers, cells and animated tiles; placements with their positions,
// parameters and translated flag codes; screen names and exits; whole worlds
// of the base game and of an extra pack; and malformed files, which load empty.
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data_env.h"
#include "support/map_writer.h"
#include "support/temp_dirs.h"

namespace {

// Unpositioned placements are built here too, with x and y left at 0. That 0 means nothing for
// them: a record read without a position comes out at -1, -1.
MapPlacementDesc placement(uint16_t type, std::vector<int16_t> params, std::vector<MapFlagOpDesc> conds = {},
                           std::vector<MapFlagOpDesc> actions = {}, uint16_t x = 0, uint16_t y = 0)
{
    MapPlacementDesc p;
    p.type = type;
    p.params = std::move(params);
    p.conds = std::move(conds);
    p.actions = std::move(actions);
    p.x_units = x;
    p.y_units = y;
    return p;
}

// Field 0: an animated tile of each class, a field placement, a 1x1 room with a
// second layer and a 2x2 room of two planes. Field 1: one 1x1 room. Every screen
// has objects, a name and exits of its own, so a misplaced read shows.
MapWorldDesc sample_world()
{
    MapWorldDesc world;
    MapFieldDesc f0;
    f0.graphics = 3;
    f0.header = 0x41;
    f0.name = "first";
    // A frame is a tile word with its upper bits set by the shift, so 5 | 2 << 11 is 4101. The
    // bool is the class bit: three frames without it give the header 3, and one frame with it
    // gives 0x8001.
    f0.anim_tiles = {{false, {5 | 2 << 11, 6 | 3 << 11, 7}}, {true, {40 | 1 << 11}}};
    f0.placements = {placement(189, {1, 2}, {{600, 1, 0}})};

    MapRoomDesc small = map_room(1, 1);
    small.header = 7;
    // Fill bounds leave out their end: this sets rows 44 to 47 across all 64 columns, and the next
    // call sets the single cell at column 10, row 43.
    map_fill_cells(small, 0, 44, 64, 48, 0x80);
    map_fill_cells(small, 10, 43, 11, 44, 0x81);
    map_fill_tiles(small.layers[0], 0, 0, 22, 32, 24, 51);
    // Larger than one screen on purpose. The room still has one screen, because layer 0 is the
    // main layer.
    small.layers.push_back(map_layer(40, 30));
    map_fill_tiles(small.layers[1], 0, 0, 0, 40, 1, 0x1805);
    small.placements = {placement(146, {90, 150})};
    small.screens[0].name = map_name_codes("Gate");
    small.screens[0].unpositioned = {placement(163, {-1})};
    // Codes 0 and 64 sit on either side of the gap in the condition table, and the position 10, 5
    // becomes 200, 100 in pixels.
    small.screens[0].placements = {placement(12, {3, 4}, {{100, 1, 0}, {256, 0, 64}}, {{50, 7, 3}}, 10, 5)};
    map_set_exit(small.screens[0], MAP_EXIT_RIGHT, 0, 1, 0);

    MapRoomDesc big = map_room(2, 2, 2);
    big.header = 9;
    // Only plane 1 is filled, so the last tile of plane 0 stays 0 and the first of plane 1 is
    // 0x0FFF. A wrong plane size shows at that border.
    map_fill_tiles(big.layers[0], 1, 0, 0, 64, 48, 0x0FFF);
    map_fill_cells(big, 0, 0, 1, 96, 0x80);
    for (int s = 0; s < 4; s++) {
        // Type, parameter, x and the third exit byte all follow s, so screens read in the wrong
        // order cannot pass. Row 23 is the last of a screen's 24.
        big.screens[s].placements = {placement(uint16_t(20 + s), {int16_t(s)}, {}, {}, uint16_t(s), 23)};
        map_set_exit(big.screens[s], MAP_EXIT_DOWN, 1, 0, uint8_t(s));
    }
    big.screens[3].name = map_name_codes("Hall");
    f0.rooms = {small, big};

    MapFieldDesc f1;
    f1.graphics = 30;
    f1.name = "second";
    MapRoomDesc last = map_room(1, 1);
    last.screens[0].name = map_name_codes("End");
    last.screens[0].placements = {placement(7, {})};
    map_set_exit(last.screens[0], MAP_EXIT_UP, 0, 0, 0);
    f1.rooms = {last};
    world.fields = {f0, f1};
    return world;
}

// Name codes are the character plus 256, ended by a 0, so 'G' (71) is stored as 327. A null name
// gives the same "" as an empty one, so tests that care about the difference also check the
// pointer.
std::string name_text(const uint16_t* name)
{
    std::string s;
    for (; name && *name; name++)
        s += char(*name - 256);
    return s;
}

// Names are checked along with the placements because both come from the placement file: without
// it, or after it is rejected, neither may be there. Counts and pointers are checked apart, so a
// zero count with a leftover pointer fails.
void expect_no_placements(const WorldMap& world)
{
    for (uint32_t f = 0; f < world.field_count; f++) {
        const FieldMap& field = world.fields[f];
        EXPECT_EQ(field.placement_count, 0);
        EXPECT_EQ(field.placements, nullptr);
        for (uint32_t r = 0; r < field.room_count; r++) {
            const RoomMap& room = field.rooms[r];
            EXPECT_EQ(room.placement_count, 0);
            EXPECT_EQ(room.placements, nullptr);
            for (uint32_t s = 0; s < room.screen_count; s++) {
                EXPECT_EQ(room.screens[s].placement_count, 0);
                EXPECT_EQ(room.screens[s].placements, nullptr);
                EXPECT_EQ(room.screens[s].name, nullptr);
            }
        }
    }
}

// Looks only at what a field holds, not at its index, graphics or header: an empty field in a
// world still keeps its index, and callers check that themselves.
void expect_empty(const FieldMap& field)
{
    EXPECT_EQ(field.room_count, 0);
    EXPECT_EQ(field.rooms, nullptr);
    EXPECT_EQ(field.anim_count, 0);
    EXPECT_EQ(field.anims, nullptr);
    EXPECT_EQ(field.placement_count, 0);
    EXPECT_EQ(field.placements, nullptr);
}

// Counts line ends, so a message without a closing newline would count as 0. The malformed-file
// tests use it to hold the loader to one line per failure.
int line_count(const std::string& text)
{
    int n = 0;
    for (char c : text)
        n += c == '\n';
    return n;
}

struct MapFileTest : DataTest {
    TempDataDir data;

    // Both worlds go back to the heap, so every test also runs the free functions.
    void TearDown() override
    {
        // The fields are freed while their array can still be reached, before the world goes. The
        // null check lets a test through that never loaded the base world.
        for (uint32_t i = 0; msd_base_world.fields && i < msd_base_world.field_count; i++)
            msd_free_field(&msd_base_world.fields[i]);
        msd_free_world();
        DataTest::TearDown();
    }

    void write(const std::string& rel, const std::vector<uint8_t>& bytes) { data.write(rel, bytes.data(), bytes.size()); }

    // The world written as the base game's files and loaded with last field n - 1.
    void load_base(const MapWorldDesc& desc)
    {
        // An ASSERT in a helper leaves only the helper, not the test. Callers that use the fields
        // therefore check field_count before they index them.
        ASSERT_TRUE(map_write_world(data.data, desc));
        // The loader takes the last index, not a count: two fields pass 1. A description without
        // fields would pass 255, which loads as an empty world.
        msd_load_world(uint8_t(desc.fields.size() - 1), &msd_base_world, "mapdata/script.rcd", false);
    }
};

TEST_F(MapFileTest, FieldHeaderRoomsLayersCellsAndAnimatedTiles)
{
    MapFieldDesc desc = sample_world().fields[0];
    std::vector<uint8_t> bytes = map_msd_bytes(desc);
    FieldMap field{};
    // Set before the parse to show that msd_parse_field leaves the caller's index alone.
    // msd_load_field differs: on a missing or malformed file it sets MAP_FIELD_NONE.
    field.index = 4;
    ASSERT_TRUE(msd_parse_field(uint32_t(bytes.size()), &field, bytes.data()));

    EXPECT_EQ(field.index, 4);
    EXPECT_EQ(field.graphics, 3);
    EXPECT_EQ(field.header, 0x41);
    ASSERT_EQ(field.anim_count, 2);
    EXPECT_EQ(field.anims[0].header, 3);
    EXPECT_EQ(field.anims[0].frames[0], 5 | 2 << 11);
    EXPECT_EQ(field.anims[0].frames[2], 7);
    EXPECT_EQ(field.anims[1].header, 0x8001);  // stored whole, class bit and all
    EXPECT_EQ(field.anims[1].frames[0], 40 | 1 << 11);
    EXPECT_EQ(field.placement_count, 0);  // until the placement file is read

    ASSERT_EQ(field.room_count, 2);
    const RoomMap& small = field.rooms[0];
    EXPECT_EQ(small.header, 7);
    EXPECT_EQ(small.main_layer, 0);
    EXPECT_EQ(small.coll_width, 64);
    EXPECT_EQ(small.coll_height, 48);
    EXPECT_EQ(std::memcmp(small.cells, desc.rooms[0].cells.data(), 64 * 48), 0);
    // Cells are one byte each, stored row by row: row 43 of a 64-wide room starts at 2752, so
    // column 10 is cell 2762.
    EXPECT_EQ(small.cells[43 * 64 + 10], 0x81);
    ASSERT_EQ(small.layer_count, 2);
    EXPECT_EQ(small.layers[0].width, 32);
    EXPECT_EQ(small.layers[0].height, 24);
    EXPECT_EQ(small.layers[0].tiles[22 * 32 + 5], 51);
    EXPECT_EQ(small.layers[1].width, 40);
    // Tile 39 ends row 0 of the 40-wide layer and tile 40 starts row 1. Reading it with the main
    // layer's width of 32 would go wrong here.
    EXPECT_EQ(small.layers[1].tiles[39], 0x1805);
    EXPECT_EQ(small.layers[1].tiles[40], 0);
    ASSERT_EQ(small.screen_count, 1);
    // Names and placements come from the placement file, so a parsed map has its screens but null
    // pointers in them.
    EXPECT_EQ(small.screens[0].name, nullptr);
    EXPECT_EQ(small.screens[0].placements, nullptr);

    // Planes follow one another: plane 1 of the 64 x 48 layer starts at 64 x 48.
    const RoomMap& big = field.rooms[1];
    ASSERT_EQ(big.layers[0].depth, 2);
    EXPECT_EQ(big.layers[0].tiles[64 * 48 - 1], 0);
    EXPECT_EQ(big.layers[0].tiles[64 * 48], 0x0FFF);
    // Each screen is 64 by 48 cells, twice the 32 by 24 tiles in each direction, so a 2x2 room is
    // 128 by 96 cells and row 95 is its last.
    EXPECT_EQ(big.coll_width, 128);
    EXPECT_EQ(big.cells[95 * 128], 0x80);
    EXPECT_EQ(big.screen_count, 4);
    msd_free_field(&field);
    expect_empty(field);
    msd_free_field(&field);  // twice is harmless
}

// The expected count is whole screens across times whole screens down, in units of 32 by 24 tiles.
// 96 x 48 gives 3 * 2 = 6; 63 x 47 gives 1 * 1, since partial screens are dropped; 31 x 24 gives
// 0.
struct ScreenCase {
    std::vector<std::pair<uint16_t, uint16_t>> layers;  // width, height in tiles
    uint8_t main_layer;
    uint8_t screens;
};

TEST_F(MapFileTest, TheMainLayerAloneMakesTheScreens)
{
    const ScreenCase cases[] = {
        {{{64, 48}}, 0, 4},
        {{{63, 47}}, 0, 1},
        {{{31, 24}}, 0, 0},
        {{{32, 23}}, 0, 0},
        {{{96, 48}}, 0, 6},
        {{{64, 48}, {32, 24}}, 1, 1},  // the main layer need not come first
        {{{64, 48}}, 5, 0},            // nor exist
    };
    for (const ScreenCase& c : cases) {
        MapFieldDesc desc;
        MapRoomDesc room;
        room.main_layer = c.main_layer;
        // Layers of depth 0 carry no tiles, so the count can come only from the width and height
        // in the layer header.
        for (auto [w, h] : c.layers)
            room.layers.push_back(map_layer(w, h, 0));
        desc.rooms = {room};
        std::vector<uint8_t> bytes = map_msd_bytes(desc);
        EXPECT_EQ(bytes[2], 0) << "with no animated tiles the field header is at offset 2";
        FieldMap field{};
        ASSERT_TRUE(msd_parse_field(uint32_t(bytes.size()), &field, bytes.data()));
        EXPECT_EQ(field.rooms[0].screen_count, c.screens) << c.layers[0].first << " x " << c.layers[0].second;
        // The pointer is null exactly when there are no screens, so either one can be tested.
        EXPECT_EQ(field.rooms[0].screens == nullptr, c.screens == 0);
        // The field is a local that TearDown cannot reach, so each pass frees its own.
        msd_free_field(&field);
    }
}

TEST_F(MapFileTest, PlacementRecordWithAndWithoutPosition)
{
    // Numbers are big-endian: 0x00 0x0C is type 12. The two bytes after it carry the counts, here
    // two conditions, one action and two parameters.
    const std::vector<uint8_t> head = {0x00, 0x0C, 0x21, 0x02};
    const std::vector<uint8_t> position = {0x00, 0x0A, 0x00, 0x05};
    const std::vector<uint8_t> rest = {
        0x00, 0x64, 0x01, 0x00,  // condition: flag 100, value 1, code 0
        0x01, 0x00, 0x00, 0x40,  // condition: flag 256, value 0, code 64
        0x00, 0x32, 0x07, 0x03,  // action: flag 50, value 7, code 3
        0xFF, 0xFF, 0x00, 0x07,  // parameters -1 and 7
    };
    // The same record is read with and without its four position bytes, 24 and 20 bytes long.
    // Nothing in the record tells which it is, so the caller has to say; the wrong choice would
    // take the first condition for a position.
    for (bool without : {false, true}) {
        std::vector<uint8_t> bytes = head;
        if (!without)
            bytes.insert(bytes.end(), position.begin(), position.end());
        bytes.insert(bytes.end(), rest.begin(), rest.end());
        MsdImage image{bytes.data(), uint32_t(bytes.size()), false};
        Placement p;
        // The result is the offset just after the record, where the next one starts. Reading began
        // at 0, so here it equals the size.
        EXPECT_EQ(msd_read_placement(0, image, &p, without), bytes.size());
        EXPECT_FALSE(image.bad);
        EXPECT_EQ(p.type, 12);
        EXPECT_EQ(p.param_count, 2);
        EXPECT_EQ(p.x, without ? -1.0f : 200.0f);
        EXPECT_EQ(p.y, without ? -1.0f : 100.0f);
        ASSERT_EQ(p.cond_count, 2);
        EXPECT_EQ(p.conds[0].flag, 100);
        EXPECT_EQ(p.conds[0].value, 1);
        EXPECT_EQ(p.conds[0].op, 11);
        EXPECT_EQ(p.conds[1].flag, 256);
        EXPECT_EQ(p.conds[1].op, 14);
        ASSERT_EQ(p.action_count, 1);
        EXPECT_EQ(p.actions[0].flag, 50);
        EXPECT_EQ(p.actions[0].value, 7);
        EXPECT_EQ(p.actions[0].op, 9);
        EXPECT_EQ(p.params[0], -1);
        EXPECT_EQ(p.params[1], 7);
        // Slots past param_count must be 0, so code that reads a fixed slot gets a defined value
        // even from a shorter record.
        for (int i = 2; i < PLACEMENT_PARAM_MAX; i++)
            EXPECT_EQ(p.params[i], 0) << i;
        EXPECT_EQ(p.spawnable, 0);
        // The record is a local and holds its own condition and action lists, which TearDown would
        // not find.
        msd_free_placements(1, &p);
    }
}

TEST_F(MapFileTest, PositionsAreUnitsOfTwentyCutToSixteenBits)
{
    // 1638 * 20 = 32760 still fits in a signed 16-bit number. 1639 * 20 = 32780 wraps to 32780 -
    // 65536 = -32756, and 0xFFFF wraps to -20. The wrap is expected behaviour, so a wider type or
    // a clamp would fail here.
    const std::pair<uint16_t, float> cases[] = {{0, 0.0f}, {31, 620.0f}, {1638, 32760.0f},
                                                {1639, -32756.0f}, {2000, -25536.0f}, {0xFFFF, -20.0f}};
    for (auto [units, pixels] : cases) {
        // The shortest positioned record: type 1, no counts, x from the case, high byte first, and
        // y of 1 unit. It has no lists.
        std::vector<uint8_t> bytes = {0, 1, 0, 0, uint8_t(units >> 8), uint8_t(units), 0, 1};
        MsdImage image{bytes.data(), uint32_t(bytes.size()), false};
        Placement p;
        msd_read_placement(0, image, &p, false);
        EXPECT_EQ(p.x, pixels) << units;
        EXPECT_EQ(p.y, 20.0f);
    }
}

TEST_F(MapFileTest, FlagCodesTranslateByTheirTables)
{
    // Conditions and actions have separate tables: code 5 is op 19 as a condition but op 4 as an
    // action. The condition codes lie in two runs, 0 to 6 and 64 to 70.
    const std::map<int, int> conds = {{0, 11},  {1, 12},  {2, 13},  {3, 17},  {4, 18},  {5, 19},  {6, 20},
                                      {64, 14}, {65, 15}, {66, 16}, {67, 21}, {68, 22}, {69, 23}, {70, 24}};
    const std::map<int, int> actions = {{0, 1}, {1, 7}, {2, 8}, {3, 9}, {4, 10}, {5, 4}, {6, 5}, {7, 6}};
    // Goes through all byte values, so codes outside a table are covered too: 7 to 63 and 71 up
    // for conditions, 8 up for actions. They all give 25.
    for (int code = 0; code < 256; code++) {
        auto c = conds.find(code);
        auto a = actions.find(code);
        EXPECT_EQ(msd_cond_code_to_flag_op(uint8_t(code)), c == conds.end() ? 25 : c->second) << code;
        EXPECT_EQ(msd_action_code_to_flag_op(uint8_t(code)), a == actions.end() ? 25 : a->second) << code;
    }
}

TEST_F(MapFileTest, WorldGetsPlacementsNamesAndExits)
{
    load_base(sample_world());
    ASSERT_EQ(msd_base_world.field_count, 2);
    const FieldMap& f0 = msd_base_world.fields[0];
    EXPECT_EQ(f0.index, 0);
    EXPECT_EQ(msd_base_world.fields[1].index, 1);
    EXPECT_EQ(msd_base_world.fields[1].graphics, 30);

    ASSERT_EQ(f0.placement_count, 1);
    EXPECT_EQ(f0.placements[0].type, 189);
    // Field placements are read without a position, like the unpositioned ones of a screen.
    EXPECT_EQ(f0.placements[0].x, -1.0f);
    EXPECT_EQ(f0.placements[0].conds[0].flag, 600);

    const RoomMap& small = f0.rooms[0];
    ASSERT_EQ(small.placement_count, 1);
    EXPECT_EQ(small.placements[0].type, 146);
    EXPECT_EQ(small.placements[0].params[1], 150);
    const ScreenMap& gate = small.screens[0];
    EXPECT_EQ(name_text(gate.name), "Gate");
    // One unpositioned and one positioned placement share a single array and a single count.
    ASSERT_EQ(gate.placement_count, 2);
    EXPECT_EQ(gate.placements[0].type, 163);  // unpositioned ones come first
    EXPECT_EQ(gate.placements[0].x, -1.0f);
    EXPECT_EQ(gate.placements[0].params[0], -1);
    EXPECT_EQ(gate.placements[1].type, 12);
    EXPECT_EQ(gate.placements[1].x, 200.0f);
    EXPECT_EQ(gate.placements[1].y, 100.0f);
    EXPECT_EQ(gate.placements[1].conds[1].op, 14);
    EXPECT_EQ(gate.placements[1].actions[0].op, 9);
    const uint8_t right[3] = {0, 1, 0};
    EXPECT_EQ(std::memcmp(gate.exits[MAP_EXIT_RIGHT], right, 3), 0);
    EXPECT_EQ(gate.exits[MAP_EXIT_UP][1], 0);

    const RoomMap& big = f0.rooms[1];
    for (int s = 0; s < 4; s++) {
        const ScreenMap& screen = big.screens[s];
        ASSERT_EQ(screen.placement_count, 1);
        EXPECT_EQ(screen.placements[0].type, 20 + s);
        EXPECT_EQ(screen.placements[0].x, 20.0f * s);
        // 23 units of 20 pixels.
        EXPECT_EQ(screen.placements[0].y, 460.0f);
        EXPECT_EQ(screen.exits[MAP_EXIT_DOWN][0], 1);
        EXPECT_EQ(screen.exits[MAP_EXIT_DOWN][2], s);
        // A screen without a name goes straight on to its exits.
        EXPECT_EQ(name_text(screen.name), s == 3 ? "Hall" : "");
        EXPECT_EQ(screen.name == nullptr, s != 3);
    }
    const ScreenMap& end = msd_base_world.fields[1].rooms[0].screens[0];
    EXPECT_EQ(name_text(end.name), "End");
    EXPECT_EQ(end.placements[0].type, 7);
    EXPECT_EQ(end.placements[0].param_count, 0);
}

TEST_F(MapFileTest, BaseWorldHasTwentySixFieldsEvenWithMapsMissing)
{
    // Map files for fields 0 and 1 only; the placement file holds all 26 fields.
    MapWorldDesc desc = sample_world();
    ASSERT_TRUE(map_write_world(data.data, desc));
    // The placement file just written holds two fields, and a file with fewer fields than the
    // world is rejected whole. It is therefore written again with 24 empty fields added.
    desc.fields.resize(26);
    write("mapdata/script.rcd", map_rcd_bytes(desc));
    testing::internal::CaptureStderr();
    msd_load_world(25, &msd_base_world, "mapdata/script.rcd", false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a missing map is no fault";
    ASSERT_EQ(msd_base_world.field_count, 26);
    // The placements of field 1 must still arrive although the fields after it have no map.
    EXPECT_EQ(msd_base_world.fields[1].rooms[0].screens[0].placement_count, 1);
    for (int i = 2; i < 26; i++) {
        expect_empty(msd_base_world.fields[i]);
        EXPECT_EQ(msd_base_world.fields[i].index, i);
    }
}

TEST_F(MapFileTest, LastFieldOf255IsAnEmptyWorld)
{
    // Both files exist and load properly, so the empty world below can come only from the 255.
    // Last field plus one gives 0 here, as in eight bits, not 256.
    load_base(sample_world());
    WorldMap world{};
    msd_load_world(255, &world, "mapdata/script.rcd", false);
    EXPECT_EQ(world.field_count, 0);
    EXPECT_EQ(world.fields, nullptr);
}

TEST_F(MapFileTest, ExtraPackWorldHasOneFieldMoreThanMapFiles)
{
    MapWorldDesc desc = sample_world();
    MapFieldDesc third;
    third.graphics = 12;
    third.rooms = {map_room(1, 1)};
    desc.fields.push_back(third);
    // The placement file goes to a scratch name because this one has only three fields; the real
    // one, with four, is written below.
    ASSERT_TRUE(map_write_world(data.data, desc, "ex/p/mapdata/map%02u.msd", "ex/p/scratch.rcd"));
    // The fourth field reads the first map file, so the placement file holds it again.
    desc.fields.push_back(desc.fields[0]);
    std::vector<uint8_t> rcd = map_rcd_bytes(desc);
    write("ex/p/mapdata/script.rcd", rcd);

    ASSERT_TRUE(data_list_maps("ex/p"));
    ASSERT_EQ(data_map_count, 3);
    // A pack passes its map count as the last field, where the base world passes count - 1. Three
    // maps thus give four fields, the last read from the first map again but with index 3.
    msd_load_world(uint8_t(data_map_count), &msd_pack_world, "ex/p/mapdata/script.rcd", true);
    ASSERT_EQ(msd_pack_world.field_count, 4);
    EXPECT_EQ(msd_pack_world.fields[2].graphics, 12);
    const FieldMap& fourth = msd_pack_world.fields[3];
    EXPECT_EQ(fourth.index, 3);
    EXPECT_EQ(fourth.graphics, 3);
    ASSERT_EQ(fourth.room_count, 2);
    EXPECT_EQ(name_text(fourth.rooms[0].screens[0].name), "Gate");
    EXPECT_EQ(fourth.placements[0].type, 189);

    // Called here so its effect can be checked. TearDown calls it again, so it has to accept a
    // world that is already freed.
    msd_free_world();
    EXPECT_EQ(msd_pack_world.field_count, 0);
    EXPECT_EQ(msd_pack_world.fields, nullptr);
}

TEST_F(MapFileTest, MissingPlacementFileLeavesMapsWithoutObjects)
{
    // The placement file gets another name, so the load below finds the maps but no script.rcd.
    ASSERT_TRUE(map_write_world(data.data, sample_world(), "mapdata/map%02u.msd", "mapdata/other.rcd"));
    msd_load_world(1, &msd_base_world, "mapdata/script.rcd", false);
    ASSERT_EQ(msd_base_world.fields[0].room_count, 2);
    EXPECT_EQ(msd_base_world.fields[0].rooms[1].screen_count, 4);
    expect_no_placements(msd_base_world);
}

TEST_F(MapFileTest, StoppingAbandonsTheLoad)
{
    ASSERT_TRUE(map_write_world(data.data, sample_world()));
    // Set before the load, so no map is read. The field array still has its full count of empty
    // fields, and code that walks the world needs no special case.
    system_flag_set(SYSF_STOPPING);
    msd_load_world(1, &msd_base_world, "mapdata/script.rcd", false);
    ASSERT_EQ(msd_base_world.field_count, 2);
    expect_empty(msd_base_world.fields[0]);
    expect_empty(msd_base_world.fields[1]);
}

// ---- malformed files ----

TEST_F(MapFileTest, EveryTruncatedMapLoadsEmpty)
{
    std::vector<uint8_t> bytes = map_msd_bytes(sample_world().fields[0]);
    testing::internal::CaptureStderr();
    // Starts at 0, an empty file, and stops one byte short of the whole one. Every length must
    // fail, so no prefix of a map counts as a map.
    for (uint32_t n = 0; n < bytes.size(); n++) {
        // A copy of exactly n bytes, so that a read past it is seen by the sanitizer.
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + n);
        FieldMap field{};
        EXPECT_FALSE(msd_parse_field(n, &field, cut.data(), "cut.msd")) << n;
        expect_empty(field);
    }
    // Output is captured across the whole loop: one line for each length tried.
    EXPECT_EQ(line_count(testing::internal::GetCapturedStderr()), int(bytes.size()));
}

// The bytes are made by a function, so each image is built only when its case runs.
struct MalformedMap {
    const char* label;
    std::function<std::vector<uint8_t>()> bytes;
};

MapFieldDesc one_room_field(MapRoomDesc room)
{
    MapFieldDesc f;
    f.rooms = {std::move(room)};
    return f;
}

MapRoomDesc room_with_layer(uint16_t w, uint16_t h, uint8_t depth, bool tiles = true)
{
    MapRoomDesc room;
    room.layers = {map_layer(w, h, tiles ? depth : 0)};
    // With tiles false the layer is made at depth 0 and then given its real depth, so the header
    // claims planes that were never written. That allows huge sizes without the memory for them.
    room.layers[0].depth = depth;
    return room;
}

TEST_F(MapFileTest, MalformedMapsLoadEmptyWithOneLine)
{
    // The 256 cases hold one more than a byte can count; cut to eight bits they would read as 0.
    // The list that runs into the end announces five frames and has two. A layer of 32 * 16 by 24
    // * 16 tiles makes 16 * 16 = 256 screens.
    const MalformedMap cases[] = {
        {"a list of 256 frames",
         [] {
             MapFieldDesc f;
             f.anim_tiles = {{false, std::vector<uint16_t>(256, 1)}};
             return map_msd_bytes(f);
         }},
        {"a list without frames",
         [] {
             MapFieldDesc f;
             f.anim_tiles = {{true, {}}};
             return map_msd_bytes(f);
         }},
        {"a list running into the end", [] { return std::vector<uint8_t>{0x00, 0x05, 0, 1, 0, 2}; }},
        {"256 lists",
         [] {
             MapFieldDesc f;
             f.anim_tiles.assign(256, MapAnimTileDesc{false, {1}});
             return map_msd_bytes(f);
         }},
        {"a layer of 128 planes", [] { return map_msd_bytes(one_room_field(room_with_layer(1, 1, 128))); }},
        {"a main layer of 256 screens",
         [] { return map_msd_bytes(one_room_field(room_with_layer(32 * 16, 24 * 16, 0))); }},
        {"cells beyond the file",
         [] {
             MapRoomDesc room;
             // 65535 * 65535 is 4294836225 cells, which still fits in 32 bits but is far more than
             // the file holds. The tile case below goes past 32 bits, so its size has to be
             // checked without wrapping.
             room.coll_width = room.coll_height = 0xFFFF;
             return map_msd_bytes(one_room_field(room));
         }},
        {"tile words past 32 bits", [] { return map_msd_bytes(one_room_field(room_with_layer(0xFFFF, 0xFFFF, 127, false))); }},
        {"more rooms than the file holds",
         [] {
             std::vector<uint8_t> b = map_msd_bytes(one_room_field(map_room(1, 1)));
             b[4] = 2;  // room count, after the 0 word, graphics and header bytes
             return b;
         }},
    };
    for (const MalformedMap& c : cases) {
        write("mapdata/bad.msd", c.bytes());
        FieldMap field;
        // The loader may not free or trust what was in the target: these pointers are garbage.
        std::memset(&field, 0xA5, sizeof field);  // a target the loader must fill whole
        testing::internal::CaptureStderr();
        msd_load_field("mapdata/bad.msd", &field);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(line_count(err), 1) << c.label;
        EXPECT_NE(err.find("mapdata/bad.msd"), std::string::npos) << c.label;
        expect_empty(field);
        EXPECT_EQ(field.index, MAP_FIELD_NONE);
    }
}

TEST_F(MapFileTest, MissingMapIsAnEmptyFieldWithoutComplaint)
{
    FieldMap field;
    std::memset(&field, 0xA5, sizeof field);
    testing::internal::CaptureStderr();
    // Never written, so the file is missing. That must stay silent, while a malformed file prints
    // a line.
    msd_load_field("mapdata/boss09.msd", &field);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    expect_empty(field);
    EXPECT_EQ(field.index, MAP_FIELD_NONE);
}

// A world whose maps are read, for placement images parsed straight from memory.
struct PlacementFileTest : MapFileTest {
    void SetUp() override
    {
        MapFileTest::SetUp();
        // The placement file is given a name the load does not look for, so every test starts with
        // maps only and passes its own image to msd_parse_placements.
        ASSERT_TRUE(map_write_world(data.data, sample_world(), "mapdata/map%02u.msd", "mapdata/none.rcd"));
        msd_load_world(1, &msd_base_world, "mapdata/script.rcd", false);
    }

    // A failed parse must undo everything it had stored, not just stop: placements, names and
    // exits go, while rooms and screens stay.
    void expect_rejected(const std::vector<uint8_t>& bytes, const char* label)
    {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(msd_parse_placements(&msd_base_world, bytes.data(), uint32_t(bytes.size()), "x.rcd")) << label;
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(line_count(err), 1) << label;
        EXPECT_NE(err.find("x.rcd"), std::string::npos) << label;
        expect_no_placements(msd_base_world);
        // This byte is 1 once the sample file is read, so 0 shows that the exits were cleared too.
        EXPECT_EQ(msd_base_world.fields[0].rooms[0].screens[0].exits[MAP_EXIT_RIGHT][1], 0) << label;
        EXPECT_EQ(msd_base_world.fields[0].rooms[1].screen_count, 4) << "the maps stay";
    }
};

TEST_F(PlacementFileTest, EveryTruncatedPlacementFileLoadsNoObjects)
{
    std::vector<uint8_t> bytes = map_rcd_bytes(sample_world());
    // A whole file is parsed first, so the first cut also shows that a failure removes the
    // placements of an earlier load.
    ASSERT_TRUE(msd_parse_placements(&msd_base_world, bytes.data(), uint32_t(bytes.size())));
    for (uint32_t n = 0; n < bytes.size(); n++) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + n);
        expect_rejected(cut, ("cut at " + std::to_string(n)).c_str());
    }
}

TEST_F(PlacementFileTest, RecordsBreakingTheirLimitsLoadNoObjects)
{
    MapWorldDesc params33 = sample_world();
    // The bad record is in the last field, so everything before it has been read by then and must
    // be taken back.
    params33.fields[1].rooms[0].screens[0].placements[0].params.assign(33, 1);
    expect_rejected(map_rcd_bytes(params33), "33 parameters");

    MapWorldDesc crowded = sample_world();
    crowded.fields[1].rooms[0].placements.assign(256, placement(1, {}));
    expect_rejected(map_rcd_bytes(crowded), "256 room placements");

    MapWorldDesc short_world = sample_world();
    // The world has two fields and the file now ends after one.
    short_world.fields.pop_back();
    expect_rejected(map_rcd_bytes(short_world), "a field fewer than the maps");

    // Field 1's only screen: its unpositioned count above its placement count.
    std::vector<uint8_t> bytes = map_rcd_bytes(sample_world());
    MapWorldDesc first_only = sample_world();
    first_only.fields.pop_back();
    // Fields follow one another with nothing behind the last, so the size of a one-field file is
    // where field 1 starts. The byte wanted lies 14 further on, 6 of them the letters of "second".
    size_t at = map_rcd_bytes(first_only).size() + 3 + 6 + 2 + 3;  // field, name, room count, name length, count
    // These two checks confirm the offset before the byte is changed: a new layout stops the test
    // here instead of spoiling some other byte. The 1 is the placement count, which the 2 written
    // next exceeds.
    ASSERT_EQ(bytes[at - 2], 0);
    ASSERT_EQ(bytes[at - 1], 1);
    bytes[at] = 2;
    expect_rejected(bytes, "unpositioned count above the count");
}

}  // namespace
