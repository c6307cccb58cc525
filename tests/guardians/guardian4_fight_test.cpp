// Guardian 4's whole fight from hall room 4 of the demo world: the gate's
// strike, the body's rise, blows that beat the four tentacles together and then
// strike the eye the lid hands pull open, the attacks, the defeat with the
// floor gone, the banner, the player's fall out of the shaft, the fade and the
// room's first exit.
#include <gtest/gtest.h>

#include "app/game.h"
#include "core/game_flags.h"
#include "core/subslot.h"
#include "core/task.h"
#include "guardians/bossroom.h"
#include "guardians/guardian4/guardian4.h"
#include "guardians/guardians.h"
#include "input/bindings.h"
#include "support/demo/guardian4.h"
#include "support/demo/rosters.h"
#include "support/frame_stepper.h"
#include "support/guardian4_blows.h"
#include "support/guardian_fight.h"
#include "support/guardian_fights.h"
#include "support/scripted_input.h"
#include "world/bossroom_state.h"
#include "world/player_record.h"
#include "world/world.h"

namespace {

// Spaced so that the eye's twelve blows outlast a reach and a charge: the beam
// fires before the defeat.
constexpr int BLOW_EVERY = 80;
constexpr int32_t BLOW_DAMAGE = 2;
// The beam, the spores and the shots wear down a player who only stands and
// strikes, and knock it about the shaft.
constexpr FightBudget BUDGET = {.cost = 545, .left = 320.0f, .right = 600.0f, .top = 212.0f};

using Guardian4FightTest = GuardianSetsFightTest<GUARDIAN4_SET_REAR, GUARDIAN4_SET_HAND, demo_guardian4_set>;

// The body rises from under the shaft, which drains a player standing low in
// it: a player who struck the hall's gate stands where neither reaches, and
// loses nothing from the strike until the body has settled and a while after.
TEST_F(Guardian4FightTest, ThePlayerLetInLosesNoLifeToTheBodysRise)
{
    constexpr int32_t LIFE = WORLD_START_LIFE;
    ASSERT_TRUE(enter_from_hall(4, LIFE));
    int settled = -1, f = 0;
    for (; f < 600 && (settled < 0 || f < settled + 120); f++) {
        frame_step();
        ASSERT_EQ(player_task->life, LIFE) << "frame " << f << " at " << player_task->x << ", " << player_task->y;
        const Task* b = guardian4_running_body();
        if (settled < 0 && b && b->state == GUARDIAN4_SETTLING && b->floats[GUARDIAN4_FLOAT_RISE] == 0.0f)
            settled = f;
    }
    EXPECT_GE(settled, 0) << "the body settled";
}

TEST_F(Guardian4FightTest, TheShaftFromHallRoomFourIsWonAndLeftByTheFirstExit)
{
    ASSERT_TRUE(enter_from_hall(4, BUDGET.life()));
    fight_striker_start(guardian4_fight_blow, BLOW_DAMAGE, BLOW_EVERY);
    bool made = false, fought = false, opened = false, beaten = false, beam = false, crumbled = false;
    int frames = 0;
    for (; frames < 12000 && bossroom_slot == 4; frames++) {
        input_script_keys({});
        frame_step();
        if (const Task* b = guardian4_running_body()) {
            made = true;
            fought = fought || b->state == GUARDIAN4_WAITING;
            opened = opened || b->anim_seq == GUARDIAN4_EYE_OPEN;
            beaten = beaten || (b->state >= GUARDIAN4_DEFEAT && b->state <= GUARDIAN4_DONE);
            beam = beam || b->state == GUARDIAN4_BEAM;
        }
        for (int i = 0; i < task_capacity; i++)
            if (task_pool[i].active && task_pool[i].create_fn == guardian4_ledge_create) {
                const auto* pool = static_cast<const SubSlotPool*>(task_pool[i].ptrs[1]);
                for (int k = 0; beam && pool && k < pool->count; k++)
                    crumbled = crumbled || pool->slots[k].vars[0].i == 1;
            }
    }
    ASSERT_TRUE(made);
    EXPECT_TRUE(fought) << "the tentacles were beaten";
    EXPECT_TRUE(opened) << "the lid hands opened the eye";
    EXPECT_TRUE(beaten);
    EXPECT_TRUE(beam);
    EXPECT_TRUE(crumbled) << "the beam broke a ledge";
    ASSERT_EQ(bossroom_slot, -1) << "left after " << frames << " frames " << player_task->x << "," << player_task->y
                                 << " state " << player_task->state;
    expect_fight_within(BUDGET);
    expect_won_and_left(4, 2880, guardian4_fight_tasks, FightBanner::Shown);
    EXPECT_FLOAT_EQ(arena_drift.y, 0.0f);
}

}  // namespace
