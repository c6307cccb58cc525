// Guardian 5's whole fight from hall room 5 of the demo world: the gate's strike,
// the ride and the jump off it with the ride's item, blows on the rider's
// proxies through both phases, the finale with the thrown rider struck back onto
// the wreck, the banner, the fade and the room's first exit.
#include <gtest/gtest.h>

#include "app/game.h"
#include "core/game_flags.h"
#include "core/task.h"
#include "guardians/bossroom.h"
#include "guardians/guardian5/guardian5.h"
#include "guardians/guardians.h"
#include "input/bindings.h"
#include "screens/gameover.h"
#include "support/demo/guardian5.h"
#include "support/demo/rosters.h"
#include "support/frame_stepper.h"
#include "support/guardian5_blows.h"
#include "support/guardian_fight.h"
#include "support/guardian_fights.h"
#include "support/scripted_input.h"
#include "world/bossroom_state.h"
#include "world/hitbox.h"
#include "world/player_record.h"
#include "world/world.h"

namespace {

constexpr int BLOW_EVERY = 8;
constexpr int32_t BLOW_DAMAGE = 3;
constexpr uint8_t RIDE_ITEM = 26;
// The machine's beams, bombs, missiles and drones wear down a player who only
// jumps off the ride and strikes; the ride carries it in from beyond the left
// edge and out past the right.
constexpr FightBudget BUDGET = {.cost = 409, .left = -90.0f, .right = 1094.0f, .top = 258.0f};

Task* running_arena()
{
    Task* a = bossroom_guardian_ref().get();
    return a && a->create_fn == guardian5_create ? a : nullptr;
}

Task* running_body()
{
    Task* a = running_arena();
    Task* b = a ? static_cast<Task*>(a->ptrs[GUARDIAN5_ARENA_PTR_BODY]) : nullptr;
    return b && b->active && b->create_fn == guardian5_body_create ? b : nullptr;
}

using Guardian5HallFightTest = GuardianSetsFightTest<GUARDIAN5_SET_FIRST, GUARDIAN5_SET_BITS, demo_guardian5_set>;

TEST_F(Guardian5HallFightTest, TheRideFromHallRoomFiveIsWonByStrikingTheThrownRiderAndLeftByTheFirstExit)
{
    ASSERT_TRUE(enter_from_hall(5, BUDGET.life()));
    ASSERT_NE(equipment_table, nullptr);
    equipment_table[EQUIP_SLOT_USE_ITEM] = RIDE_ITEM;
    fight_striker_start(guardian5_rider_blow, BLOW_DAMAGE, BLOW_EVERY);
    bool jumped = false, fought = false, thrown = false, struck = false;
    int frames = 0;
    for (; frames < 20000 && bossroom_slot == 5; frames++) {
        const Task* ride = guardian5_ride_keys(frames);
        frame_step();
        jumped = jumped || (ride && ride->active && ride->state == 7);
        if (const Task* b = running_body()) {
            fought = fought || b->state == GUARDIAN5_CHOOSE;
            thrown = thrown || b->state == GUARDIAN5_FALLING;
            struck = struck || b->state == GUARDIAN5_STRUCK_DOWN;
        }
    }
    EXPECT_TRUE(jumped) << "the ride's item jumps off";
    EXPECT_TRUE(fought);
    EXPECT_TRUE(thrown) << "the rider leapt off";
    EXPECT_TRUE(struck) << "the thrown rider was struck back onto the wreck";
    ASSERT_EQ(bossroom_slot, -1) << "left after " << frames << " frames";
    expect_fight_within(BUDGET);
    expect_won_and_left(5, 2920, guardian5_fight_tasks, FightBanner::Shown);
    EXPECT_EQ(game_slow_motion_count, 0);
}

TEST_F(Guardian5HallFightTest, TheThrownRiderLeftAloneSetsOffTheBlastAndTheGameEnds)
{
    ASSERT_TRUE(enter_from_hall(5, BUDGET.life()));
    equipment_table[EQUIP_SLOT_USE_ITEM] = RIDE_ITEM;
    static bool armed = true;
    armed = true;
    fight_striker_start(guardian5_rider_blow, BLOW_DAMAGE, BLOW_EVERY, &armed);
    bool blast = false;
    int frames = 0;
    for (; frames < 20000 && tasks_made_by({menu_gameover_create}) == 0; frames++) {
        guardian5_ride_keys(frames);
        frame_step();
        if (const Task* b = running_body()) {
            armed = b->state < GUARDIAN5_FINALE;
            blast = blast || b->state == GUARDIAN5_GAME_OVER;
        }
    }
    EXPECT_TRUE(blast);
    ASSERT_EQ(tasks_made_by({menu_gameover_create}), 1) << "the game-over screen after " << frames << " frames";
    EXPECT_EQ(guardian5_fight_tasks(), 0) << "no task of the fight left";
    EXPECT_EQ(game_flags[2920], 0);
}

TEST_F(Guardian5HallFightTest, ARideCarriedBackLeavesByTheSecondExit)
{
    ASSERT_TRUE(enter_from_hall(5, BUDGET.life()));
    bool carried = false;
    int frames = 0;
    for (; frames < 6000 && bossroom_slot == 5; frames++) {
        input_script_keys({});
        frame_step();
        if (const Task* a = running_arena())
            carried = carried || a->state == GUARDIAN5_ARENA_CARRIED_BACK;
    }
    EXPECT_TRUE(carried);
    ASSERT_EQ(bossroom_slot, -1) << "left after " << frames << " frames";
    for (int f = 0; f < 120; f++)
        frame_step();
    EXPECT_EQ(game_flags[2920], 0) << "no victory";
    EXPECT_EQ(cur_field, DEMO_HALL_FIELD);
    EXPECT_EQ(cur_room, 5);
    EXPECT_EQ(guardian5_fight_tasks(), 0) << "no task of the fight left";
    EXPECT_EQ(input_lock_mask, -1);
    ASSERT_GT(player_life(), 0);
    EXPECT_TRUE(player_walks());
}

}  // namespace
