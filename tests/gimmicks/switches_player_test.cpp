// The switches with the real player, as the player_room tests make it, driven by
// scripted input through the frame passes: a swing of the sword strikes an armed
// switch, whose completion opens a tile gate that held the player's walk, and
// the player walks on through it and collects the bonus sprite the switch left.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "gimmicks/bonus_sprite.h"
#include "gimmicks/strike_switch.h"
#include "gimmicks/tile_gate.h"
#include "input/bindings.h"
#include "player/player.h"
#include "support/scripted_input.h"
#include "switches_env.h"

namespace {

constexpr uint16_t FLAG_ARMING = 102, FLAG_GATE = 112, FLAG_REWARD = 114;

struct PlayerSwitchTest : SwitchesTest {
    Task* player = nullptr;
    void SetUp() override
    {
        SwitchesTest::SetUp();
        bench.show_room(std::string(64, '#').c_str(), {}, 0, 40);  // a floor at y 400
        player = bench.create(PLAYER_LIST, player_create, {.ints = {32, 1}, .floats = {100, 352}});
        ASSERT_NE(player, nullptr);
        input_script_start();
        bench.step(2);
        ASSERT_EQ(player->state, PLAYER_GROUND);
        player_state.facing = PLAYER_RIGHT;
    }
};

TEST_F(PlayerSwitchTest, AShutGateHoldsTheWalkUntilItHasOpened)
{
    Task* gate = bench.place(
        {.type = 9, .params = {0, 3, 0, 0, 40, 60}, .actions = {{FLAG_GATE, FLAG_OP_EQ, 1}}, .x = 300, .y = 340});
    ASSERT_NE(gate, nullptr);
    input_script_hold({ACTION_RIGHT}, 120);
    const float held_at = player->x;
    input_script_hold({ACTION_RIGHT}, 10);
    EXPECT_EQ(player->x, held_at) << "held at the gate";
    EXPECT_LE(player->x + 40.0f, 310.0f);
    EXPECT_GT(player->x + 40.0f, 290.0f);
    game_flags[FLAG_GATE] = 1;
    input_script_hold({ACTION_RIGHT}, 12);
    EXPECT_EQ(player->x, held_at) << "shut until the movement's last frame";
    input_script_hold({ACTION_RIGHT}, 40);
    EXPECT_GT(player->x, 320.0f);
}

TEST_F(PlayerSwitchTest, ASwingStrikesTheSwitchWhichOpensTheGateAndLeavesItsRewardOnTheWay)
{
    game_flags[FLAG_ARMING] = 1;
    // In reach of the sword; its action 2 opens the gate three cells high at x 300.
    Task* sw = bench.place({.type = 44,
                            .params = {30, 1, 0, 0, 0, 0},
                            .actions = {{113, FLAG_OP_SET, 1},
                                        {FLAG_ARMING, FLAG_OP_SET, 1},
                                        {FLAG_GATE, FLAG_OP_SET, 1},
                                        {FLAG_REWARD, FLAG_OP_SET, 1}},
                            .x = 145,
                            .y = 352});
    Task* gate = bench.place(
        {.type = 9, .params = {0, 3, 0, 0, 40, 60}, .actions = {{FLAG_GATE, FLAG_OP_EQ, 1}}, .x = 300, .y = 340});
    ASSERT_TRUE(sw && gate);
    ASSERT_EQ(sw->state, GIM_STRIKE_ARMED);

    input_script_hold({ACTION_MAIN_WEAPON});
    int frames = 1;
    for (; sw->state == GIM_STRIKE_ARMED && frames < 20; frames++)
        input_script_hold({});
    EXPECT_EQ(sw->state, GIM_STRIKE_STRUCK) << "struck in the swing's second half, frame " << frames;
    input_script_hold({}, 14);
    EXPECT_EQ(game_flags[FLAG_GATE], 0);
    input_script_hold({});
    EXPECT_EQ(sw->state, GIM_STRIKE_DONE);
    EXPECT_EQ(game_flags[FLAG_GATE], 1);
    EXPECT_EQ(ObjectBench::made_by(gim_bonus_sprite_create).size(), 1u);
    input_script_hold({}, 13);
    EXPECT_EQ(gate->state, GIM_GATE_OPEN);

    // Once the reward has faded in, the walk collects it: the item's pop-up holds
    // play until its window lets go; then the walk goes on through the gate.
    input_script_hold({}, 60);
    for (int f = 0; f < 40 && bench.counts[19] == 0; f++)
        input_script_hold({ACTION_RIGHT});
    EXPECT_EQ(bench.counts[19], 1);
    EXPECT_EQ(game_flags[FLAG_REWARD], 1);
    EXPECT_TRUE(task_pause_bits & TASK_PAUSE_TRANSITION);
    task_pause_bits &= ~TASK_PAUSE_TRANSITION;
    // The item's window holds play (the player shows the item) until confirm.
    input_script_hold({}, 30);
    EXPECT_LT(player->x, 320.0f);
    input_script_hold({ACTION_CONFIRM});
    input_script_hold({}, 10);
    input_script_hold({ACTION_RIGHT}, 150);
    EXPECT_GT(player->x, 320.0f);
}

}  // namespace
