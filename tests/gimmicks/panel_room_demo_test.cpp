// The demo world's panel room: the player's blow opens the wall panel beside
// its start, and the flag timer sends both sliding blocks out and back.
#include <gtest/gtest.h>

#include "core/game_flags.h"
#include "core/task.h"
#include "gimmicks/lift_block.h"
#include "gimmicks/offset_block.h"
#include "input/bindings.h"
#include "support/demo_game.h"
#include "support/demo/panel_room.h"
#include "support/frame_stepper.h"
#include "support/object_bench.h"
#include "support/scripted_input.h"
#include "world/coll.h"

namespace {

using DemoPanelRoomTest = DemoGameTest;

TEST_F(DemoPanelRoomTest, ABlowOpensThePanelAndTheTimerSlidesTheBlocks)
{
    start(2, 2, 0, 320.0f, 392.0f);
    input_script_start();
    input_script_hold({}, 20);
    const std::vector<Task*> panels = ObjectBench::made_by(gim_lift_block_create);
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(coll_dyngrid_cell(38, 40), COLL_SOLID);
    const std::vector<Task*> blocks = ObjectBench::made_by(gim_offset_block_create);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(game_flags[DEMO_PANEL_FLAG], 0);

    input_script_play({{2, {ACTION_RIGHT}}, {6, {ACTION_MAIN_WEAPON}}, {20, {}}});
    EXPECT_EQ(game_flags[DEMO_PANEL_FLAG], 1) << "struck";
    input_script_hold({}, 70);
    EXPECT_EQ(game_flags[DEMO_PANEL_OPENED_FLAG], 1);
    EXPECT_TRUE(ObjectBench::made_by(gim_lift_block_create).empty());
    EXPECT_EQ(coll_dyngrid_cell(38, 40), 0);

    // The timer flips the blocks' flag every two seconds: out, then back.
    for (int32_t state : {OFFSET_BLOCK_OUT, OFFSET_BLOCK_HOME}) {
        SCOPED_TRACE(state == OFFSET_BLOCK_OUT ? "out" : "back");
        int frames = 0;
        while ((blocks[0]->state != state || blocks[1]->state != state) && frames < 200) {
            input_script_hold({}, 1);
            frames++;
        }
        EXPECT_LT(frames, 200);
        EXPECT_EQ(game_flags[DEMO_SLIDE_FLAG], state == OFFSET_BLOCK_OUT ? 1 : 0);
    }
}

}  // namespace
