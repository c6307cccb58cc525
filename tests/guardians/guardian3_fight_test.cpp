// Guardian 3's whole ride from hall room 3 of the demo world: the gate's strike,
// the slide-in on the raft, the fight with blows on the weak point until the
// body falls, the banner, the player sinking, the white fade and the room's
// first exit.
#include <gtest/gtest.h>

#include "app/game.h"
#include "audio/se.h"
#include "core/game_flags.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "guardians/bossroom.h"
#include "guardians/guardian3/guardian3.h"
#include "guardians/guardians.h"
#include "input/bindings.h"
#include "player/player_action.h"
#include "support/demo/guardian3.h"
#include "support/demo/rosters.h"
#include "support/frame_stepper.h"
#include "support/guardian3_blows.h"
#include "support/guardian_fight.h"
#include "support/guardian_fights.h"
#include "support/scripted_input.h"
#include "world/bossroom_state.h"
#include "world/player_record.h"
#include "world/world.h"

namespace {

constexpr int BLOW_EVERY = 6;
constexpr int32_t BLOW_DAMAGE = 12;
constexpr int RIDE_SOUND = 55;
// On the raft, stepping left and back, little of the ride reaches the player;
// the raft's lean carries it, a wave lifts it, and the victory's leap takes it
// off the raft's left into the water.
constexpr FightBudget BUDGET = {.cost = 8, .left = -25.0f, .right = 485.0f, .top = 300.0f};

MddFileDesc body_set(uint16_t)
{
    return demo_guardian3_set();
}

using Guardian3FightTest = GuardianSetsFightTest<GUARDIAN3_SET, GUARDIAN3_SET, body_set>;

TEST_F(Guardian3FightTest, TheRideFromHallRoomThreeIsWonAndLeftByTheFirstExit)
{
    ASSERT_TRUE(enter_from_hall(3, BUDGET.life()));
    fight_striker_start(guardian3_weak_point_blow, BLOW_DAMAGE, BLOW_EVERY);

    bool made = false, banner = false, sinking = false, fading = false, phase2 = false;
    int frames = 0;
    for (; frames < 12000 && bossroom_slot == 3; frames++) {
        // Now and then a step to the left and back on the raft.
        const int beat = frames % 400;
        if (beat < 8)
            input_script_keys({ACTION_LEFT});
        else if (beat >= 200 && beat < 208)
            input_script_keys({ACTION_RIGHT});
        else
            input_script_keys({});
        frame_step();
        if (const Task* r = bossroom_guardian_ref().get()) {
            made = made || r->create_fn == guardian3_create;
            banner = banner || r->state == GUARDIAN3_SPRINT;
            sinking = sinking || r->state == GUARDIAN3_SINKING;
            fading = fading || r->state == GUARDIAN3_FADE;
            const Task* b = TaskRef(r->ptrs[GUARDIAN3_PTR_BODY], r->work[GUARDIAN3_WORK_BODY_SERIAL]).get();
            phase2 = phase2 || (b && b->work[10] == 1);
        }
    }
    ASSERT_TRUE(made);
    EXPECT_TRUE(phase2);
    EXPECT_TRUE(banner);
    EXPECT_TRUE(sinking);
    EXPECT_TRUE(fading);
    ASSERT_EQ(bossroom_slot, -1) << "left after " << frames << " frames";
    expect_fight_within(BUDGET);
    expect_won_and_left(3, 2840, guardian3_fight_tasks, FightBanner::Shown);
    EXPECT_EQ(flag_words[3] & (GUARDIAN3_FW3_END | GUARDIAN3_FW3_ENDED | GUARDIAN3_FW3_MARK), 0u);
    for (const SeVoice& v : se_voices)
        EXPECT_NE(v.key, RIDE_SOUND) << "the ride sound is stopped";
}

}  // namespace
