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
#include "guardians/guardian2/guardian2.h"
#include "guardians/guardian3/guardian3.h"
#include "guardians/guardian4/guardian4.h"
#include "guardians/guardian5/guardian5.h"
#include "guardians/guardian6/guardian6.h"
#include "guardians/guardian7/guardian7.h"
#include "guardians/guardians.h"
#include "input/bindings.h"
#include "platform/clock.h"
#include "player/game_start.h"
#include "player/inventory.h"
#include "render/fade.h"
#include "support/demo/arrivals.h"
#include "support/demo/guardian0.h"
#include "support/demo/guardian1.h"
#include "support/demo/guardian2.h"
#include "support/demo/guardian3.h"
#include "support/demo/guardian4.h"
#include "support/demo/guardian5.h"
#include "support/demo/guardian6.h"
#include "support/demo/guardian7.h"
#include "support/demo/rosters.h"
#include "support/fighter.h"
#include "support/fighter_sights.h"
#include "support/guardian_fight.h"
#include "support/guardian_fights.h"
#include "support/hall_fighter.h"
#include "support/on_foot.h"
#include "support/play_controls.h"
#include "world/bossroom_state.h"
#include "world/player_record.h"
#include "world/world.h"
#include "world/solid.h"
#include "world/hitbox.h"
#include "core/game_flags.h"

namespace {

constexpr int PROBE = 19;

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

struct HallFightTest : GuardianFightTest, ::testing::WithParamInterface<HallFight> {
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
        if (getenv("FTS") && h.frames % 500 == 0) {
            for (int l = 0; l < 2; l++)
                for (int i = 0; i < solidbox_counts[l]; i++) {
                    const SolidBox& b = solidbox_lists[l][i];
                    std::printf("solid %d: %.0f,%.0f %.0fx%.0f kind %d\n", l, b.x, b.y, b.width, b.height, b.kind);
                }
        }
        if (getenv("FT") && (h.frames % 10 == 0 || (h.frames > 880))) {
            const Task* g = bossroom_guardian_ref().get();
            std::printf("f %d p %.0f,%.0f st %d face %d | g st %d life %d |", h.frames, player_task->x, player_task->y,
                        player_task->state, player_state.facing, g ? g->state : -1, g ? g->life : -1);
            for (auto& t : h.sight.targets)
                std::printf(" t %.0f,%.0f %.0fx%.0f", t.x, t.y, t.w, t.h);
            for (int k : h.fighter.keys)
                std::printf(" k%d", k);
            std::printf(" | f10 %.2f push %.2f ak %d i0 %d f6 %.2f f7 %.2f w7 %d onbox %d", player_task->floats[10], player_state.push_x, player_state.attack_kind, player_task->ints[0], player_task->floats[6], player_task->floats[7], player_task->work[7], player_state.on_box);
            std::printf("\n");
        }
        const int32_t before_life = player_task ? player_task->life : 0;
        static HitBox seen[64];
        int n = 0;
        OnFoot::step();
        if (getenv("FTH"))
            for (int c : {4, 5, 8, 9, 10})
                for (int i = 0; i < hitbox_counts[c] && n < 64; i++)
                    seen[n++] = hitbox_arrays[c][i];
        if (getenv("FTH") && player_task && player_task->life < before_life) {
            SeenBox p = seen_player();
            p = {p.x - 30, p.y - 30, p.w + 60, p.h + 60};
            std::printf("HURT %d at %d:", before_life - player_task->life, h.frames);
            for (int i = 0; i < n; i++)
                if (seen[i].owner && SeenBox{seen[i].x, seen[i].y, seen[i].width, seen[i].height}.overlaps(p))
                    std::printf(" c%d v%d fn%p", seen[i].category, seen[i].value, (void*)seen[i].owner->create_fn);
            std::printf("\n");
        }
    }
    std::printf("%s: %d frames (%.1f s) in the room, %d swings, life %d at the gate, lowest %d\n", f.name, h.frames,
                h.frames / 60.0, h.fighter.swings, h.gate_life, h.lowest_life);
    ASSERT_GT(player_task ? player_task->life : 0, 0) << "the player fell";
    ASSERT_EQ(bossroom_slot, -1) << "the room still up after " << h.frames << " frames";
    expect_won_and_left(f.slot, demo_guardian_victory_flag(f.slot), f.tasks, f.banner);
}

INSTANTIATE_TEST_SUITE_P(Hall, HallFightTest, ::testing::ValuesIn(fights),
                         [](const ::testing::TestParamInfo<HallFight>& info) { return std::string(info.param.name); });

}  // namespace
