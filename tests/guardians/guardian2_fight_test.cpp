// Guardian 2's whole fight from hall room 2 of the demo world: the gate's strike,
// the descent, the chase, blows on the open mouth until it falls, the banner,
// the board's run-out and jump, the fade and the room's first exit.
#include <gtest/gtest.h>

#include "app/game.h"
#include "core/game_flags.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "guardians/bossroom.h"
#include "guardians/guardian2/guardian2.h"
#include "guardians/guardians.h"
#include "input/bindings.h"
#include "player/player_action.h"
#include "support/demo/guardian2.h"
#include "support/demo/rosters.h"
#include "support/scripted_input.h"
#include "support/frame_stepper.h"
#include "support/guardian2_blows.h"
#include "support/guardian_fight.h"
#include "support/guardian_fights.h"
#include "world/bossroom_state.h"
#include "world/player_record.h"
#include "world/world.h"

namespace {

constexpr int BLOW_EVERY = 6;
constexpr int32_t BLOW_DAMAGE = 12;
// Out of the beast's landing nothing of the chase reaches the player; the board
// lifts it and lets it fall.
constexpr FightBudget BUDGET = {.cost = 8, .left = 429.0f, .right = 449.0f, .top = 96.0f};

// The demo world with guardian 2's three sets parsed into the set table.
using Guardian2FightTest = GuardianSetsFightTest<GUARDIAN2_SET_BODY, GUARDIAN2_SET_LEGS, demo_guardian2_set>;

TEST_F(Guardian2FightTest, TheChaseFromHallRoomTwoIsWonAndLeftByTheFirstExit)
{
    ASSERT_TRUE(enter_from_hall(2, BUDGET.life()));
    fight_striker_start(guardian2_mouth_blow, BLOW_DAMAGE, BLOW_EVERY);

    bool made = false, beaten = false;
    int frames = 0;
    for (; frames < 8000 && bossroom_slot == 2; frames++) {
        guardian2_chase_keys(frames);
        frame_step();
        if (const Task* a = bossroom_guardian_ref().get()) {
            made = made || a->create_fn == guardian2_create;
            beaten = beaten || a->state >= GUARDIAN2_ARENA_DEFEAT;
        }
    }
    ASSERT_TRUE(made);
    EXPECT_TRUE(beaten);
    ASSERT_EQ(bossroom_slot, -1) << "left after " << frames << " frames";
    expect_fight_within(BUDGET);
    expect_won_and_left(2, 2820, guardian2_fight_tasks, FightBanner::Shown);
    EXPECT_FLOAT_EQ(arena_drift.x, 0.0f);
}

// The gate's strike holds input, the status overlay and the menu; the arena
// keeps them so through its descent and the board's fall, and lets them go in
// the frame the descent ends. A player holding a direction meanwhile stays put.
TEST_F(Guardian2FightTest, TheDescentKeepsTheGatesHoldUntilItEnds)
{
    ASSERT_TRUE(enter_from_hall(2, 20 * WORLD_START_LIFE));
    const int32_t mask = input_lock_mask;
    const uint32_t overlay = flag_words[2] & ACTION_FW2_SCENE, menu = flag_words[1] & ACTION_FW1_NO_MENU;
    EXPECT_EQ(mask, 0) << "the strike locks input";
    EXPECT_NE(overlay, 0u);
    EXPECT_NE(menu, 0u);

    input_script_keys({ACTION_RIGHT});
    const Task* a = nullptr;
    int descent = 0;
    for (int f = 0; f < 900; f++) {
        const float x = player_task->x;
        frame_step();
        a = bossroom_guardian_ref().get();
        if (!a || a->state != GUARDIAN2_ARENA_DESCENT) {
            if (a)
                break;
            continue;
        }
        descent++;
        ASSERT_EQ(input_lock_mask, mask) << "descent frame " << descent;
        ASSERT_EQ(flag_words[2] & ACTION_FW2_SCENE, overlay) << "descent frame " << descent;
        ASSERT_EQ(flag_words[1] & ACTION_FW1_NO_MENU, menu) << "descent frame " << descent;
        ASSERT_FLOAT_EQ(player_task->x, x) << "descent frame " << descent;
    }
    input_script_keys({});
    ASSERT_NE(a, nullptr);
    EXPECT_GT(descent, 30) << "the view sinks from 480 to -80 at 12 a frame";
    ASSERT_EQ(a->state, GUARDIAN2_ARENA_ENTRY);
    EXPECT_EQ(input_lock_mask, -1);
    EXPECT_EQ(flag_words[2] & ACTION_FW2_SCENE, 0u);
    EXPECT_EQ(flag_words[1] & ACTION_FW1_NO_MENU, 0u);
}

}  // namespace
