// Guardian 6's whole fight from hall room 6 of the demo world: the intro, blows
// on the first form's weak point to its transformation, the second form's
// places and attacks, its defeat, the banner, the fade and the room's first exit.
#include <gtest/gtest.h>

#include "app/game.h"
#include "core/game_flags.h"
#include "core/task.h"
#include "creatures/caster.h"
#include "events/popup.h"
#include "guardians/bossroom.h"
#include "guardians/guardian6/guardian6.h"
#include "input/bindings.h"
#include "support/demo/guardian6.h"
#include "support/demo/rosters.h"
#include "support/frame_stepper.h"
#include "support/guardian6_blows.h"
#include "support/guardian_fight.h"
#include "support/guardian_fights.h"
#include "support/scripted_input.h"
#include "world/bossroom_state.h"
#include "world/player_record.h"
#include "world/world.h"

namespace {

constexpr int BLOW_EVERY = 8;
constexpr int32_t BLOW_DAMAGE = 4;
// Bolts, sparks and pillars that reach where the gate left the player, and knock
// it about; the second form, hanging low under its circle, knocks it further
// left.
constexpr FightBudget BUDGET = {.cost = 34, .left = 150.0f, .right = 505.0f, .top = 366.0f};

bool striking = true;

using Guardian6FightTest = GuardianSetsFightTest<GUARDIAN6_SET_FIRST, GUARDIAN6_SET_WING, demo_guardian6_set>;

TEST_F(Guardian6FightTest, TheSorcererFromHallRoomSixIsWonInBothFormsAndLeftByTheFirstExit)
{
    ASSERT_TRUE(enter_from_hall(6, BUDGET.life()));
    striking = true;
    fight_striker_start(guardian6_weak_point_blow, BLOW_DAMAGE, BLOW_EVERY, &striking);

    bool made = false, first = false, transformed = false, second = false, fell = false, crawled = false,
         banner = false, faded = false;
    int frames = 0;
    for (; frames < 30000 && bossroom_slot == 6; frames++) {
        fight_keys_confirm(frames);
        frame_step();
        if (const Task* g = bossroom_guardian_ref().get()) {
            if (g->create_fn != guardian6_create)
                continue;
            made = true;
            first = first || (g->state >= GUARDIAN6_GREETING && g->state <= GUARDIAN6_SPARKS);
            transformed = transformed || g->state == GUARDIAN6_TRANSFORM;
            second = second || (g->state >= GUARDIAN6_PILLAR_RAIN && g->state <= GUARDIAN6_VOLLEYS);
            fell = fell || g->state == GUARDIAN6_DEFEAT;
            crawled = crawled || g->state == GUARDIAN6_CRAWL;
            banner = banner || (g->state == GUARDIAN6_BANNER && bossroom_banner != nullptr);
            faded = faded || g->state == GUARDIAN6_END_FADE;
            // A blow breaks the next attack off: the second form is struck once
            // one of its attacks has been seen.
            striking = g->work[GUARDIAN6_WORK_FORM] != GUARDIAN6_FORM_SECOND || second;
        }
    }
    ASSERT_TRUE(made);
    EXPECT_TRUE(first);
    EXPECT_TRUE(transformed);
    EXPECT_TRUE(second) << "an attack of the second form";
    EXPECT_TRUE(fell);
    EXPECT_TRUE(crawled);
    EXPECT_TRUE(banner);
    EXPECT_TRUE(faded);
    ASSERT_EQ(bossroom_slot, -1) << "left after " << frames << " frames";
    expect_fight_within(BUDGET);
    expect_won_and_left(6, 2960, guardian6_fight_tasks, FightBanner::Shown);
}

}  // namespace
