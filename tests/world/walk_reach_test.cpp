// The demo world walked on foot, worked out from its maps by the player's own
// movement (support/walk_reach): the model's jumps frame by frame against the
// player's, driven by keys; every room a player enters, from every place it
// lands there, passed to every screen and to every object placed in it; and
// the demo page's tables in step with the world the demo writers make.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "data/mapfile.h"
#include "gimmicks/guardian_gate.h"
#include "player/player.h"
#include "support/demo/rosters.h"
#include "support/demo_game.h"
#include "support/demo_page.h"
#include "support/on_foot.h"
#include "support/play_controls.h"
#include "support/scripted_input.h"
#include "support/walk_reach.h"
#include "support/world_placements.h"
#include "world/room.h"
#include "world/world.h"

namespace {

// ---- the model against the player ----

struct Flight {
    const char* what;
    uint8_t field, room, screen;
    float x;  // the standing player's screen x
    WalkKeys keys;
    float lands_y = -1.0f;  // where its top stands after the landing, when the case says
};
void PrintTo(const Flight& f, std::ostream* os) { *os << f.what; }

struct WalkModelTest : OnFootTest, ::testing::WithParamInterface<Flight> {};

int action_of(int side)
{
    return side < 0 ? ACTION_LEFT : ACTION_RIGHT;
}

// The player jumps from standing, holding what the keys say frame by frame;
// every frame of its flight is where the model puts it.
TEST_P(WalkModelTest, JumpsAsThePlayerDoes)
{
    const Flight& f = GetParam();
    ASSERT_TRUE(start_playing(f.field, f.room, f.screen, f.x, 392.0f));
    step(20);
    ASSERT_EQ(player_task->state, PLAYER_GROUND);
    const float scroll_x = player_room_x() - player_task->x;
    const WalkArrival standing{f.field, f.room, player_room_x(), player_task->y};
    ASSERT_EQ(standing.x, float(int(standing.x))) << "stands on a whole pixel";

    WalkWorld world;
    const std::vector<WalkPoint> model = world.jump_path(standing, f.keys);
    ASSERT_FALSE(model.empty());

    // The press, the take-off frame, then the flight: frame k of the flight
    // holds the button while k is below the keys' hold.
    std::vector<WalkPoint> real;
    for (int frame = 0; frame < 300; frame++) {
        const int k = frame - 1;  // the flight's frame the next update moves
        const bool falling = player_task->floats[1] > 0.0f;
        // The press itself holds no side: on the ground that would walk.
        const int side = frame == 0 ? 0 : frame == 1 ? f.keys.take_off : falling ? f.keys.falling : f.keys.rising;
        const bool jump = frame <= 1 || k < f.keys.hold;
        if (side != 0 && jump)
            input_script_keys({action_of(side), ACTION_JUMP});
        else if (side != 0)
            input_script_keys({action_of(side)});
        else if (jump)
            input_script_keys({ACTION_JUMP});
        else
            input_script_keys({});
        step();
        if (frame >= 2)
            real.push_back({player_task->x + scroll_x, player_task->y});
        if (frame >= 2 && player_task->state == PLAYER_GROUND)
            break;
    }
    input_script_keys({});
    ASSERT_EQ(real.size(), model.size()) << "frames in the air";
    for (size_t i = 0; i < real.size(); i++) {
        SCOPED_TRACE(::testing::Message() << "flight frame " << i + 1);
        EXPECT_FLOAT_EQ(model[i].x, real[i].x);
        EXPECT_FLOAT_EQ(model[i].y, real[i].y);
    }
    if (f.lands_y >= 0.0f)
        EXPECT_FLOAT_EQ(real.back().y, f.lands_y);
}

// Field 13 room 1 is a plain room with a ledge 160 px up (x 400..560), its
// underside at y 300; field 7 room 0's first column stands at x 680..700, 80
// px high: a jump held from against it slides up its side, passes over it and
// comes down on the floor beyond (y 440 - 48).
INSTANTIATE_TEST_SUITE_P(
    Jumps, WalkModelTest,
    ::testing::Values(Flight{"a full jump right, its head meeting the ledge's underside", 13, 1, 0, 324.0f,
                             {1, 1, 1, 1000}},
                      Flight{"a jump right let go after ten frames", 13, 1, 0, 40.0f, {1, 1, 1, 10}},
                      Flight{"a jump left with the direction let go in the air", 13, 1, 0, 590.0f, {-1, 0, 0, 1000}},
                      Flight{"right against the column, up along it and over it to the floor beyond", 7, 0, 1, 10.0f,
                             {1, 1, 1, 1000}, 392.0f},
                      Flight{"straight up, steering left as it comes down", 13, 1, 0, 300.0f, {0, 0, -1, 1000}}),
    [](const ::testing::TestParamInfo<Flight>& info) { return "flight" + std::to_string(info.index); });

// ---- every room on foot ----

std::string place_of(const Placement& p)
{
    std::ostringstream s;
    s << "type " << p.type << " at (" << p.x << ", " << p.y << ")";
    return s.str();
}

// Objects whose place a player need not reach, for what they make comes down
// to the player: the casters walk the floors and change floors, from the mage
// hall's ledges down to its floor; the tower's faller spawner sends its
// fallers off its ledge's end, and the tog spawner's walkers drop off theirs.
struct ComesDown {
    uint8_t field, room;
    uint16_t type;
};
constexpr ComesDown comes_down[] = {{7, 4, 85}, {13, 9, 95}, {18, 0, 4}};

bool comes_to_the_player(uint8_t field, uint8_t room, uint16_t type)
{
    for (const ComesDown& c : comes_down)
        if (c.field == field && c.room == room && c.type == type)
            return true;
    return false;
}

// What the reach leaves out of the room: screens and placed objects.
std::vector<std::string> missed(const WalkReach& reach)
{
    std::vector<std::string> out;
    for (size_t s = 0; s < reach.screens.size(); s++)
        if (!reach.screens[s])
            out.push_back("screen " + std::to_string(s));
    for (const PlacedObject& o : placements_in(reach.field, reach.room))
        if (o.p->x >= 0.0f && !reach.reaches(o.p->x, o.p->y) &&
            !comes_to_the_player(reach.field, reach.room, o.p->type))
            out.push_back(place_of(*o.p));
    return out;
}

std::string joined(const std::vector<std::string>& items)
{
    std::string s;
    for (const std::string& i : items)
        s += (s.empty() ? "" : "; ") + i;
    return s;
}

struct WalkWorldTest : DemoGameTest {};

// From where a new game starts, a player on foot enters every room the page
// says a player enters (all but those field-shot alone shows and those only the
// warp ring leads to), and the page has a row for every room it enters; from
// every place it lands in a room from another (by a doorway, passage or warp
// zone, or a new game) it reaches every screen of the room and the place of
// every object placed there; and all it enters a room by, over its edges and
// from its other places too, reach them together.
TEST_F(WalkWorldTest, EveryRoomIsPassedOnFootFromWhereAPlayerLands)
{
    const DemoPage page = demo_page_read();
    ASSERT_TRUE(page.read);
    WalkWorld world;
    const std::vector<WalkRoomArrivals> rooms = world.rooms_entered();
    auto entered = [&](int field, int room) {
        for (const WalkRoomArrivals& r : rooms)
            if (r.field == field && r.room == room)
                return true;
        return false;
    };
    for (const DemoPageRoom& row : page.rooms) {
        if (row.field_shot_only() || row.warp_ring_only())
            continue;
        for (int field : row.fields)
            for (int room = row.first_room; room <= row.last_room; room++)
                EXPECT_TRUE(entered(field, room)) << "field " << field << " room " << room << " (the page's line "
                                                  << row.line << ") is never entered on foot";
    }
    // And the page has a row for every room entered.
    for (const WalkRoomArrivals& r : rooms) {
        bool has_row = false;
        for (const DemoPageRoom& row : page.rooms)
            has_row = has_row || row.names(r.field, r.room);
        EXPECT_TRUE(has_row) << "field " << int(r.field) << " room " << int(r.room) << " is entered on foot";
    }

    for (const WalkRoomArrivals& r : rooms) {
        WalkReach all;
        for (const WalkArrival& a : r.arrivals) {
            const WalkReach reach = world.reach(a);
            all.merge(reach);
            if (!a.landing || a.within)
                continue;
            const std::vector<std::string> out = missed(reach);
            EXPECT_TRUE(out.empty()) << "field " << int(r.field) << " room " << int(r.room) << ", landing at ("
                                     << a.x << ", " << a.y << "): never reached: " << joined(out);
        }
        const std::vector<std::string> out = missed(all);
        EXPECT_TRUE(out.empty()) << "field " << int(r.field) << " room " << int(r.room)
                                 << ", from all its arrivals: never reached: " << joined(out);
    }
}

// ---- the page ----

struct DemoPageTest : DemoGameTest {};

// The courtyard's gate chamber (field 1, room 3).
constexpr uint8_t GATE_CHAMBER_FIELD = 1, GATE_CHAMBER_ROOM = 3;

// Every room and every gate the page's tables name stands in the world the
// demo writers make, with the screens and starts the page gives, and every
// hall gate has its row. (That every room a player enters on foot has its row
// is asked by the walk above.)
TEST_F(DemoPageTest, NamesTheWorldsRoomsAndGates)
{
    const DemoPage page = demo_page_read();
    ASSERT_TRUE(page.read);
    ASSERT_FALSE(page.rooms.empty());
    ASSERT_FALSE(page.gates.empty());
    for (const DemoPageRoom& row : page.rooms) {
        SCOPED_TRACE(::testing::Message() << "the page's line " << row.line);
        ASSERT_FALSE(row.fields.empty());
        ASSERT_GE(row.first_room, 0);
        for (int field : row.fields)
            for (int room = row.first_room; room <= row.last_room; room++) {
                const RoomMap* map = room_map(uint8_t(field), uint8_t(room));
                ASSERT_NE(map, nullptr) << "field " << field << " room " << room;
                if (row.screens >= 0)
                    EXPECT_EQ(map->screen_count, row.screens) << "field " << field << " room " << room;
            }
        for (const DemoPagePlace& s : row.starts) {
            EXPECT_TRUE(room_place_valid(world_active(), uint8_t(s.field), uint8_t(s.room), uint8_t(s.screen)))
                << s.field << " " << s.room << " " << s.screen;
            EXPECT_TRUE(row.names(s.field, s.room)) << "starts in its own room: " << s.field << " " << s.room;
        }
    }

    // A gate is the hall's gate placement of its slot in the hall room the row
    // names; slot 0's stands in the courtyard's gate chamber too.
    auto gate_in = [](uint8_t field, uint8_t room, TaskFn creator, int slot) {
        for (const PlacedObject& o : placements_in(field, room))
            if (placement_made_by(*o.p, creator) && o.p->params[0] == slot)
                return true;
        return false;
    };
    for (const DemoPageGate& row : page.gates) {
        SCOPED_TRACE(::testing::Message() << "the page's line " << row.line);
        ASSERT_EQ(row.slots.size(), row.hall_rooms.size());
        for (size_t i = 0; i < row.slots.size(); i++)
            EXPECT_TRUE(gate_in(DEMO_HALL_FIELD, uint8_t(row.hall_rooms[i]), gim_field_gate_b_create, row.slots[i]))
                << "slot " << row.slots[i] << " in hall room " << row.hall_rooms[i];
        if (row.courtyard_chamber)
            EXPECT_TRUE(gate_in(GATE_CHAMBER_FIELD, GATE_CHAMBER_ROOM, gim_field_gate_create, row.slots[0]));
    }
    int slots = 0;
    for (const DemoPageGate& row : page.gates)
        slots += int(row.slots.size());
    EXPECT_EQ(slots, int(sizeof demo_hall_slots / sizeof demo_hall_slots[0])) << "a row for every hall gate";

}

}  // namespace
