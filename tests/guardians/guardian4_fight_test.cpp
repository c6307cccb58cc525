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
#include "support/scripted_input.h"
#include "world/bossroom_state.h"
#include "world/player_record.h"
#include "world/world.h"

namespace {

constexpr int BLOW_EVERY = 40;
constexpr int32_t BLOW_DAMAGE = 2;
// The beam, the spores and the shots wear down a player who only stands and
// strikes, and knock it toward the right wall.
constexpr FightBudget BUDGET = {.cost = 545, .left = 425.0f, .right = 600.0f, .top = 276.0f};

int fight_tasks()
{
    return tasks_made_by({guardian4_create, guardian4_shaft_create, guardian4_walls_create, guardian4_backdrop_create,
                          guardian4_ledge_create, guardian4_body_create, guardian4_centre_create,
                          guardian4_front_create, guardian4_tentacle_create, guardian4_lid_hand_create,
                          guardian4_spore_create, guardian4_hand_shot_create, guardian4_beam_create,
                          guardian4_charge_create});
}

using Guardian4FightTest = GuardianSetsFightTest<GUARDIAN4_SET_REAR, GUARDIAN4_SET_HAND, demo_guardian4_set>;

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
    expect_won_and_left(4, 2880, fight_tasks, FightBanner::Shown);
    EXPECT_FLOAT_EQ(arena_drift.y, 0.0f);
}

}  // namespace
