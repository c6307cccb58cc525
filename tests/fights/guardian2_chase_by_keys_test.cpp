// Guardian 2's chase from hall room 2 of the demo world, played by keys as a
// player who sees only the screen meets it. A player who keeps to the screen's
// right edge (where the demo page sends it while the beast races in and
// leaps), and one who just stands where the ride set it down, never hold the
// chase: the beast lunges, bites and drops back to its pace, attack after
// attack. A player who strikes at the gaping mouth as the screen shows it,
// standing beside it or jumping at it, lands blows: the mouth it sees is where
// the blade wounds it.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include <gtest/gtest.h>

#include "core/task.h"
#include "core/task_ref.h"
#include "guardians/guardian2/guardian2.h"
#include "guardians/guardians.h"
#include "input/bindings.h"
#include "support/demo/guardian2.h"
#include "support/drawn_frame.h"
#include "support/fighter_sights.h"
#include "support/guardian2_blows.h"
#include "support/guardian_fight.h"
#include "support/hall_fighter.h"
#include "support/on_foot.h"
#include "support/scripted_input.h"
#include "world/bossroom_state.h"
#include "world/hitbox.h"
#include "world/player_record.h"
#include "world/world.h"

namespace {

// The frames of the chase each case plays, from the room's first frame: the
// descent, the beast's entry, leap, crash and return take about 1100 of them.
constexpr int CHASE_FRAMES = 4500;
// A lunge runs to its limit and bites in well under this.
constexpr int LONGEST_LUNGE = 300;
// Attacks the beast makes in that time at the least (one every six seconds of
// pace, and the attack's own time).
constexpr int ATTACKS = 4;
// Ten bars: the spits and bites of the whole run do not fell the player.
constexpr int32_t LIFE = 10 * WORLD_START_LIFE;

struct Guardian2ChaseByKeysTest
    : GuardianSetsFightTest<GUARDIAN2_SET_BODY, GUARDIAN2_SET_LEGS, demo_guardian2_set, DrawnFightTest> {

    // What the beast did while the player held `keys` through the chase.
    struct Held {
        int frames = 0, attacks = 0, longest_lunge = 0, at_edge = 0;
    };
    Held hold_through_the_chase(std::initializer_list<int> keys)
    {
        Held h;
        int lunge = 0, last_state = -1;
        for (; h.frames < CHASE_FRAMES && bossroom_slot == 2 && player_task && player_task->life > 0; h.frames++) {
            input_script_keys(keys);
            OnFoot::step();
            const Task* b = guardian2_running_body();
            const int state = b ? b->state : -1;
            if (last_state == GUARDIAN2_PACE && (state == GUARDIAN2_SPIT || state == GUARDIAN2_LUNGE))
                h.attacks++;
            lunge = state == GUARDIAN2_LUNGE ? lunge + 1 : 0;
            h.longest_lunge = std::max(h.longest_lunge, lunge);
            last_state = state;
            if (player_task && player_task->x >= 590.0f)
                h.at_edge++;
        }
        input_script_keys({});
        std::printf("  %d frames, %d attacks, longest lunge %d frames, %d frames at the right edge, life %d\n",
                    h.frames, h.attacks, h.longest_lunge, h.at_edge, player_task ? player_task->life : 0);
        return h;
    }
};

// The demo page: "Keep to the right while it races in and leaps". A player who
// holds right the whole chase stands at the screen's right edge, beyond the
// reach of the mouth when the beast has run up to its limit: there it bites
// all the same and drops back, and attacks again.
TEST_F(Guardian2ChaseByKeysTest, AtTheRightEdgeTheBeastNeverHoldsTheChase)
{
    ASSERT_TRUE(enter_from_hall(2, LIFE));
    const Held h = hold_through_the_chase({ACTION_RIGHT});
    EXPECT_EQ(h.frames, CHASE_FRAMES) << "the chase ran on, the player on its feet";
    EXPECT_GT(h.at_edge, CHASE_FRAMES / 2) << "the player kept to the right edge";
    EXPECT_GE(h.attacks, ATTACKS);
    EXPECT_LT(h.longest_lunge, LONGEST_LUNGE);
}

// A player who presses nothing rides where the board set it down: the beast's
// stance follows the floor into every lunge, and no lunge holds.
TEST_F(Guardian2ChaseByKeysTest, StandingStillTheBeastNeverHoldsTheChase)
{
    ASSERT_TRUE(enter_from_hall(2, LIFE));
    const Held h = hold_through_the_chase({});
    EXPECT_EQ(h.frames, CHASE_FRAMES) << "the chase ran on, the player on its feet";
    EXPECT_GE(h.attacks, ATTACKS);
    EXPECT_LT(h.longest_lunge, LONGEST_LUNGE);
}

// The key-driven fighter, steered by guardian 2's sight (the gaping mouth as
// drawn, a reaction time late), lands blows on the mouth standing beside it and
// jumping at it. And in every frame in which the gaping mouth shows, it shows
// where its weak box lies.
TEST_F(Guardian2ChaseByKeysTest, AStandingOrJumpingSwingAtTheGapingMouthLands)
{
    ASSERT_TRUE(enter_from_hall(2, LIFE));
    HallFighter h;
    ASSERT_TRUE(h.take_over(2));
    int standing = 0, jumping = 0, shown = 0, matched = 0;
    int32_t last_life = -1;
    DrawnFrame now;
    FightSight seen_now;
    for (int f = 0; f < 3 * CHASE_FRAMES && bossroom_slot == 2 && (standing == 0 || jumping == 0); f++) {
        h.keys();
        OnFoot::step();
        const Task* b = guardian2_running_body();
        if (!b || !player_task)
            continue;
        if (last_life >= 0 && b->life < last_life)
            (player_task->state == PLAYER_GROUND ? standing : jumping)++;
        last_life = b->life;
        // The mouth as this frame shows it, and the weak box the body lays now.
        drawn_frame_read(now);
        sight_guardian2(now, seen_now);
        Task* body = const_cast<Task*>(b);
        if (seen_now.targets.empty() || !body->post_update_fn)
            continue;
        int32_t counts[HITBOX_CATEGORY_COUNT];
        std::copy(std::begin(hitbox_counts), std::end(hitbox_counts), counts);
        std::fill(std::begin(hitbox_counts), std::end(hitbox_counts), 0);
        body->post_update_fn(body);
        const Task* proxy = static_cast<const Task*>(b->ptrs[GUARDIAN2_BODY_PTR_PROXY]);
        for (int i = 0; i < hitbox_counts[HITBOX_CREATURE_BODY]; i++) {
            const HitBox& w = hitbox_arrays[HITBOX_CREATURE_BODY][i];
            if (w.owner != proxy)
                continue;
            shown++;
            const SeenBox& m = seen_now.targets.front();
            const bool same = std::abs(m.x - w.x) <= 2.0f && std::abs(m.y - w.y) <= 2.0f &&
                              std::abs(m.w - w.width) <= 2.0f && std::abs(m.h - w.height) <= 2.0f;
            matched += same;
            EXPECT_TRUE(same) << "frame " << f << ": the mouth shows at (" << m.x << ", " << m.y << ") " << m.w
                              << " x " << m.h << ", its weak box lies at (" << w.x << ", " << w.y << ") " << w.width
                              << " x " << w.height;
        }
        std::copy(std::begin(counts), std::end(counts), hitbox_counts);
    }
    std::printf("  blows standing %d, jumping %d; the gaping mouth shown with its weak box in %d frames\n", standing,
                jumping, shown);
    EXPECT_GT(standing, 0) << "a standing swing landed";
    EXPECT_GT(jumping, 0) << "a jumping swing landed";
    EXPECT_GT(shown, 100);
    EXPECT_EQ(matched, shown);
}

}  // namespace
