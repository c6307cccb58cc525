// The courtyard's first screen crossed on foot from its strike switch to the
// west doorway into the meadow: the only way from the start to the rest of the
// world, so a player with a new game's life must get through it, knocked back
// beside the hole in the floor or fallen into the dog's pit; and the hole in
// its floor walked into from the switch's side, down into the crypt. And the
// switch struck: a blow right after it leaves the player on the screen, with
// the probe to take.
#include <string>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/blackdog.h"
#include "gimmicks/strike_switch.h"
#include "gimmicks/tile_gate.h"
#include "platform/clock.h"
#include "player/inventory.h"
#include "player/player.h"
#include "render/fade.h"
#include "support/creature_blow.h"
#include "support/demo/courtyard_ways.h"
#include "support/demo_game.h"
#include "support/object_bench.h"
#include "support/on_foot.h"
#include "support/play_controls.h"
#include "support/scripted_input.h"
#include "world/flags.h"
#include "world/player_record.h"
#include "world/world.h"

namespace {

enum : uint16_t {
    FLAG_GATE_OPEN = 112,  // the strike switch's blow opens the tile gate
    FLAG_FLYER_BEATEN = 121,
    FLAG_DOG_BEATEN = 122,
    FLAG_HANUMAN_BEATEN = 123,
};
constexpr uint8_t MEADOW_FIELD = 0;
constexpr uint8_t COURTYARD_FIELD = 1, COURTYARD_ROOM = 2, FIRST_SCREEN = 0;
constexpr float FLOOR_Y = 440.0f, PLAYER_H = 48.0f;
constexpr float SWITCH_SIDE_X = 560.0f;  // right of the strike switch, where the way west begins
constexpr float HOLE_WEST = float(DEMO_COURTYARD_HOLE_X), HOLE_EAST = HOLE_WEST + float(DEMO_COURTYARD_HOLE_W);
constexpr float HOLE_JUMP_X = HOLE_EAST + 20.0f;  // where a player going west jumps the hole

struct CourtyardCrossingTest : OnFootTest {
    // Play on the courtyard's first screen at (x, y), armed, the switch struck
    // long ago (the tile gate open) when `struck`, and the creatures that are
    // not wanted beaten for good: their flags hold before the first frame makes them.
    void start_armed(float x, float y, std::initializer_list<uint16_t> beaten, bool struck = false)
    {
        start(COURTYARD_FIELD, COURTYARD_ROOM, FIRST_SCREEN, x, y);
        game_flags[DEMO_COURTYARD_ARMED_FLAG] = 1;
        game_flags[FLAG_GATE_OPEN] = struck ? 1 : 0;
        for (uint16_t flag : beaten)
            game_flags[flag] = 1;
        task_run_first = task_pending_first = 0;
        task_run_end = task_pending_end = 26;
        ASSERT_TRUE(play_controls_create());
        step(30);
        const auto gates = ObjectBench::made_by(gim_tile_gate_create);
        ASSERT_EQ(gates.size(), 1u);
        ASSERT_EQ(gates[0]->state, struck ? GIM_GATE_OPEN : GIM_GATE_CLOSED);
    }
    void start_struck(float x, float y, std::initializer_list<uint16_t> beaten) { start_armed(x, y, beaten, true); }
    // A blow from one side in the next frame, and the knock-back played out.
    static void knocked(bool from_east)
    {
        creature_blow_next_frame(from_east);
        step();
        run_until([] { return player_task->state != PLAYER_KNOCKBACK; }, 120);
        step(10);
    }
    // West until play runs in the meadow, jumping what stops the walk.
    static void walk_out_west(int limit)
    {
        walk(-200.0f, [] { return cur_field == MEADOW_FIELD && !held(); }, limit);
    }
};

struct Knock {
    const char* name;
    float at;        // the blow lands once the player's room x is at most this, walking west
    bool from_east;  // the side the blow comes from
    uint8_t screen;  // where the knock-back leaves the player
};
void PrintTo(const Knock& k, std::ostream* os)
{
    *os << k.name;
}

struct CourtyardKnockTest : CourtyardCrossingTest, ::testing::WithParamInterface<Knock> {};

TEST_P(CourtyardKnockTest, AKnockBackBesideTheHoleStopsAtItsKerbOrDropsIntoTheCrypt)
{
    const Knock& k = GetParam();
    start_struck(SWITCH_SIDE_X, FLOOR_Y - PLAYER_H, {FLAG_FLYER_BEATEN, FLAG_DOG_BEATEN, FLAG_HANUMAN_BEATEN});
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(creature_blow_start());
    // A jump where the hole begins, as a player crossing it makes.
    walk(-200.0f, [&] { return player_room_x() <= k.at; }, 600, {HOLE_JUMP_X});
    ASSERT_LE(player_room_x(), k.at);
    ASSERT_EQ(cur_screen, FIRST_SCREEN);
    const int32_t life = player_task->life;
    knocked(k.from_east);
    EXPECT_LT(player_task->life, life) << "the blow landed";
    EXPECT_EQ(cur_screen, k.screen);
    if (k.screen != FIRST_SCREEN) {
        // Down in the crypt, hurt by the blow alone: its way on west is the
        // saved game's, through the crypt gate's passage.
        run_until([] { return !held() && player_task->state == PLAYER_GROUND; }, 300);
        EXPECT_EQ(player_task->life, life - 2);
        return;
    }
    walk_out_west(1500);
    EXPECT_EQ(cur_field, MEADOW_FIELD) << "screen " << int(cur_screen) << " x " << player_room_x();
}

// West of the hole its kerb stops the knock-back; east of it the floor runs on
// to the hole's edge, so that a walk drops into it, and so does a knock-back.
INSTANTIATE_TEST_SUITE_P(Sides, CourtyardKnockTest,
                         ::testing::Values(Knock{"EastOfTheHoleFromTheEast", HOLE_EAST + 25.0f, true, 2},
                                           Knock{"WestOfTheHoleFromTheWest", HOLE_WEST - 40.0f, false, FIRST_SCREEN}),
                         [](const ::testing::TestParamInfo<Knock>& info) { return std::string(info.param.name); });

struct Stance {
    const char* name;
    float middle;    // the player's middle, right of the switch's left edge (left of it when negative)
    bool from_east;  // the side the blow comes from
};
void PrintTo(const Stance& s, std::ostream* os)
{
    *os << s.name;
}

struct CourtyardStrikeKnockTest : CourtyardCrossingTest, ::testing::WithParamInterface<Stance> {};

// Struck by keys from either side, from touching it to as far as a swing
// reaches, the switch leaves its probe; a blow in the moment after (the
// hanuman's sparks, the flyer) knocks the player back on the first screen,
// and the probe is there to walk into. Before, the switch stood 60 pixels
// further east: a blow from the west on a player striking from the farthest
// stance carried it over the screen's right edge onto the start screen, and
// the probe was gone with the screen. And the hole stood 60 pixels further
// east: a blow from the east on a player striking from the switch's west
// side, wherever it stood, left it at the kerb over the hole, falling into
// the crypt.
TEST_P(CourtyardStrikeKnockTest, ABlowRightAfterTheStrikeLeavesThePlayerOnTheScreenWithTheProbe)
{
    const Stance& s = GetParam();
    start_armed(SWITCH_SIDE_X, FLOOR_Y - PLAYER_H, {FLAG_FLYER_BEATEN, FLAG_DOG_BEATEN, FLAG_HANUMAN_BEATEN});
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(creature_blow_start());
    const auto switches = ObjectBench::made_by(gim_strike_switch_create);
    ASSERT_EQ(switches.size(), 1u);
    const float switch_x = switches[0]->x;
    ASSERT_TRUE(strike_switch(switches[0], switch_x + s.middle)) << "from x " << player_room_x();
    const int32_t life = player_task->life;
    knocked(s.from_east);
    EXPECT_LT(player_task->life, life) << "the blow landed";
    ASSERT_EQ(cur_screen, FIRST_SCREEN) << "knocked to x " << player_room_x();
    ASSERT_EQ(player_task->state, PLAYER_GROUND) << "knocked to x " << player_room_x() << " y " << player_task->y;
    walk_to(switch_x + 20.0f);
    for (int f = 0; f < 120 && inv_counts[19] == 0; f++)
        if (!confirm_pickup())
            step();
    EXPECT_EQ(inv_counts[19], 1) << "the probe at x " << switch_x;
}

// From its west a swing reaches it from x 358 (a middle 62 left of it): the
// farthest stance is a little inside that, where the walk to it may stop a
// few pixels short.
INSTANTIATE_TEST_SUITE_P(Stances, CourtyardStrikeKnockTest,
                         ::testing::Values(Stance{"EastOfItTouchingFromTheWest", 62.0f, false},
                                           Stance{"EastOfItFarthestFromTheWest", 94.0f, false},
                                           Stance{"EastOfItTouchingFromTheEast", 62.0f, true},
                                           Stance{"EastOfItFarthestFromTheEast", 94.0f, true},
                                           Stance{"WestOfItTouchingFromTheEast", -24.0f, true},
                                           Stance{"WestOfItNearFromTheEast", -35.0f, true},
                                           Stance{"WestOfItFartherFromTheEast", -48.0f, true},
                                           Stance{"WestOfItFarthestFromTheEast", -55.0f, true},
                                           Stance{"WestOfItTouchingFromTheWest", -24.0f, false}),
                         [](const ::testing::TestParamInfo<Stance>& info) { return std::string(info.param.name); });

// The dog, let out, leaps its pit eastward and never comes back over it to
// the doorway west of the pit: the player's way out of the pit and through the
// doorway stays clear of it. (The player stands out of its reach meanwhile.)
TEST_F(CourtyardCrossingTest, TheDogLetOutNeverReturnsWestOfItsPit)
{
    constexpr float PIT_WEST_WALL = 80.0f, PIT_EAST = 140.0f;
    start_struck(SWITCH_SIDE_X, FLOOR_Y - PLAYER_H, {FLAG_FLYER_BEATEN, FLAG_HANUMAN_BEATEN});
    if (HasFatalFailure())
        return;
    const auto dogs = ObjectBench::made_by(blackdog_create);
    ASSERT_EQ(dogs.size(), 1u);
    Task* dog = dogs[0];
    bool out = false;
    float westmost = PIT_EAST;
    for (int f = 0; f < 1800 && dog->active; f++) {
        player_state.invuln = 100;
        step();
        out = out || dog->x > PIT_EAST;
        if (out && dog->x < westmost)
            westmost = dog->x;
    }
    ASSERT_TRUE(dog->active);
    EXPECT_TRUE(out) << "the dog leaps its pit once the tile gate is open";
    EXPECT_GE(westmost, PIT_WEST_WALL) << "back over the pit to the doorway";
}

// A player walking west into the pit (no jump over it) with the dog out gets
// out westward and on through the doorway without another blow: the dog stays
// east of the pit.
TEST_F(CourtyardCrossingTest, APlayerFallenIntoTheDogsPitGetsOutAndOnWest)
{
    constexpr float EAST_OF_PIT = 220.0f, PIT_FLOOR_Y = 470.0f;
    start_struck(EAST_OF_PIT, FLOOR_Y - PLAYER_H, {FLAG_FLYER_BEATEN, FLAG_HANUMAN_BEATEN});
    if (HasFatalFailure())
        return;
    ASSERT_EQ(ObjectBench::made_by(blackdog_create).size(), 1u);
    int32_t fallen_life = -1;
    walk(-200.0f, [&] {
        if (fallen_life < 0 && cur_field == COURTYARD_FIELD && player_task->state == PLAYER_GROUND &&
            player_task->y + PLAYER_H >= PIT_FLOOR_Y - 1.0f)
            fallen_life = player_task->life;
        return cur_field == MEADOW_FIELD && !held();
    }, 1500);
    ASSERT_GT(fallen_life, 0) << "the walk went down into the pit";
    EXPECT_EQ(cur_field, MEADOW_FIELD) << "x " << player_room_x() << " life " << player_task->life;
    EXPECT_EQ(player_task->life, fallen_life) << "a blow after the fall";
}

// Where the README's fifth step leaves a player, beside guardian 0's gate in
// the gate chamber: walking right drops it through the chamber's hole beside
// the courtyard's doorway, and walking on left, no jump pressed, past the
// strike switch, into the hole in the floor and down onto the crypt's floor
// under it. Before, a kerb at the hole's east side stopped the walk, and a jump
// from there carried the player over the hole.
TEST_F(CourtyardCrossingTest, WalkedLeftFromTheSwitchThePlayerDropsThroughTheHoleIntoTheCrypt)
{
    constexpr uint8_t CRYPT = 2;
    constexpr float CRYPT_FLOOR_Y = 920.0f;
    ASSERT_TRUE(start_playing(COURTYARD_FIELD, DEMO_GATE0_ROOM, 0, float(DEMO_GATE0_RETURN_X), FLOOR_Y - PLAYER_H));
    for (uint16_t flag : {FLAG_FLYER_BEATEN, FLAG_HANUMAN_BEATEN})
        game_flags[flag] = 1;
    step(30);
    const int32_t life = player_task->life;
    const auto hold_until = [](int action, auto done) {
        for (int f = 0; f < 900 && !done(); f++) {
            input_script_keys({action});
            step();
        }
        input_script_keys({});
    };
    hold_until(ACTION_RIGHT, [] { return cur_room == COURTYARD_ROOM && !held(); });
    ASSERT_EQ(cur_room, COURTYARD_ROOM) << "down the chamber's hole";
    ASSERT_EQ(cur_screen, FIRST_SCREEN);
    run_until([] { return player_task->state == PLAYER_GROUND; }, 120);
    EXPECT_GT(player_room_x(), HOLE_EAST) << "east of the hole";
    hold_until(ACTION_LEFT, [] { return cur_screen == CRYPT && !held() && player_task->state == PLAYER_GROUND; });
    ASSERT_EQ(cur_screen, CRYPT) << "stopped at x " << player_room_x() << " of screen " << int(cur_screen);
    EXPECT_NEAR(player_task->y + PLAYER_H + 480.0f, CRYPT_FLOOR_Y - 5.0f, 5.0f) << "on the crypt's floor or its low ramp";
    EXPECT_NEAR(player_room_x(), HOLE_WEST, 40.0f) << "under the hole";
    EXPECT_EQ(player_task->life, life);
}

}  // namespace
