// The guardians made of creatures fought from the demo hall's gates: slot 9's
// great blob on the hall room's own floor, and the flyer of slots 12 (resting),
// 13 (flying) and 14 (fast), each beaten by scripted blows; the player is free
// from the fight's first frame, and the room is left by its first exit.
#include <string>

#include <gtest/gtest.h>

#include "core/game_flags.h"
#include "core/task.h"
#include "creatures/great_blob.h"
#include "creatures/miniboss.h"
#include "guardians/bossroom.h"
#include "guardians/guardians.h"
#include "input/bindings.h"
#include "support/creature_guardian_blows.h"
#include "support/frame_stepper.h"
#include "support/guardian_fight.h"
#include "support/scripted_input.h"
#include "world/bossroom_state.h"
#include "world/player_record.h"
#include "world/world.h"

namespace {

constexpr int BLOW_EVERY = 6;
constexpr int32_t BLOW_DAMAGE = 12;
// Struck down before it reaches the player where the gate left it.
constexpr FightBudget BUDGET = {.cost = 8, .left = 429.0f, .right = 449.0f, .top = 382.0f};

int fight_tasks()
{
    return tasks_made_by(
        {guardian9_create, guardian12_create, miniboss_create, miniboss_bomb_create, miniboss_blast_create});
}

struct Fight {
    uint8_t slot;
    uint16_t victory;
};
struct CreatureGuardiansFightTest : GuardianFightTest, ::testing::WithParamInterface<Fight> {};

TEST_P(CreatureGuardiansFightTest, ItIsBeatenFromItsHallRoomAndTheRoomIsLeftByItsFirstExit)
{
    const Fight c = GetParam();
    ASSERT_TRUE(enter_from_hall(c.slot, BUDGET.life()));
    for (int f = 0; f < 300 && !bossroom_guardian_ref().get(); f++)
        frame_step();
    const Task* g = bossroom_guardian_ref().get();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(input_lock_mask, -1) << "free from the fight's first frame";
    EXPECT_EQ(flag_words[1] & 0x100u, 0u);
    EXPECT_EQ(g->create_fn, c.slot == 9 ? guardian9_create : guardian12_create);
    fight_striker_start(creature_guardian_blow, BLOW_DAMAGE, BLOW_EVERY);
    int frames = 0;
    for (; frames < 2000 && bossroom_slot == c.slot; frames++) {
        input_script_keys({});
        frame_step();
    }
    ASSERT_EQ(bossroom_slot, -1) << "left after " << frames << " frames";
    expect_fight_within(BUDGET);
    expect_won_and_left(c.slot, c.victory, fight_tasks, FightBanner::None);
}

INSTANTIATE_TEST_SUITE_P(Slots, CreatureGuardiansFightTest,
                         ::testing::Values(Fight{9, 2040}, Fight{12, 2041}, Fight{13, 2042}, Fight{14, 2043}),
                         [](const ::testing::TestParamInfo<Fight>& info) {
                             return "Slot" + std::to_string(info.param.slot);
                         });

}  // namespace
