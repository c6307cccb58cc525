// Guardian 0's whole fight from hall room 0 of the demo world: the probe's
// strike on the gate, the entry, orbs from the sides, blows on both weak points
// by turns through the defeat, the break-up, the banner, the fade and the
// room's first exit; and a player's own jump and swing at each weak point.
#include <algorithm>

#include <gtest/gtest.h>

#include "core/task.h"
#include "guardians/guardian0/guardian0.h"
#include "input/bindings.h"
#include "player/player.h"
#include "support/demo/guardian0.h"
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
constexpr int32_t BLOW_DAMAGE = 12;
constexpr uint16_t VICTORY_FLAG = 2034;  // hall gate 0's
// Where the gate leaves it the orbs pass the player by.
constexpr FightBudget BUDGET = {.cost = 8, .left = 429.0f, .right = 449.0f, .top = 382.0f};

// Struck once the sides have fired their orbs.
bool striking = false;

// Either weak point, by turns.
bool either_weak_point_blow(int32_t damage)
{
    static int side = 0;
    side ^= 1;
    return guardian0_weak_point_blow(side, damage);
}

using Guardian0FightTest = GuardianSetsFightTest<GUARDIAN0_SET_BODY, GUARDIAN0_SET_RIGHT_BONES, demo_guardian0_set>;

TEST_F(Guardian0FightTest, TheGuardianFromHallRoomZeroIsWonAndLeftByTheFirstExit)
{
    ASSERT_TRUE(enter_from_hall(0, BUDGET.life()));
    striking = false;
    fight_striker_start(either_weak_point_blow, BLOW_DAMAGE, BLOW_EVERY, &striking);
    bool made = false, orbs = false, broke_up = false, banner = false, faded = false;
    int frames = 0;
    for (; frames < 8000 && bossroom_slot == 0; frames++) {
        input_script_keys({});
        frame_step();
        orbs = orbs || tasks_made_by({guardian0_orb_create}) > 0;
        striking = orbs;
        if (const Task* g = bossroom_guardian_ref().get(); g && g->create_fn == guardian0_create) {
            made = true;
            broke_up = broke_up || g->state == GUARDIAN0_BREAK_UP;
            banner = banner || g->state == GUARDIAN0_BANNER;
            faded = faded || g->state == GUARDIAN0_FADE;
        }
    }
    ASSERT_TRUE(made);
    EXPECT_TRUE(orbs);
    EXPECT_TRUE(broke_up);
    EXPECT_TRUE(banner);
    EXPECT_TRUE(faded);
    ASSERT_EQ(bossroom_slot, -1) << "left after " << frames << " frames";
    expect_fight_within(BUDGET);
    expect_won_and_left(0, VICTORY_FLAG, guardian0_fight_tasks, FightBanner::Shown);
}

// A player's own jump and swing at its top, from a little aside so as not to
// touch it, lands on either weak point, from a low jump to a middle one: the
// guardian loses life and flashes red. (The orbs cannot knock the player off
// its jump: it is kept invulnerable.)
TEST_F(Guardian0FightTest, AJumpAndASwingBesideAWeakPointWoundItAndFlashIt)
{
    ASSERT_TRUE(enter_from_hall(0, 20 * WORLD_START_LIFE));
    for (int frames = 0; frames < 3000 && tasks_made_by({guardian0_orb_create}) == 0; frames++) {
        input_script_keys({});
        frame_step();
    }
    Task* g = bossroom_guardian_ref().get();
    ASSERT_NE(g, nullptr);
    constexpr float ASIDE = 15.0f;
    const struct {
        int side, jump_frames;
    } cases[] = {{0, 8}, {1, 8}, {0, 10}, {1, 10}, {0, 12}, {1, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.side << ", jump held " << c.jump_frames << " frames");
        // The last blow's damage window and flash run out.
        for (int i = 0; i < 40; i++) {
            input_script_keys({});
            frame_step();
        }
        float wx, wy;
        ASSERT_TRUE(guardian0_weak_point_at(c.side, wx, wy));
        // Facing the weak point, the near edge of the player ASIDE from the
        // edge of its box (59 wide about its middle).
        const float x = c.side ? wx - 30.0f - ASIDE - float(PLAYER_WIDTH) : wx + 29.0f + ASIDE;
        player_task->base_x += x - player_task->x;
        player_task->x = x;
        input_script_keys({c.side ? ACTION_RIGHT : ACTION_LEFT});
        frame_step();
        player_state.invuln = 255;  // as long as it lasts
        const int32_t life = g->life;
        for (int i = 0; i < c.jump_frames; i++) {
            input_script_keys({ACTION_JUMP});
            frame_step();
        }
        // The swing at the top of the jump.
        for (float y = 1e9f; player_task->y < y && player_task->state != PLAYER_GROUND;) {
            y = player_task->y;
            input_script_keys({});
            frame_step();
        }
        input_script_keys({ACTION_MAIN_WEAPON});
        frame_step();
        int red = 0;
        for (int i = 0; i < 30; i++) {
            input_script_keys({});
            frame_step();
            red = std::max<int>(red, g->sprite.corner_colours[0][0]);
        }
        EXPECT_LT(g->life, life) << "the blow landed";
        EXPECT_EQ(red, 255) << "the guardian flashed";
    }
    player_state.invuln = 0;
}

}  // namespace
