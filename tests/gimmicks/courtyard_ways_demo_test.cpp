// The demo courtyard's ways on the demo world: the gate into guardian 0's room,
// the key warp pair, the talk point and the entrance down into the stair.
#include <gtest/gtest.h>

#include "core/task.h"
#include "events/talk.h"
#include "events/talk_point.h"
#include "gimmicks/guardian_gate.h"
#include "gimmicks/passages.h"
#include "guardians/bossroom.h"
#include "input/bindings.h"
#include "platform/clock.h"
#include "player/player.h"
#include "render/fade.h"
#include "support/demo/courtyard_ways.h"
#include "support/demo_game.h"
#include "support/frame_stepper.h"
#include "support/object_bench.h"
#include "support/play_controls.h"
#include "support/scripted_input.h"
#include "world/flags.h"
#include "world/world.h"

namespace {

struct CourtyardWaysTest : DemoGameTest {
    void SetUp() override
    {
        DemoGameTest::SetUp();
        clock_use_fake(true);
        fade_reset();
    }
    void TearDown() override
    {
        clock_use_fake(false);
        fade_reset();
        DemoGameTest::TearDown();
    }
    void stand(uint8_t screen, float x)
    {
        start(1, 2, screen, x, 392.0f);
        input_script_start();
        frame_step(3);
        ASSERT_EQ(player_task->state, PLAYER_GROUND);
    }
    static void tap(std::initializer_list<int> actions)
    {
        input_script_hold(actions);
        input_script_hold({});
    }
};

// Once the courtyard is armed, down at the first screen's doorway leads into the
// gate chamber, whose gate alone takes the probe into guardian 0's room, and
// that room leads back beside the gate.
TEST_F(CourtyardWaysTest, TheFirstScreensDoorwayLeadsToTheChamberWhoseGateTakesTheProbe)
{
    stand(0, float(DEMO_GATE0_DOOR_X - 10));
    EXPECT_EQ(ObjectBench::count_made_by(gim_entrance_create), 0) << "the courtyard is not armed";
    game_flags[DEMO_COURTYARD_ARMED_FLAG] = 1;
    frame_step();
    tap({ACTION_MENU_DOWN});
    for (int n = 0; n < 400 && cur_room != DEMO_GATE0_ROOM; n++) {
        clock_fake_advance(16);
        frame_step();
    }
    ASSERT_EQ(cur_field, 1);
    ASSERT_EQ(cur_room, DEMO_GATE0_ROOM);
    inv_counts[GIM_GATE_ITEM] = 1;
    equipment_table[EQUIP_SLOT_SUB_WEAPON] = GIM_GATE_ITEM;
    for (int n = 0; n < 200 && player_task->state != PLAYER_GROUND; n++) {
        clock_fake_advance(16);
        frame_step();
    }
    ASSERT_EQ(player_task->state, PLAYER_GROUND);
    float x = player_task->x;
    input_script_keys({ACTION_RIGHT});
    for (int n = 0; n < 200 && x + 20.0f < float(DEMO_GATE0_X + 19); n++) {
        frame_step();
        x = player_task->x;
    }
    input_script_keys({});
    frame_step(100);
    Task* gate = ObjectBench::only(gim_field_gate_create);
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(game_flags[DEMO_GATE0_SEEN_FLAG], 1);
    EXPECT_EQ(gate->state, GIM_GUARD_GATE_READY);
    tap({ACTION_SUB_WEAPON});
    for (int n = 0; n < 300 && gate->active; n++)
        frame_step();
    EXPECT_FALSE(gate->active);
    EXPECT_EQ(bossroom_slot, 0);
    EXPECT_EQ(game_flags[DEMO_GATE0_ENTERED_FLAG], 1);
    EXPECT_EQ(inv_counts[GIM_GATE_ITEM], 0);
    // Won or not, the room leads back into the chamber beside the gate.
    for (int half : {0, 4}) {
        EXPECT_EQ(bossroom_exit_table[half], 1) << half;
        EXPECT_EQ(bossroom_exit_table[half + 1], DEMO_GATE0_ROOM * 100) << half;
        EXPECT_EQ(bossroom_exit_table[half + 2], DEMO_GATE0_RETURN_TILE) << half;
    }
}

// Walking right past the gate, the chamber's floor gives way into the
// courtyard's first screen, beside the doorway down.
TEST_F(CourtyardWaysTest, TheChambersHoleDropsBesideTheDoorway)
{
    start(1, DEMO_GATE0_ROOM, 0, float(DEMO_GATE0_X + 40), 392.0f);
    ASSERT_TRUE(play_controls_create());
    input_script_start();
    input_script_keys({ACTION_RIGHT});
    for (int n = 0; n < 600 && cur_room == DEMO_GATE0_ROOM; n++)
        frame_step();
    input_script_keys({});
    for (int n = 0; n < 300 && (cur_room != 2 || player_task->state != PLAYER_GROUND); n++)
        frame_step();
    EXPECT_EQ(cur_room, 2);
    EXPECT_EQ(cur_screen, 0);
    EXPECT_EQ(player_task->state, PLAYER_GROUND);
    EXPECT_NEAR(player_task->x + 20.0f, float(DEMO_GATE0_DOOR_X), 60.0f) << "beside the doorway";
}

TEST_F(CourtyardWaysTest, UpAtEitherWarpZoneMovesThePlayerToTheOther)
{
    stand(3, float(DEMO_WARP_A_X - 640));
    EXPECT_EQ(ObjectBench::count_made_by(gim_warp_key_zone_create), 2);
    tap({ACTION_MENU_UP});
    for (int n = 0; n < 200 && player_task->x != float(DEMO_WARP_B_X - 640); n++)
        frame_step();
    frame_step(10);
    EXPECT_EQ(player_task->x, float(DEMO_WARP_B_X - 640)) << "and stays there";
    EXPECT_EQ(cur_screen, 3);
}

TEST_F(CourtyardWaysTest, TheTalkPointOpensTheKeepersWordsWithItem20)
{
    stand(2, float(DEMO_TALK_X));
    equipment_table[EQUIP_SLOT_USE_ITEM] = TALK_POINT_ITEM;
    tap({ACTION_ITEM});
    const Task* talk = ObjectBench::only(talk_create);
    ASSERT_NE(talk, nullptr);
    EXPECT_EQ(talk->ints[0], 15);
}

TEST_F(CourtyardWaysTest, DownAtTheEntranceLeadsIntoTheBrokenStair)
{
    stand(2, float(DEMO_ENTRANCE_X - 10));
    tap({ACTION_MENU_DOWN});
    EXPECT_EQ(player_task->x, float(DEMO_ENTRANCE_X)) << "lined up";
    for (int n = 0; n < 400 && cur_room != 1; n++) {
        clock_fake_advance(16);
        frame_step();
    }
    EXPECT_EQ(cur_field, 1);
    EXPECT_EQ(cur_room, 1);
}

}  // namespace
