// Guardian 7's whole fight from hall room 7 of the demo world: the gate's
// strike, the light's flag waking the guardian, blows on its core through three
// phases with their volleys and sweeps, the defeat, the banner, the fade and the
// room's first exit.
#include <gtest/gtest.h>

#include "app/game.h"
#include "core/game_flags.h"
#include "core/task.h"
#include "guardians/bossroom.h"
#include "guardians/guardian7/guardian7.h"
#include "render/anim.h"
#include "guardians/guardians.h"
#include "input/bindings.h"
#include "support/demo/guardian7.h"
#include "support/demo/rosters.h"
#include "support/frame_stepper.h"
#include "support/guardian7_blows.h"
#include "support/guardian_fight.h"
#include "support/guardian_fights.h"
#include "support/scripted_input.h"
#include "world/bossroom_state.h"
#include "world/player_record.h"
#include "world/world.h"

namespace {

constexpr int BLOW_EVERY = 6;
constexpr int32_t BLOW_DAMAGE = 12;
// Volleys and sweeps that reach where the gate left the player, and knock it left.
constexpr FightBudget BUDGET = {.cost = 20, .left = 317.0f, .right = 449.0f, .top = 366.0f};

using Guardian7FightTest = GuardianSetsFightTest<GUARDIAN7_SET_BODY, GUARDIAN7_SET_ARM_FIRST + 5, demo_guardian7_set>;

TEST_F(Guardian7FightTest, BlowsOnTheCoreFromHallRoomSevenWinTheFightAndLeaveByTheFirstExit)
{
    ASSERT_TRUE(enter_from_hall(7, BUDGET.life()));
    // Each phase is struck only once a volley has left in it, the last once a
    // sweep has poured too.
    bool armed = false;
    fight_striker_start(guardian7_core_blow, BLOW_DAMAGE, BLOW_EVERY, &armed);
    bool made = false, woke = false, transformed = false, beaten = false, fired = false, swept = false;
    bool fired_in_phase = false;
    int32_t phase = 0;
    int frames = 0;
    for (; frames < 8000 && bossroom_slot == 7; frames++) {
        input_script_keys({});
        frame_step();
        if (const Task* g = bossroom_guardian_ref().get()) {
            made = made || g->create_fn == guardian7_create;
            woke = woke || g->state >= GUARDIAN7_WAKING;
            transformed = transformed || g->state == GUARDIAN7_TRANSFORM;
            beaten = beaten || g->state == GUARDIAN7_DEFEAT;
        }
        fired = fired || tasks_made_by({guardian7_beam_create}) > 0;
        swept = swept || tasks_made_by({guardian7_sweep_create}) > 0;
        if (const Task* g = bossroom_guardian_ref().get()) {
            if (g->work[GUARDIAN7_WORK_PHASE] != phase)
                fired_in_phase = false;
            phase = g->work[GUARDIAN7_WORK_PHASE];
        }
        fired_in_phase = fired_in_phase || tasks_made_by({guardian7_beam_create}) > 0;
        armed = fired_in_phase && (phase < 2 || swept);
    }
    ASSERT_TRUE(made);
    EXPECT_TRUE(woke) << "the light's flag wakes it";
    EXPECT_TRUE(transformed);
    EXPECT_TRUE(beaten);
    EXPECT_TRUE(fired) << "the arms fire volleys";
    EXPECT_TRUE(swept) << "a both-arms attack pours its streams";
    ASSERT_EQ(bossroom_slot, -1) << "left after " << frames << " frames";
    EXPECT_EQ(game_flags[3001], 1);
    expect_fight_within(BUDGET);
    expect_won_and_left(7, 3000, guardian7_fight_tasks, FightBanner::Shown);
}

}  // namespace
