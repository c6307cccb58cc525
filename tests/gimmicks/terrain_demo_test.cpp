// The demo world's moving-terrain room (field 2, room 1): the block dropped on
// the switch presses it and sends the down bar out, the first flag timer sends
// the right bar out and the second opens the trapdoor, while the stacked blocks
// and the large stone stand still.
#include <gtest/gtest.h>

#include "core/game_flags.h"
#include "core/task.h"
#include "gimmicks/moving_block.h"
#include "gimmicks/push_block.h"
#include "gimmicks/timed_block.h"
#include "support/demo_game.h"
#include "support/demo/terrain_room.h"
#include "support/frame_stepper.h"
#include "support/object_bench.h"

namespace {

using DemoTerrainTest = DemoGameTest;

TEST_F(DemoTerrainTest, TheSwitchAndTheTimersDriveTheBarsAndTheTrapdoor)
{
    start(2, 1, 0, 320.0f, 380.0f);
    frame_step(30);
    EXPECT_EQ(game_flags[DEMO_TERRAIN_SWITCH_FLAG], 1) << "the dropped block pressed the switch";
    EXPECT_EQ(game_flags[DEMO_TERRAIN_DOWN_BAR_FLAG], 1);
    const std::vector<Task*> blocks = ObjectBench::made_by(gim_push_block_create);
    ASSERT_EQ(blocks.size(), 3u);
    int locked = 0;
    for (const Task* b : blocks)
        locked += b->state == PUSH_BLOCK_LOCKED;
    EXPECT_EQ(locked, 1);
    ASSERT_EQ(ObjectBench::made_by(gim_push_block_b_create).size(), 1u);
    EXPECT_EQ(ObjectBench::made_by(gim_push_block_b_create)[0]->state, PUSH_BLOCK_RESTING);
    const std::vector<Task*> bars = ObjectBench::made_by(gim_moving_block_create);
    ASSERT_EQ(bars.size(), 2u);
    const std::vector<Task*> doors = ObjectBench::made_by(gim_timed_block_create);
    ASSERT_EQ(doors.size(), 1u);
    EXPECT_EQ(doors[0]->state, TIMED_BLOCK_ARMED);
    frame_step(110);  // both timers have set their flags
    for (const Task* bar : bars)
        EXPECT_NE(bar->state, BAR_AT_REST);
    EXPECT_GE(doors[0]->state, TIMED_BLOCK_OPENING);
}

}  // namespace
