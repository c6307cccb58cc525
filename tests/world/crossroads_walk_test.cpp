// The demo world walked on foot from the start screen: through the courtyard's
// west doorway to the meadow's gate room, down into the crossroads, down into
// room 0 of every roster field and the emitter room and back, into the hall
// and past every gate and back, out to the meadow again and home to the start
// screen; every doorway of the world landing the player on clear floor, and
// every point a game started on a screen puts the player as clear; and
// neighbouring rooms of a field whose floors meet their shared wall at
// different heights, each passed on foot both ways.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/abaoaqu.h"
#include "creatures/pattern.h"
#include "data/mapfile.h"
#include "gimmicks/guardian_gate.h"
#include "gimmicks/passages.h"
#include "platform/clock.h"
#include "player/inventory.h"
#include "player/player.h"
#include "render/fade.h"
#include "support/demo/arrivals.h"
#include "support/demo/courtyard_ways.h"
#include "support/demo/crossroads.h"
#include "support/demo/rosters.h"
#include "support/demo_game.h"
#include "support/object_bench.h"
#include "support/on_foot.h"
#include "support/play_controls.h"
#include "support/scripted_input.h"
#include "support/world_placements.h"
#include "world/flags.h"
#include "world/player_record.h"
#include "world/room.h"
#include "world/scroll.h"
#include "world/world.h"

namespace {

using CrossroadsWalkTest = OnFootTest;

TEST_F(CrossroadsWalkTest, EveryRosterFieldAndHallGateIsReachedOnFootAndLeft)
{
    // Where a new game starts, with the field-mode controller that leads play
    // over the screens' edges.
    ASSERT_TRUE(start_playing(1, 2, 1, 280.0f, 392.0f));
    step(30);
    to_crossroads();
    if (HasFatalFailure())
        return;
    for (int k = 0; k < DEMO_CROSSROADS_WAYS - 1; k++) {
        const DemoCrossroadsWay way = demo_crossroads_ways[k];
        SCOPED_TRACE(int(way.field) * 100 + way.room);
        const float door = float(DEMO_CROSSROADS_DOOR_FIRST_X + DEMO_CROSSROADS_DOOR_STEP * k);
        ASSERT_TRUE(take_doorway(door, way.field, way.room));
        EXPECT_EQ(cur_screen, 0);
        ASSERT_TRUE(take_doorway(DEMO_CROSSROADS_LANDING_X, DEMO_CROSSROADS_FIELD, 0));
        EXPECT_NEAR(player_room_x(), door, 4.0f);
    }

    // The hall: in at its store room, taking what lies on the floor; room after
    // room to the last, in front of every gate, then back to the first and to
    // the store room again, and out.
    const float hall_door =
        float(DEMO_CROSSROADS_DOOR_FIRST_X + DEMO_CROSSROADS_DOOR_STEP * (DEMO_CROSSROADS_WAYS - 1));
    ASSERT_TRUE(take_doorway(hall_door, DEMO_HALL_FIELD, DEMO_HALL_STORE_ROOM));
    const auto at_gate = [&](int room) {
        SCOPED_TRACE(room);
        ASSERT_EQ(cur_room, room);
        if (room == 10 || room == 11)
            return;
        const auto gates = ObjectBench::made_by(gim_field_gate_b_create);
        ASSERT_EQ(gates.size(), 1u);
        walk_to(gates[0]->x + 20.0f);
        EXPECT_NEAR(player_room_x(), gates[0]->x + 0.0f, 12.0f) << "in front of the gate";
        EXPECT_NEAR(player_task->y + 48.0f, gates[0]->y + 40.0f, 2.0f) << "on its floor";
    };
    for (int room = DEMO_HALL_STORE_ROOM; room < DEMO_HALL_ROOMS; room++) {
        at_gate(room);
        if (room + 1 < DEMO_HALL_ROOMS)
            walk(800.0f, [&] { return cur_room == room + 1 && !held(); }, 1500);
    }
    for (int room = DEMO_HALL_ROOMS - 1; room > 0; room--) {
        walk(-200.0f, [&] { return cur_room == room - 1 && !held(); }, 1500);
        if (room - 1 < DEMO_HALL_STORE_ROOM)
            at_gate(room - 1);
    }
    ASSERT_EQ(cur_room, 0);
    for (int item : {19, 26, 77, 83, 48})
        EXPECT_GE(inv_counts[item], 1) << item;
    for (int room = 0; room < DEMO_HALL_STORE_ROOM; room++)
        walk(800.0f, [&] { return cur_room == room + 1 && !held(); }, 1500);
    ASSERT_EQ(cur_room, DEMO_HALL_STORE_ROOM);
    ASSERT_TRUE(take_doorway(DEMO_CROSSROADS_LANDING_X, DEMO_CROSSROADS_FIELD, 0));
    EXPECT_NEAR(player_room_x(), hall_door, 4.0f);
    ASSERT_TRUE(take_doorway(DEMO_CROSSROADS_BACK_X, 0, 0));
    EXPECT_NEAR(player_room_x(), DEMO_MEADOW_DOOR_X, 4.0f);

    // And home: back down into the crossroads, and by its last doorway onto the
    // floor of the start screen.
    ASSERT_TRUE(take_doorway(DEMO_MEADOW_DOOR_X, DEMO_CROSSROADS_FIELD, 0));
    ASSERT_TRUE(take_doorway(DEMO_CROSSROADS_HOME_X, WORLD_START_FIELD, WORLD_START_ROOM));
    EXPECT_EQ(cur_screen, WORLD_START_SCREEN);
    EXPECT_NEAR(player_room_x(), float(640 * WORLD_START_SCREEN + DEMO_COURTYARD_HOME_X), 4.0f);
}

// The abaoaqu by field 7's landing shows faint (alpha 30) to a player without
// item 46, who meets it before seeing it; item 46 floats a jump above field 7's
// doorway in the crossroads, and a player who jumps for it and goes in again
// sees the abaoaqu whole.
TEST_F(CrossroadsWalkTest, Item46AboveField7sDoorwayShowsTheAbaoaquByItsLanding)
{
    constexpr int16_t SIGHT = 46;
    ASSERT_TRUE(start_playing(DEMO_CROSSROADS_FIELD, 0, 0, float(DEMO_CROSSROADS_BACK_X),
                              float(DEMO_CROSSROADS_FLOOR_Y) - 48.0f));
    step(10);
    const auto abaoaqu_alpha = [] {
        step(60);
        const auto made = ObjectBench::made_by(abaoaqu_create);
        return made.size() == 1 ? int(creature_alpha(made[0])) : -1;
    };
    ASSERT_TRUE(take_doorway(DEMO_CROSSROADS_DOOR_FIRST_X, 7, 0));
    EXPECT_EQ(abaoaqu_alpha(), 30) << "faint without the item";
    ASSERT_TRUE(take_doorway(DEMO_CROSSROADS_LANDING_X, DEMO_CROSSROADS_FIELD, 0));

    int x = -1;
    for (const DemoCrossroadsKey& k : demo_crossroads_keys)
        if (k.item == SIGHT)
            x = k.x;
    ASSERT_GE(x, 0) << "item 46 lies in the crossroads";
    walk_to(float(x) + 20.0f);
    input_script_keys({ACTION_JUMP});
    step(20);
    input_script_keys({});
    for (int f = 0; f < 90 && inv_count(SIGHT) == 0; f++)
        if (!confirm_pickup())
            step();
    ASSERT_EQ(inv_count(SIGHT), 1) << "taken with a jump";
    step(30);
    ASSERT_TRUE(take_doorway(DEMO_CROSSROADS_DOOR_FIRST_X, 7, 0));
    EXPECT_EQ(abaoaqu_alpha(), 255) << "seen whole with it";
}

// Two neighbouring rooms of a field, the player standing at (x, y) of the left
// one's last screen near their shared wall, or of the screen holding the
// doorway pair's where the room sets it away from the wall.
struct WallPair {
    uint8_t field, left, right;
    float x, y;
    int screen = -1;
};
void PrintTo(const WallPair& p, std::ostream* os)
{
    *os << "field " << int(p.field) << " rooms " << int(p.left) << "|" << int(p.right);
}

struct CrossroadsWallTest : CrossroadsWalkTest, ::testing::WithParamInterface<WallPair> {
    // The doorway of the room in view that leads into room `to` of the field:
    // its room x, or a negative value without one.
    static float doorway_to(uint8_t to)
    {
        for (const Task* door : ObjectBench::made_by(gim_entrance_create))
            if (door->ints[0] == cur_field && door->ints[1] == to)
                return door->x;
        return -1.0f;
    }
    // Into room `to` of the field: down its doorway where the room has one,
    // else walking (and jumping the step) through the wall.
    void pass(uint8_t to, bool rightward)
    {
        const float door = doorway_to(to);
        if (door >= 0.0f) {
            ASSERT_TRUE(take_doorway(door, cur_field, to));
            return;
        }
        const uint8_t field = cur_field;
        walk(rightward ? 4000.0f : -4000.0f, [&] { return cur_field == field && cur_room == to && !held(); }, 1500);
        ASSERT_EQ(cur_room, to);
        // On into the room, clear of the wall (over the step beside it).
        walk_to(rightward ? 140.0f : player_room_x() - 20.0f);
    }
};

TEST_P(CrossroadsWallTest, IsPassedOnFootBothWays)
{
    const WallPair& pair = GetParam();
    const RoomMap* left = room_map(pair.field, pair.left);
    ASSERT_NE(left, nullptr);
    const uint8_t screen = uint8_t(pair.screen >= 0 ? pair.screen : left->screen_count - 1);
    ASSERT_TRUE(start_playing(pair.field, pair.left, screen, pair.x, pair.y));
    step(30);
    pass(pair.right, true);
    EXPECT_EQ(cur_room, pair.right);
    EXPECT_EQ(player_task->state, PLAYER_GROUND);
    pass(pair.left, false);
    EXPECT_EQ(cur_room, pair.left);
    EXPECT_EQ(cur_screen, screen);
    EXPECT_EQ(player_task->state, PLAYER_GROUND);
}

// Every pair whose floors meet their wall at different heights, or whose wall
// is thicker than the rooms' own, or whose floor lies under water or a ledge.
INSTANTIATE_TEST_SUITE_P(Walls, CrossroadsWallTest,
                         ::testing::Values(WallPair{8, 0, 1, 440.0f, 392.0f}, WallPair{9, 0, 1, 440.0f, 392.0f, 0},
                                           WallPair{9, 1, 2, 520.0f, 302.0f, 0}, WallPair{9, 3, 4, 440.0f, 392.0f, 0},
                                           WallPair{9, 8, 9, 300.0f, 392.0f}, WallPair{9, 9, 10, 440.0f, 392.0f},
                                           WallPair{13, 3, 4, 440.0f, 392.0f}, WallPair{13, 5, 6, 340.0f, 392.0f, 0},
                                           WallPair{13, 6, 7, 570.0f, 332.0f}),
                         [](const ::testing::TestParamInfo<WallPair>& info) {
                             return "field" + std::to_string(info.param.field) + "_" + std::to_string(info.param.left) +
                                    "_" + std::to_string(info.param.right);
                         });

// Every doorway of the world: where it stands and where it leads.
std::vector<PlacedObject> every_doorway()
{
    std::vector<PlacedObject> all;
    for (const PlacedObject& at : placements_anywhere())
        if (placement_made_by(*at.p, gim_entrance_create))
            all.push_back(at);
    return all;
}

// A player who has come through a doorway, or starts where a room's writer
// names, has a second to look before anything can hurt it, whatever the room's
// creatures draw from the generator: each arrival is tried with these seeds.
// A saved game starts at the crypt's save point. Its way to the crossroads, as
// a new player walks it: right into the crypt gate and through the passage to
// the ruins' entry, right with the key held into the meadow's gate room, and
// down at the doorway where it walks in. None of it runs through the meadow's
// pit: the player is never hurt nor knocked back on the way. Before, the
// player walked in from the ruins straight into the pit, which knocked it back
// again and again while the jump did nothing.
TEST_F(CrossroadsWalkTest, FromTheCryptsSavePointTheWayToTheCrossroadsRunsClearOfThePit)
{
    constexpr uint8_t COURTYARD_ROOM = 2, CRYPT = 2;
    ASSERT_TRUE(
        start_playing(1, COURTYARD_ROOM, CRYPT, float(DEMO_SAVE_X), float(DEMO_LOWER_FLOOR_Y - 480 + 40 - 48)));
    step(30);
    const int32_t life = player_life();
    bool knocked = false;
    walk(float(DEMO_PASSAGE_X) + 40.0f, [&] {
        knocked = knocked || player_task->state == PLAYER_KNOCKBACK;
        return cur_field == 1 && cur_room == 0 && !held();
    });
    ASSERT_EQ(cur_room, 0) << "through the passage to the ruins' entry, at x " << player_room_x();
    for (int f = 0; f < 600 && !(cur_field == 0 && !held()); f++) {
        input_script_keys({ACTION_RIGHT});
        step();
        knocked = knocked || player_task->state == PLAYER_KNOCKBACK;
    }
    input_script_keys({});
    ASSERT_EQ(cur_field, 0) << "into the meadow";
    for (int f = 0; f < 60; f++) {
        step();
        knocked = knocked || player_task->state == PLAYER_KNOCKBACK;
    }
    EXPECT_EQ(player_life(), life);
    ASSERT_TRUE(take_doorway(float(DEMO_MEADOW_WEST_DOOR_X), DEMO_CROSSROADS_FIELD, 0));
    EXPECT_EQ(player_life(), life) << "hurt on the way";
    EXPECT_FALSE(knocked);
}

constexpr int LOOK_FRAMES = 60;
constexpr uint32_t ARRIVAL_SEEDS[] = {1, 2, 3, 4, 5};
// And one who stands where a doorway landed it may look around the room: twenty
// seconds with every creature of the room at its ways, never struck.
constexpr int LANDING_FRAMES = 1200;
// A life no room wears down in that time: every hit of a room counts, and none
// ends the game for the rooms after it. (Life changes no creature's ways, only
// when the game ends.)
constexpr int32_t COUNTING_LIFE = 100 * WORLD_START_LIFE;

// The rooms as play meets them: loaded with their writers' animation files,
// which give the roster creatures the bodies, limbs and shots their boxes ride
// on. Without them the girtablilu by field 8's landing never strikes.
struct CrossroadsLandingTest : CrossroadsWalkTest {
    CrossroadsLandingTest() { load = DemoLoad::animated; }
};

// The doorway whose box holds the standing player, or null.
const Placement* doorway_underfoot()
{
    const float px = GameRun::player_room_x() + 9.0f, py = player_task->y + 12.0f;
    float sx, sy;
    room_get_scroll(view_index, &sx, &sy);
    for (const PlacedObject& d : placements_in(cur_field, cur_room)) {
        const Placement& p = *d.p;
        if (!placement_made_by(p, gim_entrance_create) || p.params[5] != GIM_ENTRANCE_DOWN || d.screen != cur_screen)
            continue;
        const float x = p.x, y = p.y - 10.0f - sy;
        if (px < x + 40.0f && x < px + 22.0f && py < y + 20.0f && y < py + 36.0f)
            return &p;
    }
    return nullptr;
}

// No creature of a room led into stands over its landing, nor reaches it in
// the player's first second there; standing there twenty seconds, every
// creature of the room at its ways, the player is never struck, never falls and
// stays on the doorway it landed on, and down there takes it back out.
TEST_F(CrossroadsLandingTest, EveryDoorwayLandsThePlayerClearOfTheRoomsCreatures)
{
    const std::vector<PlacedObject> doorways = every_doorway();
    ASSERT_GE(doorways.size(), size_t(2 * DEMO_CROSSROADS_WAYS + 3));
    ASSERT_TRUE(start_playing(DEMO_CROSSROADS_FIELD, 0, 0, float(DEMO_CROSSROADS_DOOR_FIRST_X), 392.0f));
    step();
    for (const PlacedObject& d : doorways)
        for (uint32_t seed : ARRIVAL_SEEDS) {
            const int32_t* to = d.p->params;
            SCOPED_TRACE(::testing::Message() << "the doorway at " << d.p->x << " of field " << int(d.field) << " room "
                                              << int(d.room) << " into field " << to[0] << " room " << to[1] << ", seed "
                                              << seed);
            ASSERT_EQ(to[5], GIM_ENTRANCE_DOWN);
            // Standing before it, dropped onto its floor.
            const RoomMap* room = room_map(d.field, d.room);
            const int across = room->layers[room->main_layer].width / 32;
            warp_to_reload(d.field, d.room, d.screen, d.p->x - float(640 * (d.screen % across)),
                           d.p->y - float(480 * (d.screen / across)) - 68.0f);
            rng_state = seed;
            step(30);
            // Whatever it met on the way there given back.
            player_task->life = COUNTING_LIFE;
            const int32_t life = player_life();
            if (!take_doorway(d.p->x, uint8_t(to[0]), uint8_t(to[1]), to[2])) {
                ADD_FAILURE() << "not taken: in field " << int(cur_field) << " room " << int(cur_room) << " screen "
                              << int(cur_screen) << " at " << player_room_x() << ", " << player_task->y;
                continue;
            }
            EXPECT_EQ(player_life(), life) << "struck on the way in";
            const uint8_t field = cur_field, room_in = cur_room;
            const Placement* back = doorway_underfoot();
            int hits = 0;
            for (int f = 0, last = player_life(); f < LANDING_FRAMES; f++, last = player_life()) {
                step();
                hits += player_life() < last;
            }
            EXPECT_EQ(hits, 0) << "struck standing on the landing for twenty seconds";
            EXPECT_GE(player_life(), 1) << "the game ended standing on the landing";
            if (cur_field != field || cur_room != room_in) {
                ADD_FAILURE() << "thrown out of the room into field " << int(cur_field) << " room " << int(cur_room);
                continue;
            }
            // Down where it stands takes it out, and lets the next doorway start
            // afresh.
            if (back) {
                run_until([] { return player_task->state == PLAYER_GROUND; }, 120);
                EXPECT_EQ(doorway_underfoot(), back) << "pushed off its doorway, at " << player_room_x();
                EXPECT_TRUE(take_doorway(back->x, uint8_t(back->params[0]), uint8_t(back->params[1]), back->params[2]))
                    << "down at the doorway back";
                run_until([] { return task_pause_bits == 0; }, 120);
            }
        }
}

// A game started on a screen, as tools/field-shot starts one, puts the player
// where a player arrives there: every screen a doorway leads onto, at a landing,
// and every point a room's writer names where none does. Each is as clear from
// the moment the room is loaded.
TEST_F(CrossroadsLandingTest, EveryStartPointIsClearForASecond)
{
    std::vector<DemoArrival> starts(demo_named_arrivals, demo_named_arrivals + demo_named_arrival_count);
    for (const PlacedObject& d : every_doorway()) {
        const int32_t* to = d.p->params;
        starts.push_back({uint8_t(to[0]), uint8_t(to[1]), uint8_t(to[2]), 0.0f, 0.0f});
    }
    ASSERT_TRUE(start_playing(DEMO_CROSSROADS_FIELD, 0, 0, float(DEMO_CROSSROADS_DOOR_FIRST_X), 392.0f));
    step();
    for (size_t i = 0; i < starts.size(); i++)
        for (uint32_t seed : ARRIVAL_SEEDS) {
            const DemoArrival& a = starts[i];
            SCOPED_TRACE(::testing::Message() << "field " << int(a.field) << " room " << int(a.room) << " screen "
                                              << int(a.screen) << ", seed " << seed);
            float x = 0.0f, y = 0.0f;
            ASSERT_TRUE(demo_arrival_point(a.field, a.room, a.screen, x, y));
            if (i < size_t(demo_named_arrival_count))
                EXPECT_EQ(x, a.x) << "a doorway leads there: its landing is the start";
            rng_state = seed;
            warp_to_reload(a.field, a.room, a.screen, x, y);
            player_task->life = WORLD_START_LIFE;
            const int32_t life = player_life();
            step(LOOK_FRAMES);
            EXPECT_EQ(player_life(), life);
            EXPECT_EQ(cur_room, a.room) << "walked off";
        }
}

}  // namespace
