// The demo world's mechanisms room (field 4): what a player standing at each of
// its triggers sets going, as the placements of the room have it.
#include <gtest/gtest.h>

#include "core/game_flags.h"
#include "core/task.h"
#include "gimmicks/bolt_trap.h"
#include "gimmicks/dial.h"
#include "gimmicks/pressure_plate.h"
#include "gimmicks/segmented_wall.h"
#include "support/demo_game.h"
#include "support/demo/mechanisms.h"
#include "support/frame_stepper.h"
#include "support/object_bench.h"
#include "world/coll.h"
#include "world/player_record.h"

namespace {

using DemoMechanismsTest = DemoGameTest;

TEST_F(DemoMechanismsTest, AtTheTrapsFootABoltCrossesTheRoomAndTheTimerBuildsTheWall)
{
    start(4, 0, 0, 560.0f, 392.0f);
    const int32_t life = player_life();
    frame_step(40);
    ASSERT_EQ(ObjectBench::count_made_by(gim_reward_spawner_create), 1);
    // The bolt zig-zags along the floor: the longest a bolt can be.
    EXPECT_EQ(ObjectBench::count_made_by(gim_bolt_segment_create), 31);
    EXPECT_LT(player_life(), life);

    // The timer sets the wall's flag to 1 after three seconds; five segments
    // later it stands, solid over its whole height (columns 50..53, rows 34..43).
    frame_step(181 - 40 + 7 + 5 * 28);
    EXPECT_EQ(game_flags[DEMO_MECH_WALL_FLAG], 2);
    for (int row : {34, 43})
        for (int col : {50, 53})
            EXPECT_NE(coll_dyngrid_cell(col, row), 0) << col << "," << row;
    frame_step(181 - 147 + 7 + 5 * 28);
    EXPECT_EQ(game_flags[DEMO_MECH_WALL_FLAG], 0);
    EXPECT_EQ(coll_dyngrid_cell(50, 34), 0);
}

TEST_F(DemoMechanismsTest, UnderTheLedgeTheDialTurnsToSixtyAndRecordsIt)
{
    start(4, 0, 0, 370.0f, 392.0f);
    frame_step(31 + 1 + 16 + 61 + 16);
    const std::vector<Task*> dials = ObjectBench::made_by(gim_shaking_panel_create);
    ASSERT_EQ(dials.size(), 1u);
    EXPECT_EQ(dials[0]->work[DIAL_WORK_ANGLE], 60);
    EXPECT_EQ(game_flags[DEMO_MECH_DIAL_PLACE], 2);
}

TEST_F(DemoMechanismsTest, ThePlatformSinksUnderThePlayer)
{
    start(4, 0, 0, 240.0f, 300.0f);
    frame_step(90);
    const std::vector<Task*> platforms = ObjectBench::made_by(gim_debris_block_create);
    ASSERT_EQ(platforms.size(), 1u);
    EXPECT_EQ(platforms[0]->state, PLATFORM_BOTTOM);
    EXPECT_FLOAT_EQ(platforms[0]->floats[MOVER_FLOAT_OFFSET], 40.0f);
    EXPECT_EQ(game_flags[DEMO_MECH_PLATFORM_DOWN], 1);
}

// The player's usual place in a room is on the plate.
TEST_F(DemoMechanismsTest, ThePlateGoesDownUnderThePlayersStart)
{
    start(4, 0, 0, 320.0f, 380.0f);
    frame_step(30);
    const std::vector<Task*> plates = ObjectBench::made_by(gim_debris_block_b_create);
    ASSERT_EQ(plates.size(), 1u);
    EXPECT_EQ(plates[0]->state, PLATE_DOWN);
    EXPECT_EQ(game_flags[DEMO_MECH_PLATE_DOWN], 1);
}

}  // namespace
