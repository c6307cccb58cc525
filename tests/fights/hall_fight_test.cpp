// Every guardian of the demo hall beaten as a player beats it: from where the
// crossroads' doorway lands in hall room 10, by keys alone, the probes and what
// else the fight needs picked up where they lie, the probe put on its button
// from the menu, the hall walked to the guardian's gate, the gate struck, and
// the guardian fought by the key-driven fighter, which steers by what the
// screen shows, on the life the player has, to its victory, its way out and
// the player standing in the hall again. Each case prints the frames the fight
// took and the life it cost.
#include <algorithm>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/great_blob.h"
#include "creatures/miniboss.h"
#include "gimmicks/guardian_gate.h"
#include "guardians/guardian0/guardian0.h"
#include "guardians/guardian1/guardian1.h"
#include "guardians/guardians.h"
#include "input/bindings.h"
#include "platform/clock.h"
#include "player/game_start.h"
#include "player/inventory.h"
#include "render/fade.h"
#include "support/demo/arrivals.h"
#include "support/demo/guardian0.h"
#include "support/demo/guardian1.h"
#include "support/demo/rosters.h"
#include "support/fighter.h"
#include "support/fighter_sights.h"
#include "support/guardian_fight.h"
#include "support/guardian_fights.h"
#include "support/on_foot.h"
#include "support/play_controls.h"
#include "world/bossroom_state.h"
#include "world/player_record.h"
#include "world/world.h"

namespace {

constexpr int PROBE = 19;

int creature_fight_tasks()
{
    return tasks_made_by(
        {guardian9_create, guardian12_create, miniboss_create, miniboss_bomb_create, miniboss_blast_create});
}

// One guardian's fight: what it needs, how the fighter sees it, and how it ends.
struct HallFight {
    const char* name;
    uint8_t slot;
    uint16_t first_set, last_set;  // the guardian's animation sets (none when last < first)
    MddFileDesc (*set)(uint16_t);
    void (*sight)(FightSight&);
    int (*tasks)();
    FightBanner banner;
    bool life_ups;  // hall room 11's ten life upgrades taken first
    int limit;      // frames the fight may take
};

void PrintTo(const HallFight& f, std::ostream* os)
{
    *os << f.name;
}

const HallFight fights[] = {
    {"Slot0ByKeys", 0, GUARDIAN0_SET_BODY, GUARDIAN0_SET_RIGHT_BONES, demo_guardian0_set, sight_guardian0,
     guardian0_fight_tasks, FightBanner::Shown, false, 12000},
    {"Slot1ByKeys", 1, GUARDIAN1_SET_BODY, GUARDIAN1_SET_WEAPON, demo_guardian1_set, sight_guardian1,
     guardian1_fight_tasks, FightBanner::Shown, true, 20000},
    {"Slot9ByKeys", 9, 1, 0, nullptr, sight_creature_guardian, creature_fight_tasks, FightBanner::None, false, 6000},
    {"Slot12ByKeys", 12, 1, 0, nullptr, sight_creature_guardian, creature_fight_tasks, FightBanner::None, false, 6000},
    {"Slot13ByKeys", 13, 1, 0, nullptr, sight_creature_guardian, creature_fight_tasks, FightBanner::None, false, 6000},
    {"Slot14ByKeys", 14, 1, 0, nullptr, sight_creature_guardian, creature_fight_tasks, FightBanner::None, false, 6000},
};

struct HallFightTest : GuardianFightTest, OnFoot, ::testing::WithParamInterface<HallFight> {
    void SetUp() override
    {
        GuardianFightTest::SetUp();
        clock_use_fake(true);
        fade_reset();
        const HallFight& f = GetParam();
        if (f.set)
            load_sets(f.first_set, f.last_set, f.set);
    }
    void TearDown() override
    {
        clock_use_fake(false);
        fade_reset();
        GuardianFightTest::TearDown();
    }

    // Where the crossroads' doorway lands in hall room 10, with a new game's
    // life and nothing else.
    void arrive()
    {
        float x = 0.0f, y = 0.0f;
        ASSERT_TRUE(demo_arrival_point(DEMO_HALL_FIELD, DEMO_HALL_STORE_ROOM, 0, x, y));
        world_start_at(0, WORLD_START_LIFE, DEMO_HALL_FIELD, DEMO_HALL_STORE_ROOM, 0, x, y, WORLD_START_MAX_LIFE);
        ASSERT_TRUE(play_controls_create());
        run_until([] { return !held() && player_task && player_task->state == PLAYER_GROUND; }, 300);
    }

    // The probes of room 10 walked over, and the probe put on the sub-weapon
    // button from the menu's item page.
    void take_probes()
    {
        const float last = float(DEMO_HALL_PROBE_FIRST_X + (DEMO_HALL_PROBES - 1) * DEMO_HALL_PROBE_STEP);
        walk_to(last + 40.0f);
        for (int f = 0; f < 60; f++)
            if (!confirm_pickup())
                step();
        ASSERT_EQ(inv_counts[PROBE], DEMO_HALL_PROBES) << "the probes of room 10";
        equip_from_menu(PROBE);
        ASSERT_EQ(equipment_table[EQUIP_SLOT_SUB_WEAPON], PROBE);
    }

    // Hall room 11 walked across, end to end: its key items and life upgrades.
    void take_room_eleven()
    {
        walk_hall_to(11);
        ASSERT_EQ(cur_room, 11);
        walk(600.0f, [] { return player_room_x() > 560.0f && !held(); });
        walk_to(40.0f);
        for (int f = 0; f < 60; f++)
            if (!confirm_pickup())
                step();
    }

    // On the gate of hall room `slot`, its probe struck; true once the
    // guardian's room is up.
    bool strike_gate(uint8_t slot)
    {
        walk_hall_to(slot);
        float x = 0.0f, y = 0.0f;
        if (cur_room != slot || !gate_stand(DEMO_HALL_FIELD, slot, x, y))
            return false;
        walk_to(x + 20.0f);
        Task* gate = hall_gate();
        run_until([&] { return gate && gate->state == GIM_GUARD_GATE_READY; }, 400);
        if (!gate || gate->state != GIM_GUARD_GATE_READY)
            return false;
        banner_before = bossroom_banner_serial;
        hold({ACTION_SUB_WEAPON});
        hold({});
        run_until([&] { return bossroom_slot == slot; }, 400);
        return bossroom_slot == slot;
    }
};

TEST_P(HallFightTest, FromItsGate)
{
    const HallFight& f = GetParam();
    arrive();
    if (HasFatalFailure())
        return;
    take_probes();
    if (HasFatalFailure())
        return;
    if (f.life_ups) {
        take_room_eleven();
        if (HasFatalFailure())
            return;
    }
    ASSERT_TRUE(strike_gate(f.slot)) << "in room " << int(cur_room) << " at x " << player_room_x();
    const int32_t start_life = player_task->life;
    int32_t lowest = start_life;
    Fighter fighter;
    FightSight sight;
    int frames = 0;
    for (; frames < f.limit && bossroom_slot == f.slot && player_task && player_task->life > 0; frames++) {
        lowest = std::min(lowest, player_task->life);
        if (!fighter.confirm_windows()) {
            f.sight(sight);
            if (getenv("FT") && (frames % 10 == 0 || (player_task->state != PLAYER_GROUND && frames < 800))) {
                const Task* g = bossroom_guardian_ref().get();
                std::printf("f %d p %.0f,%.0f st %d face %d | g st %d life %d |", frames, player_task->x, player_task->y, player_task->state, player_state.facing, g ? g->state : -1, g ? g->life : -1);
                for (auto& t : sight.targets) std::printf(" t %.0f,%.0f %.0fx%.0f", t.x, t.y, t.w, t.h);
                for (int k : fighter.keys) std::printf(" k%d", k);
                std::printf("\n");
            }
            if (!sight.targets.empty())
                fighter.strike(sight.targets.front(), sight.bodies);
            else
                fighter.wait_at(320.0f);
        }
        step();
    }
    std::printf("%s: %d frames (%.1f s) in the room, %d swings, life %d at the gate, lowest %d\n", f.name, frames,
                frames / 60.0, fighter.swings, start_life, lowest);
    ASSERT_GT(player_task ? player_task->life : 0, 0) << "the player fell";
    ASSERT_EQ(bossroom_slot, -1) << "the room still up after " << frames << " frames";
    expect_won_and_left(f.slot, demo_guardian_victory_flag(f.slot), f.tasks, f.banner);
}

INSTANTIATE_TEST_SUITE_P(Hall, HallFightTest, ::testing::ValuesIn(fights),
                         [](const ::testing::TestParamInfo<HallFight>& info) { return std::string(info.param.name); });

}  // namespace
