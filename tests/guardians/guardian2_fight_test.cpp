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
#include "support/demo/guardian2.h"
#include "support/demo/rosters.h"
#include "support/scripted_input.h"
#include "support/frame_stepper.h"
#include "support/guardian2_blows.h"
#include "support/guardian_fight.h"
#include "world/bossroom_state.h"
#include "world/player_record.h"
#include "world/world.h"

namespace {

constexpr int BLOW_EVERY = 6;
constexpr int32_t BLOW_DAMAGE = 12;
// Out of the beast's landing nothing of the chase reaches the player; the board
// lifts it and lets it fall.
constexpr FightBudget BUDGET = {.cost = 8, .left = 429.0f, .right = 449.0f, .top = 96.0f};

int fight_tasks()
{
    return tasks_made_by({guardian2_create, guardian2_board_create, guardian2_strip_create, guardian2_body_create,
                          guardian2_spit_create});
}

// The demo world with guardian 2's three sets parsed into the set table.
using Guardian2FightTest = GuardianSetsFightTest<GUARDIAN2_SET_BODY, GUARDIAN2_SET_LEGS, demo_guardian2_set>;

TEST_F(Guardian2FightTest, TheChaseFromHallRoomTwoIsWonAndLeftByTheFirstExit)
{
    ASSERT_TRUE(enter_from_hall(2, BUDGET.life()));
    fight_striker_start(guardian2_mouth_blow, BLOW_DAMAGE, BLOW_EVERY);

    bool made = false, beaten = false;
    int frames = 0;
    for (; frames < 8000 && bossroom_slot == 2; frames++) {
        // Out of the way of the beast's landing, to the right of it.
        const Task* a = bossroom_guardian_ref().get();
        const Task* body = a ? TaskRef(a->ptrs[GUARDIAN2_PTR_BODY], a->work[GUARDIAN2_WORK_BODY_SERIAL]).get() : nullptr;
        const bool landing = body && body->state >= GUARDIAN2_LEAP && body->state <= GUARDIAN2_RUN_OFF;
        if (landing && player_task->x < 420.0f)
            input_script_keys({ACTION_RIGHT});
        else
            input_script_keys({});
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
    expect_won_and_left(2, 2820, fight_tasks, FightBanner::Shown);
    EXPECT_FLOAT_EQ(arena_drift.x, 0.0f);
}

}  // namespace
