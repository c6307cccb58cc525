// The demo world's switches: the area trigger at the start screen's left edge
// sets flag 102, and the courtyard's first screen then holds an armed strike
// switch, a shut tile gate, the flag timer, the timed trigger and the area
// trigger.
#include <gtest/gtest.h>

#include "core/task.h"
#include "gimmicks/area_triggers.h"
#include "gimmicks/flag_timers.h"
#include "gimmicks/strike_switch.h"
#include "gimmicks/tile_gate.h"
#include "support/demo_game.h"
#include "support/frame_stepper.h"
#include "support/object_bench.h"
#include "world/coll.h"
#include "world/flags.h"
#include "world/scroll.h"
#include "world/world.h"

namespace {

using DemoSwitchesTest = DemoGameTest;

TEST_F(DemoSwitchesTest, TheStartScreensLeftEdgeArmsTheCourtyardsStrikeSwitch)
{
    start(1, 2, 1, 40.0f, 392.0f);
    frame_step(5);
    EXPECT_EQ(game_flags[102], 0) << "not quite at the edge";
    start(1, 2, 1, 20.0f, 392.0f);
    frame_step(2);
    EXPECT_EQ(game_flags[102], 1);

    ASSERT_NE(scroll_start_at_edge(SCROLL_LEFT), nullptr);
    frame_step(70);
    ASSERT_EQ(cur_screen, 0);
    const std::vector<Task*> switches = ObjectBench::made_by(gim_strike_switch_create);
    ASSERT_EQ(switches.size(), 1u);
    EXPECT_EQ(switches[0]->state, GIM_STRIKE_ARMED);
    const std::vector<Task*> gates = ObjectBench::made_by(gim_tile_gate_create);
    ASSERT_EQ(gates.size(), 1u);
    EXPECT_EQ(gates[0]->state, GIM_GATE_CLOSED);
    EXPECT_EQ(coll_dyngrid_cell(16, 38), 0x80);
    EXPECT_EQ(ObjectBench::made_by(gim_flag_timer_create).size(), 1u);
    EXPECT_FALSE(ObjectBench::made_by(gim_area_trigger_create).empty());
    // The timed trigger waits to be spawned until the timer first sets flag 41,
    // then counts how often it stayed set for half a second.
    EXPECT_TRUE(ObjectBench::made_by(gim_timed_trigger_create).empty());
    frame_step(4 * 91);
    EXPECT_EQ(ObjectBench::made_by(gim_timed_trigger_create).size(), 1u);
    EXPECT_EQ(game_flags[42], 2);
}

}  // namespace
