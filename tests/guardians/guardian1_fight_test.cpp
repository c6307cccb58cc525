// Guardian 1's whole fight from hall room 1 of the demo world: the gate's entry,
// the emergence, orbs from the weapon arm, blows on the open core through the
// phase change and the cannon, the collapse, the banner, the fade and the room's
// first exit.
#include <gtest/gtest.h>

#include "app/game.h"
#include "core/game_flags.h"
#include "core/task.h"
#include "events/popup.h"
#include "guardians/bossroom.h"
#include "guardians/guardian1/guardian1.h"
#include "guardians/guardian1/shot.h"
#include "input/bindings.h"
#include "support/demo/guardian1.h"
#include "support/demo/rosters.h"
#include "support/frame_stepper.h"
#include "support/guardian0_blows.h"
#include "support/guardian_fight.h"
#include "support/guardian_fights.h"
#include "support/scripted_input.h"
#include "world/bossroom_state.h"
#include "world/player_record.h"
#include "world/world.h"

namespace {

constexpr int BLOW_EVERY = 6;
constexpr int32_t BLOW_DAMAGE = 4;
// A player who stands where the gate left it is in reach of slams, orbs and the
// thrown weapon, which knock it right.
constexpr FightBudget BUDGET = {.cost = 22, .left = 429.0f, .right = 600.0f, .top = 366.0f};

// Set by the test: the core is struck only once the phase at hand has shown its
// attack (an orb while armoured, the cannon once exposed).
bool striking = false;

// The demo world with guardian 1's six sets parsed into the set table.
using Guardian1FightTest = GuardianSetsFightTest<GUARDIAN1_SET_BODY, GUARDIAN1_SET_WEAPON, demo_guardian1_set>;

TEST_F(Guardian1FightTest, TheColossusFromHallRoomOneIsWonAndLeftByTheFirstExit)
{
    ASSERT_TRUE(enter_from_hall(1, BUDGET.life()));
    striking = false;
    fight_striker_start(guardian1_weak_point_blow, BLOW_DAMAGE, BLOW_EVERY, &striking);

    bool made = false, orbs = false, changed = false, cannon = false, collapsed = false, banner = false,
         faded = false;
    int frames = 0;
    for (; frames < 6000 && bossroom_slot == 1; frames++) {
        // The hall's probe, reached when a slam knocks the player back, opens its
        // window over the fight: confirmed away.
        fight_keys_confirm(frames);
        frame_step();
        orbs = orbs || tasks_made_by({guardian1_orb_create}) > 0;
        if (const Task* g = bossroom_guardian_ref().get()) {
            if (g->create_fn != guardian1_create)
                continue;
            made = true;
            changed = changed || g->work[GUARDIAN1_WORK_PHASE] == 2;
            cannon = cannon || tasks_made_by({guardian1_weapon_create}) > 0;
            striking = g->work[GUARDIAN1_WORK_PHASE] == 0 ? orbs : g->work[GUARDIAN1_WORK_PHASE] == 1 || cannon;
            collapsed = collapsed || g->state == GUARDIAN1_COLLAPSE;
            banner = banner || g->state == GUARDIAN1_BANNER;
            faded = faded || g->state == GUARDIAN1_FADE;
        }
    }
    ASSERT_TRUE(made);
    EXPECT_TRUE(orbs);
    EXPECT_TRUE(changed) << "the armour fell";
    EXPECT_TRUE(cannon);
    EXPECT_TRUE(collapsed);
    EXPECT_TRUE(banner);
    EXPECT_TRUE(faded);
    ASSERT_EQ(bossroom_slot, -1) << "left after " << frames << " frames";
    expect_fight_within(BUDGET);
    expect_won_and_left(1, 2780, guardian1_fight_tasks, FightBanner::Shown);
}

}  // namespace
