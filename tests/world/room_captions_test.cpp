// The demo world's rooms that look alike name themselves: every room of the
// guardian hall and of the roster fields shows its caption banner as it is
// entered, however it is entered, with a line of its own (the hall's with the
// gate's number and its guardian, a roster room's with its number and what
// stands there) and its field's name as its painter painted it; the map
// software taken on the start screen finds the hall's map, one cell per room,
// as the warp screen reads it; and the warp ring taken there takes a player
// back to the crossroads once the player has been there, and reads each place
// it offers by a name of its own.
#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/game_flags.h"
#include "core/task.h"
#include "data/mapfile.h"
#include "data/text.h"
#include "data/text_env.h"
#include "gimmicks/captions.h"
#include "platform/clock.h"
#include "player/progress.h"
#include "player/inventory.h"
#include "render/fade.h"
#include "screens/menu_warp.h"
#include "support/demo/captions.h"
#include "support/demo/claims.h"
#include "support/demo/crossroads.h"
#include "support/demo/picture_sheet.h"
#include "support/demo/rosters.h"
#include "support/demo/warp.h"
#include "support/demo/world.h"
#include "support/demo_game.h"
#include "support/object_bench.h"
#include "support/on_foot.h"
#include "support/play_controls.h"
#include "support/scripted_input.h"
#include "world/flags.h"
#include "world/scriptdata.h"
#include "world/world.h"

namespace {

constexpr int32_t SWITCH_TEXT = 0;  // text 0: a line per field naming its caption and map texts

// Value v of the number list on a line of a text, 0 without one.
int32_t value(int32_t text, int32_t line, int32_t v)
{
    uint16_t out = 0;
    return scriptdata_get_number(text_get_line(text, line), v, &out) ? out : 0;
}

struct RoomCaptionTest : OnFootTest {
    std::vector<uint16_t> text_image;

    // The demo's texts as make-demo-data writes them: the built ones and those
    // the world's writers claim.
    void SetUp() override
    {
        OnFootTest::SetUp();
        DemoClaims claims;
        MapWorldDesc world = demo_world();
        DemoRosterBuild build;
        build.world = &world;
        build.claims = &claims;
        demo_rosters_build(build);
        ASSERT_TRUE(claims.ok()) << claims.complaint;
        std::vector<TextCodes> entries = text_demo_entries(false);
        ASSERT_TRUE(demo_claims_add_texts(entries, claims));
        TextTest::install(text_base_table, text_image, entries);
    }
    void TearDown() override
    {
        text_base_table = {};
        OnFootTest::TearDown();
    }
    // Into the room: its banner's line once it is up, or "" without a banner.
    std::string entered(uint8_t field, uint8_t room)
    {
        EXPECT_TRUE(start_playing(field, room, 0, 320.0f, 380.0f));
        step(20);
        banner = entered_banner();
        if (!banner)
            return "";
        return TextTest::words(world_script_entry_text(cur_field));
    }
    // The banner of the room in view: the newest, as the rooms entered before
    // may leave theirs fading out.
    static Task* entered_banner()
    {
        Task* newest = nullptr;
        for (Task* t : ObjectBench::made_by(gim_caption_create))
            if (!newest || t->serial > newest->serial)
                newest = t;
        return newest;
    }
    Task* banner = nullptr;  // the banner of the room last entered

    static void press(int action)
    {
        input_script_keys({action});
        step();
        input_script_keys({});
        step();
    }
    // By keys, with the warp ring held: F1 opens the warp screen on its map view,
    // the item key turns it to the ring, left turns the ring until list 0's
    // entry stands at the top, and confirm warps there. True once play runs in
    // the entry's room, the screen gone.
    static bool warp_by_keys(int32_t entry)
    {
        press(ACTION_WARP_SCREEN);
        const std::vector<Task*> screens = ObjectBench::made_by(menu_warp_create);
        EXPECT_EQ(screens.size(), 1u);
        if (screens.size() != 1)
            return false;
        Task* screen = screens[0];
        step(20);
        EXPECT_EQ(screen->state, MENU_WARP_MAP);
        press(ACTION_ITEM);
        for (int f = 0; f < 60 && screen->state != MENU_WARP_RING; f++)
            step();
        EXPECT_EQ(screen->state, MENU_WARP_RING) << "the item key turns to the ring";
        for (int turn = 0; turn < 8 && screen->work[MENU_WARP_WORK_CURSOR0] != entry; turn++) {
            press(ACTION_LEFT);
            step(12);
        }
        EXPECT_EQ(screen->work[MENU_WARP_WORK_CURSOR0], entry);
        const WarpList ring = warp_lists[0];
        press(ACTION_CONFIRM);
        const auto there = [&] { return cur_field == ring.field[entry] && cur_room == ring.room[entry]; };
        for (int f = 0; f < 300 && !there(); f++)
            step();
        step(60);
        EXPECT_TRUE(ObjectBench::made_by(menu_warp_create).empty());
        return there();
    }
};

// Every room with a banner: the hall's, the rosters' and the two looks'.
std::vector<std::pair<uint8_t, uint8_t>> bannered_rooms()
{
    std::vector<std::pair<uint8_t, uint8_t>> rooms;
    for (int room = 0; room < DEMO_HALL_ROOMS; room++)
        rooms.emplace_back(uint8_t(DEMO_HALL_FIELD), uint8_t(room));
    for (int i = 0; i < demo_roster_count; i++)
        rooms.emplace_back(demo_roster_list[i].field, demo_roster_list[i].room);
    rooms.emplace_back(uint8_t(DEMO_SECOND_LOOK_FIELD), uint8_t(0));
    rooms.emplace_back(uint8_t(DEMO_OTHER_LOOK_FIELD), uint8_t(0));
    return rooms;
}

TEST_F(RoomCaptionTest, EveryHallAndRosterRoomNamesItselfOnEntry)
{
    std::set<std::string> seen;
    const auto expect_own = [&](const std::string& line) {
        EXPECT_TRUE(seen.insert(line).second) << "\"" << line << "\" names another room too";
    };
    for (int room = 0; room < DEMO_HALL_ROOMS; room++) {
        SCOPED_TRACE(room);
        const std::string line = entered(DEMO_HALL_FIELD, uint8_t(room));
        const bool gate = room != DEMO_HALL_STORE_ROOM && room != DEMO_HALL_STORE_ROOM + 1;
        const std::string head = (gate ? "Gate " : "Hall ") + std::to_string(room) + ": ";
        EXPECT_EQ(line.rfind(head, 0), 0u) << "\"" << line << "\"";
        EXPECT_GT(line.size(), head.size());
        expect_own(line);
    }
    for (int i = 0; i < demo_roster_count; i++) {
        const DemoRosterEntry& e = demo_roster_list[i];
        SCOPED_TRACE(e.name);
        const std::string line = entered(e.field, e.room);
        const std::string head = "Room " + std::to_string(e.room) + ": ";
        EXPECT_EQ(line.rfind(head, 0), 0u) << "\"" << line << "\"";
        EXPECT_GT(line.size(), head.size());
        expect_own(line);
    }
    for (uint8_t field : {uint8_t(DEMO_SECOND_LOOK_FIELD), uint8_t(DEMO_OTHER_LOOK_FIELD)}) {
        SCOPED_TRACE(int(field));
        const std::string line = entered(field, 0);
        EXPECT_FALSE(line.empty());
        expect_own(line);
    }
}

// Every hall room names its gate and guardian however a player enters it:
// walked into through the shared wall from either neighbour, whose override
// ends only once the scroll into this room is over, its banner's line is its
// own (room 12 showed "Guardian Hall" from room 11, room 8 from either side).
// The hall walked on foot from its first room to its last, and back.
TEST_F(RoomCaptionTest, EveryHallRoomNamesItselfEnteredOnFootFromEitherNeighbour)
{
    ASSERT_TRUE(start_playing(DEMO_HALL_FIELD, 0, 0, 60.0f, float(DEMO_HALL_GATE_Y) - 8.0f));
    step(5);
    const auto into = [&](int room, int from) {
        SCOPED_TRACE(testing::Message() << "room " << room << " from " << from);
        walk(room > from ? 800.0f : -200.0f, [&] { return cur_room == room && !held(); }, 1500);
        ASSERT_EQ(cur_room, room);
        step(10);
        ASSERT_NE(entered_banner(), nullptr);
        EXPECT_EQ(TextTest::words(world_script_entry_text(cur_field)), demo_hall_room_caption(room));
    };
    for (int room = 1; room < DEMO_HALL_ROOMS; room++)
        into(room, room - 1);
    for (int room = DEMO_HALL_ROOMS - 2; room >= 0; room--)
        into(room, room + 1);
}

// Entered as a player enters them, down a doorway of the crossroads (the walk
// through the doorway, the wipe, the landing), every room there names itself
// with its own line, the two looks too.
TEST_F(RoomCaptionTest, EveryRoomTheCrossroadsLeadsIntoNamesItselfEnteredByItsDoorway)
{
    ASSERT_TRUE(start_playing(DEMO_CROSSROADS_FIELD, 0, 0, float(DEMO_CROSSROADS_BACK_X),
                              float(DEMO_CROSSROADS_FLOOR_Y) - 48.0f));
    step(10);
    std::set<std::string> seen;
    for (int k = 0; k < DEMO_CROSSROADS_WAYS; k++) {
        const DemoCrossroadsWay way = demo_crossroads_ways[k];
        SCOPED_TRACE(testing::Message() << "field " << int(way.field) << " room " << int(way.room));
        const float door = float(DEMO_CROSSROADS_DOOR_FIRST_X + DEMO_CROSSROADS_DOOR_STEP * k);
        ASSERT_TRUE(take_doorway(door, way.field, way.room));
        Task* shown = entered_banner();
        ASSERT_NE(shown, nullptr);
        int alpha = 0;
        for (int f = 0; f < 30; f++, step())
            alpha = std::max<int>(alpha, shown->sprite.corner_colours[0][3]);
        EXPECT_EQ(alpha, 255) << "the banner comes up";
        const std::string line = TextTest::words(world_script_entry_text(cur_field));
        EXPECT_FALSE(line.empty());
        EXPECT_TRUE(seen.insert(line).second) << "\"" << line << "\" names another room too";
        ASSERT_TRUE(take_doorway(DEMO_CROSSROADS_LANDING_X, DEMO_CROSSROADS_FIELD, 0));
    }
}

// The rooms of one area often share a text. Two neighbouring hall rooms made
// to carry the same override text show it walked between either way: the room
// left ends after the one entered has taken the lookup, and its end leaves that
// hold alone although the text is the same (the field's own "Guardian Hall"
// showed instead).
TEST_F(RoomCaptionTest, TwoRoomsThatShareATextKeepItWalkedBetween)
{
    const auto override_of = [](int room) -> Placement* {
        const RoomMap& map = msd_base_world.fields[DEMO_HALL_FIELD].rooms[room];
        for (int i = 0; i < map.placement_count; i++)
            if (map.placements[i].type == 200)
                return &map.placements[i];
        return nullptr;
    };
    Placement* first = override_of(0);
    Placement* second = override_of(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    second->params[0] = first->params[0];
    const std::string shared = demo_hall_room_caption(0);

    ASSERT_TRUE(start_playing(DEMO_HALL_FIELD, 0, 0, 60.0f, float(DEMO_HALL_GATE_Y) - 8.0f));
    step(5);
    for (const auto& way : {std::pair{1, 0}, std::pair{0, 1}}) {
        const int room = way.first, from = way.second;
        SCOPED_TRACE(testing::Message() << "room " << room << " from " << from);
        walk(room > from ? 800.0f : -200.0f, [&] { return cur_room == room && !held(); }, 1500);
        ASSERT_EQ(cur_room, room);
        step(10);
        EXPECT_EQ(TextTest::words(world_script_entry_text(cur_field)), shared);
    }
}

// The banner of every hall, roster and look room draws its field's name from
// the 160 x 40 cell of the picture sheet it cuts: on the sheet as make-demo-data
// paints it, in either language, that cell holds just what the room captions'
// painter painted there, and some ink (the staff roll's labels once lay over
// the hall's, field 13's and the second look's names).
TEST_F(RoomCaptionTest, EveryBannerCutsTheNameItsPainterPaintedOnThePictureSheet)
{
    constexpr int NAME_W = 160, NAME_H = 40;
    std::vector<std::pair<int, int>> cells;  // by room, where its banner cuts its name
    const auto rooms = bannered_rooms();
    for (const auto& [field, room] : rooms) {
        entered(field, room);
        ASSERT_NE(banner, nullptr) << int(field) << " " << int(room);
        cells.emplace_back(int(banner->floats[GIM_CAPTION_FLOAT_U]), int(banner->floats[GIM_CAPTION_FLOAT_V]));
    }
    DemoSheetGlyphs glyphs;
    ASSERT_TRUE(demo_sheet_glyphs(glyphs));
    for (bool japanese : {false, true}) {
        SCOPED_TRACE(japanese ? "jp" : "en");
        DemoClaims claims;
        std::vector<uint8_t> sheet;
        demo_picture_sheet(claims, glyphs, japanese, sheet);
        EXPECT_TRUE(claims.ok()) << claims.complaint;
        std::vector<uint8_t> own(sheet.size(), 0);
        for (const DemoSheetPainter& p : demo_picture_sheet_painters(glyphs, japanese))
            if (p.owner == "the room captions")
                p.paint(own, DEMO_PICTURE_SHEET_W);
        for (size_t k = 0; k < rooms.size(); k++) {
            SCOPED_TRACE(testing::Message() << "field " << int(rooms[k].first) << " room " << int(rooms[k].second));
            const auto [u, v] = cells[k];
            ASSERT_LE(u + NAME_W, DEMO_PICTURE_SHEET_W);
            ASSERT_LE(v + NAME_H, DEMO_PICTURE_SHEET_H);
            int unlike = 0, ink = 0;
            for (int y = v; y < v + NAME_H; y++)
                for (int x = u; x < u + NAME_W; x++) {
                    const size_t at = (size_t(y) * DEMO_PICTURE_SHEET_W + size_t(x)) * 4;
                    unlike += !std::equal(&sheet[at], &sheet[at] + 4, &own[at]);
                    ink += sheet[at + 3] != 0;
                }
            EXPECT_EQ(unlike, 0) << "texels of the name at (" << u << ", " << v << ") painted over";
            EXPECT_GT(ink, 0);
        }
    }
}

// A player who holds the warp ring and has been in the crossroads warps back
// there by keys: F1 opens the warp screen on its map view, the item key turns
// it to the ring, which offers the crossroads once the player has been there;
// left turns the ring to it and confirm warps, landing the player over the
// floor before the way back to the meadow.
TEST_F(RoomCaptionTest, APlayerWhoHasBeenInTheCrossroadsWarpsBackThereByKeys)
{
    constexpr uint16_t RING = 40;
    constexpr float RING_X = 51.0f * 20.0f;  // the ring's pickup, 60 pixels right of where a game starts
    const auto offered = [] {
        warp_build_destination_list(0);
        for (int32_t i = 0; i < warp_lists[0].count; i++)
            if (warp_lists[0].field[i] == DEMO_CROSSROADS_FIELD)
                return i;
        return -1;
    };
    ASSERT_TRUE(start_playing(DEMO_CROSSROADS_FIELD, 0, 0, float(DEMO_CROSSROADS_BACK_X),
                              float(DEMO_CROSSROADS_FLOOR_Y) - 48.0f));
    EXPECT_EQ(offered(), -1) << "not before the player has been there";
    step(10);
    EXPECT_EQ(scriptdata_read_flag(DEMO_WARP_CROSSROADS_FLAG), 1) << "been there";
    // Home by the crossroads' last doorway, and the ring off the start screen's floor.
    ASSERT_TRUE(take_doorway(DEMO_CROSSROADS_HOME_X, WORLD_START_FIELD, WORLD_START_ROOM));
    walk_to(RING_X + 20.0f);
    for (int f = 0; f < 60; f++)
        if (!confirm_pickup())
            step();
    ASSERT_EQ(inv_count(RING), 1);

    const int32_t crossroads = offered();
    ASSERT_GE(crossroads, 0);
    ASSERT_TRUE(warp_by_keys(crossroads));
    EXPECT_EQ(cur_field, DEMO_CROSSROADS_FIELD);
    EXPECT_EQ(cur_room, 0);
    EXPECT_NEAR(player_task->x, float(DEMO_WARP_CROSSROADS_X), 2.0f);
    EXPECT_EQ(player_task->state, PLAYER_GROUND);
    EXPECT_NEAR(player_task->y + 48.0f, float(DEMO_CROSSROADS_FLOOR_Y), 2.0f) << "on the floor";
}

// The ring names each place by its field's caption (with its field's name
// picture): every place on it reads a name no other place reads, so none lies
// in a field another lies in (two read "Ruins", and the north hall "Meadow").
// Being in the hall's room 10 puts the hall on it; each place, warped to by
// keys, lands the player on its floor.
TEST_F(RoomCaptionTest, EveryPlaceOnTheWarpRingReadsANameOfItsOwnAndLandsThePlayerOnItsFloor)
{
    ASSERT_TRUE(start_playing(DEMO_HALL_FIELD, DEMO_HALL_STORE_ROOM, 0, float(DEMO_CROSSROADS_LANDING_X),
                              float(DEMO_HALL_GATE_Y) - 8.0f));
    step(10);
    EXPECT_EQ(scriptdata_read_flag(DEMO_WARP_HALL_FLAG), 1) << "been in the hall";
    game_flags[DEMO_WARP_CROSSROADS_FLAG] = 1;
    inv_counts[40] = 1;
    warp_build_destination_list(0);
    const WarpList ring = warp_lists[0];
    ASSERT_GE(ring.count, 4) << "home, the meadow, the hall and the crossroads";
    std::set<std::string> names;
    std::set<int32_t> fields;
    for (int32_t i = 0; i < ring.count; i++) {
        const std::string name = TextTest::words(text_get_line(world_script_value(ring.field[i]), 2));
        SCOPED_TRACE(name);
        EXPECT_FALSE(name.empty());
        EXPECT_TRUE(names.insert(name).second) << "read by two places";
        EXPECT_TRUE(fields.insert(ring.field[i]).second) << "two places in field " << ring.field[i];
        ASSERT_TRUE(warp_by_keys(i));
        EXPECT_EQ(cur_screen, ring.screen[i]);
        EXPECT_EQ(player_task->state, PLAYER_GROUND) << "on the floor at x " << player_task->x;
    }
}

TEST_F(RoomCaptionTest, TheMapSoftwareFindsTheHallsMapOneCellARoom)
{
    // The map software lies on the start screen's floor, 20 units into it.
    constexpr float MAP_ITEM_X = 20.0f * 20.0f;
    ASSERT_TRUE(start_playing(WORLD_START_FIELD, WORLD_START_ROOM, WORLD_START_SCREEN, MAP_ITEM_X - 120.0f, 392.0f));
    step(10);
    EXPECT_NE(flag_get_area_flag(DEMO_HALL_FIELD), 2);
    walk_to(float(WORLD_START_SCREEN * 640) + MAP_ITEM_X + 20.0f);
    for (int f = 0; f < 60; f++)
        if (!confirm_pickup())
            step();
    EXPECT_EQ(flag_get_area_flag(DEMO_HALL_FIELD), 2) << "the hall's map found";

    // What the warp screen reads: the field's caption and map texts on its line
    // of text 0, the map a cell per room in room order, each in a column of its own.
    const int32_t caption = value(SWITCH_TEXT, DEMO_HALL_FIELD, 1);
    const int32_t map = value(SWITCH_TEXT, DEMO_HALL_FIELD, 2);
    EXPECT_EQ(TextTest::words(text_get_line(caption, 2)), "Guardian Hall");
    ASSERT_GT(map, 0);
    std::set<int32_t> columns;
    for (int room = 0; room < DEMO_HALL_ROOMS; room++) {
        SCOPED_TRACE(room);
        EXPECT_EQ(TextTest::words(text_get_line(caption, 3 + room)), demo_hall_room_name(room)) << "its screen's name";
        const int32_t place = value(map, room, 1), cell = value(map, room, 2);
        EXPECT_GT(cell % 10, 0) << "a cell is drawn";
        EXPECT_TRUE(columns.insert(place % 10000 / 100).second);
    }
}

}  // namespace
