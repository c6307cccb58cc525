// Every guardian of the demo hall beaten as a player beats it: from where the
// crossroads' doorway lands in hall room 10, by keys alone, the probes and what
// else the fight needs picked up where they lie, the probe put on its button
// from the menu, the hall walked to the guardian's gate, the gate struck, and
// the guardian fought by the key-driven fighter, which steers by what the
// screen shows, on the life the player has, to its victory, its way out and
// the player standing in the hall again. Each case prints the frames the fight
// took and the life it cost.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "app/game.h"
#include "core/game_flags.h"
#include "core/pacing.h"
#include "core/task.h"
#include "creatures/miniboss.h"
#include "events/fieldctl.h"
#include "guardians/guardian0/guardian0.h"
#include "guardians/guardian1/guardian1.h"
#include "guardians/guardian2/guardian2.h"
#include "guardians/guardian3/guardian3.h"
#include "guardians/guardian4/guardian4.h"
#include "guardians/guardian5/guardian5.h"
#include "guardians/guardian6/guardian6.h"
#include "guardians/guardian7/guardian7.h"
#include "guardians/guardian8/guardian8.h"
#include "guardians/guardians.h"
#include "player/inventory.h"
#include "support/demo/guardian0.h"
#include "support/demo/guardian1.h"
#include "support/demo/guardian2.h"
#include "support/demo/guardian3.h"
#include "support/demo/guardian4.h"
#include "support/demo/guardian5.h"
#include "support/demo/guardian6.h"
#include "support/demo/guardian7.h"
#include "support/demo/rosters.h"
#include "support/demo/shop.h"
#include "support/game_run.h"
#include "support/guardian8_blows.h"
#include "support/guardian_fight.h"
#include "support/guardian_fights.h"
#include "support/hall_fighter.h"
#include "support/play_free.h"
#include "world/bossroom_state.h"
#include "world/player_record.h"
#include "world/world.h"

namespace {

int creature_fight_tasks()
{
    return tasks_made_by(
        {guardian9_create, guardian12_create, miniboss_create, miniboss_bomb_create, miniboss_blast_create});
}

// One guardian's fight: its sets, how it ends and the frames it may take.
struct HallFight {
    const char* name;
    uint8_t slot;
    uint16_t first_set, last_set;  // the guardian's animation sets (none when there is no writer)
    MddFileDesc (*set)(uint16_t);
    int (*tasks)();
    FightBanner banner;
    int limit;  // frames the fight may take
};

void PrintTo(const HallFight& f, std::ostream* os)
{
    *os << f.name;
}

MddFileDesc guardian3_sets(uint16_t)
{
    return demo_guardian3_set();
}

const HallFight fights[] = {
    {"Slot0ByKeys", 0, GUARDIAN0_SET_BODY, GUARDIAN0_SET_RIGHT_BONES, demo_guardian0_set, guardian0_fight_tasks,
     FightBanner::Shown, 12000},
    {"Slot1ByKeys", 1, GUARDIAN1_SET_BODY, GUARDIAN1_SET_WEAPON, demo_guardian1_set, guardian1_fight_tasks,
     FightBanner::Shown, 20000},
    {"Slot2ByKeys", 2, GUARDIAN2_SET_BODY, GUARDIAN2_SET_LEGS, demo_guardian2_set, guardian2_fight_tasks,
     FightBanner::Shown, 20000},
    {"Slot3ByKeys", 3, GUARDIAN3_SET, GUARDIAN3_SET, guardian3_sets, guardian3_fight_tasks, FightBanner::Shown,
     20000},
    {"Slot4ByKeys", 4, GUARDIAN4_SET_REAR, GUARDIAN4_SET_HAND, demo_guardian4_set, guardian4_fight_tasks,
     FightBanner::Shown, 20000},
    {"Slot5ByKeys", 5, GUARDIAN5_SET_FIRST, GUARDIAN5_SET_BITS, demo_guardian5_set, guardian5_fight_tasks,
     FightBanner::Shown, 20000},
    {"Slot6ByKeys", 6, GUARDIAN6_SET_FIRST, GUARDIAN6_SET_WING, demo_guardian6_set, guardian6_fight_tasks,
     FightBanner::Shown, 20000},
    {"Slot7ByKeys", 7, GUARDIAN7_SET_BODY, GUARDIAN7_SET_ARM_FIRST + 5, demo_guardian7_set, guardian7_fight_tasks,
     FightBanner::Shown, 20000},
    {"Slot9ByKeys", 9, 1, 0, nullptr, creature_fight_tasks, FightBanner::None, 6000},
    {"Slot12ByKeys", 12, 1, 0, nullptr, creature_fight_tasks, FightBanner::None, 6000},
    {"Slot13ByKeys", 13, 1, 0, nullptr, creature_fight_tasks, FightBanner::None, 6000},
    {"Slot14ByKeys", 14, 1, 0, nullptr, creature_fight_tasks, FightBanner::None, 6000},
};

struct HallFightTest : DrawnFightTest, ::testing::WithParamInterface<HallFight> {
    void SetUp() override
    {
        DrawnFightTest::SetUp();
        const HallFight& f = GetParam();
        if (f.set)
            load_sets(f.first_set, f.last_set, f.set);
    }
};

TEST_P(HallFightTest, FromItsGate)
{
    const HallFight& f = GetParam();
    HallFighter h;
    ASSERT_TRUE(h.arrive(f.slot));
    ASSERT_TRUE(h.to_the_fight()) << "in room " << int(cur_room) << " at x " << OnFoot::player_room_x();
    banner_before = h.banner_before;
    while (h.frames < f.limit && h.fighting()) {
        h.keys();
        OnFoot::step();
    }
    h.report(f.name);
    ASSERT_GT(player_task ? player_task->life : 0, 0) << "the player fell";
    ASSERT_EQ(bossroom_slot, -1) << "the room still up after " << h.frames << " frames";
    expect_won_and_left(f.slot, demo_guardian_victory_flag(f.slot), f.tasks, f.banner);
}

INSTANTIATE_TEST_SUITE_P(Hall, HallFightTest, ::testing::ValuesIn(fights),
                         [](const ::testing::TestParamInfo<HallFight>& info) { return std::string(info.param.name); });

}  // namespace

// The final guardian from its gate, with what hall room 11 gives (its key
// items, which take the fight past the first form, item 48 against the
// tentacle stage's water, and the ten life upgrades): every stage by keys to
// its victory, out before the meadow's farewell door, the door by keys, the
// whole ending, and the title again.
struct FinalGuardianFightTest : EndingRunTest {
    FinalGuardianFightTest() { load = DemoLoad::drawn; }
    void SetUp() override
    {
        EndingRunTest::SetUp();
        // As the game thread has it.
        slow_motion_frames = &game_slow_motion_count;
    }
};

TEST_F(FinalGuardianFightTest, Slot8ByKeys)
{
    HallFighter h;
    ASSERT_TRUE(h.arrive(DEMO_FINAL_GUARDIAN_SLOT));
    ASSERT_TRUE(h.to_the_fight()) << "in room " << int(cur_room) << " at x " << OnFoot::player_room_x();
    for (int item : {77, 83, 48})
        EXPECT_GE(inv_counts[item], 1) << "item " << item << " from hall room 11";
    // The frame each of the controller's states was first seen and the
    // player's life then.
    struct Seen {
        int frame = -1;
        int32_t life = 0;
    } stages[GUARDIAN8_CLOSING_FADE + 1];
    while (h.frames < 60000 && h.fighting()) {
        h.keys();
        const Task* c = bossroom_guardian_ref().get();
        if (c && c->state >= 0 && c->state <= GUARDIAN8_CLOSING_FADE && stages[c->state].frame < 0)
            stages[c->state] = {h.frames, player_task ? player_task->life : 0};
        step();
    }
    h.report("Slot8ByKeys");
    for (int state = 0; state <= GUARDIAN8_CLOSING_FADE; state++)
        if (stages[state].frame >= 0)
            std::printf("  state %d from frame %d, life %d\n", state, stages[state].frame, stages[state].life);
    ASSERT_GT(player_task ? player_task->life : 0, 0) << "the player fell";
    ASSERT_EQ(bossroom_slot, -1) << "the room still up after " << h.frames << " frames";
    for (int state : {GUARDIAN8_FIRST_FORM, GUARDIAN8_DECISION, GUARDIAN8_TRANSFORM, GUARDIAN8_SECOND_FORM,
                      GUARDIAN8_THIRD_FORM, GUARDIAN8_TENTACLES, GUARDIAN8_RING, GUARDIAN8_LAST_FORM,
                      GUARDIAN8_WALK_IN, GUARDIAN8_REWARD, GUARDIAN8_CLOSING, GUARDIAN8_CLOSING_FADE})
        EXPECT_GE(stages[state].frame, 0) << "stage " << state << " never came";
    EXPECT_GE(inv_counts[82], 1) << "the reward orb's items";
    EXPECT_GE(inv_counts[84], 1);
    {
        SCOPED_TRACE("the won exit");
        input_script_keys({});
        run_until([] { return made_by(fieldctl_create) && player_task && !OnFoot::held(); }, 600);
        step(120);
        EXPECT_EQ(game_flags[demo_guardian_victory_flag(DEMO_FINAL_GUARDIAN_SLOT)], 1) << "the gate's victory flag";
        ASSERT_EQ(cur_field, 0);
        ASSERT_EQ(cur_room, 0);
        EXPECT_NEAR(player_room_x(), DEMO_SHOP_ENDING_DOOR_X, 4.0f) << "before the farewell door";
        expect_play_free();
        EXPECT_EQ(guardian8_fight_tasks(), 0) << "no task of the fight left";
    }
    farewell_door_to_title();
}
