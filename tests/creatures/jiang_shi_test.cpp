// The jiang-shi and the kui: the leap each draw chooses with the room above and
// below, the jump up through a platform and the drop through one, the hop that
// turns at a wall and the view's sides, the landing sound and dust, the fall out
// of the view that ends it undefeated, and the defeat with its cell and fade.
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/jiang_shi.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/fx.h"
#include "world/solid.h"

namespace {

// What sets the two types apart, so that one test body runs for both. Speeds are in pixels per
// update with y growing downwards: jump_up is the vertical speed a jump starts with, hop the
// distance moved sideways in each update of a hop.
struct Kind {
    const char* name;
    uint16_t type;
    TaskFn create;
    int32_t fast;  // the strength that makes every wait 0
    float jump_up, hop;
    uint16_t landing_cell, turn_cell, dead_cell;
    int landing_sound;
    float landing_volume, landing_pitch;
};
// The jiang-shi's crouch delay is 8 less its strength, the kui's 5 less its strength, so strengths
// 8 and 5 bring them to 0. The idle waits are 0 there too, and the first update after placing then
// goes straight to the crouch.
const Kind JIANG_SHI_KIND = {"jiang-shi", 75, jiang_shi_create, 8, -6.0f, 3.5f, 1, 4, 5, 68, 1.0f, 250.0f};
const Kind KUI_KIND = {"kui", 94, kui_create, 5, -6.25f, 4.0f, 5, 6, 8, 161, 118.0f / 127.0f, 75.0f};
const Kind KINDS[] = {JIANG_SHI_KIND, KUI_KIND};

struct JiangShiTest : CreatureTest {
    // Counts the placements made in a test, so that made - 1 is the index of the latest one when a
    // test asks the bench for its placement.
    size_t made = 0;
    // Places one creature with 3 life, which the defeat test relies on: a hit of 1 leaves 2, and a
    // hit of 2 then kills. The actions are the flag operations that a defeat runs.
    Task* make(const Kind& k, float x, float y, int32_t facing, int32_t strength,
               std::vector<PlacementFlagOp> actions = {})
    {
        made++;
        return bench.place(
            {.type = k.type, .params = {facing, 2, strength, 3, 4, 7}, .actions = actions, .x = x, .y = y});
    }
    // The platform 80 px above the floor: cell row 36, columns [c0, c1).
    void platform(int c0 = 20, int c1 = 30) { fill(c0, 36, c1, 37); }
    // One update with the generator set so that the leap draw gives r.
    void step_drawing(int r)
    {
        // The seed fixes only the next draw. Whatever else draws earlier in the same update would
        // use up r, so a test clears leftover dust before it calls this.
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, r)));
        bench.step();
    }
};

// For the jiang-shi the idle wait is 60 less 10 per strength, held at 0: strength 2 gives 40 and
// strength 6 gives 0. For the kui the idle wait equals the crouch delay, 5 less the strength.
TEST_F(JiangShiTest, StrengthSetsTheWaitsAndBelowZeroCountsAsZero)
{
    const struct {
        const Kind& kind;
        int32_t strength, delay, idle;
    } cases[] = {
        {JIANG_SHI_KIND, 0, 8, 60}, {JIANG_SHI_KIND, 2, 6, 40}, {JIANG_SHI_KIND, 6, 2, 0},
        {JIANG_SHI_KIND, -4, 8, 60}, {KUI_KIND, 0, 5, 5},        {KUI_KIND, 3, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind.name << " strength " << c.strength);
        Task* t = make(c.kind, 300, 400, 0, c.strength);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->work[JIANG_SHI_WORK_DELAY], c.delay);
        EXPECT_EQ(t->work[JIANG_SHI_WORK_IDLE_WAIT], c.idle);
        // It crouches on the update its idle count passes the wait, and leaps
        // after the crouch's delay + 1 updates.
        EXPECT_EQ(until_state(t, JIANG_SHI_CROUCH), c.idle + 1);
        // The draw is not seeded here, so the leap may be any of the three. The work slot holds
        // the state chosen at the crouch, and the test waits for that one.
        EXPECT_EQ(until_state(t, t->work[JIANG_SHI_WORK_LEAP], 100), c.delay + 1);
        task_kill(t);
    }
}

// A 5 tries up first and a 6 tries down first. When the first choice is blocked the other
// direction is taken, and when both are blocked it hops. Draws 0 and 9 hop even with room on both
// sides.
TEST_F(JiangShiTest, TheDrawChoosesTheLeapByTheRoomAboveAndBelow)
{
    // On the platform (feet at 360) both are free; on the floor (feet at 440)
    // nothing is below; under a ceiling nothing is above.
    const struct {
        const char* name;
        float y;
        bool ceiling;
        int r;
        int32_t leap;
    } cases[] = {
        {"5 on the platform: up", 320, false, 5, JIANG_SHI_JUMP_UP},
        {"6 on the platform: down", 320, false, 6, JIANG_SHI_DROP},
        {"0 on the platform: a hop", 320, false, 0, JIANG_SHI_HOP},
        {"9 on the platform: a hop", 320, false, 9, JIANG_SHI_HOP},
        {"6 on the floor: up", 400, false, 6, JIANG_SHI_JUMP_UP},
        {"5 under a ceiling: down", 320, true, 5, JIANG_SHI_DROP},
        {"5 on the floor under a ceiling: a hop", 400, true, 5, JIANG_SHI_HOP},
        {"6 on the floor under a ceiling: a hop", 400, true, 6, JIANG_SHI_HOP},
    };
    for (const Kind& k : KINDS)
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << k.name << ", " << c.name);
            floor_only();
            platform();
            if (c.ceiling)
                fill(20, c.y == 400 ? 33 : 25, 30, c.y == 400 ? 35 : 26);
            // At the type's fast strength the idle wait is 0, so the single seeded update below
            // both makes the draw and enters the crouch.
            Task* t = make(k, 220, c.y, 0, k.fast);
            ASSERT_NE(t, nullptr);
            step_drawing(c.r);
            ASSERT_EQ(t->state, JIANG_SHI_CROUCH);
            EXPECT_EQ(t->work[JIANG_SHI_WORK_LEAP], c.leap);
            // The starting speed is stored with the choice, while the creature is still crouching.
            // A drop starts at rest, and a hop starts at -2.5 for both types.
            const float v = c.leap == JIANG_SHI_JUMP_UP ? k.jump_up : c.leap == JIANG_SHI_DROP ? 0.0f : -2.5f;
            EXPECT_EQ(t->floats[JIANG_SHI_FLOAT_SPEED], v);
            task_kill(t);
        }
}

TEST_F(JiangShiTest, TheKuiAlsoWantsNoSolidBoxWhereItWouldLeap)
{
    platform();
    Task* t = make(KUI_KIND, 220, 320, 0, 5);
    ASSERT_NE(t, nullptr);
    // Last frame's box over the point 40 px above its head: no room above, so a 5 drops.
    coll_solidbox_add(230, 270, 20, 20, 0, 0, 0, nullptr, 0, 0, 0);
    // Has to come after the add and before the update: it turns the box just added into last
    // frame's, the one the kui looks at.
    coll_solidbox_begin_frame();
    step_drawing(5);
    // With the same draw and the same platform but no box, the kui jumps up, as the test above
    // shows. Only the box makes the difference.
    ASSERT_EQ(t->state, JIANG_SHI_CROUCH);
    EXPECT_EQ(t->work[JIANG_SHI_WORK_LEAP], JIANG_SHI_DROP);
}

TEST_F(JiangShiTest, AJumpUpPassesThroughThePlatformAndADropFallsBackThroughIt)
{
    for (const Kind& k : KINDS) {
        SCOPED_TRACE(k.name);
        floor_only();
        platform();
        Task* t = make(k, 220, 400, 0, k.fast);
        ASSERT_NE(t, nullptr);
        take_dust();  // the last landing's dust would draw first
        step_drawing(5);
        ASSERT_EQ(until_state(t, JIANG_SHI_JUMP_UP), 1);
        float top = t->y;
        while (t->state == JIANG_SHI_JUMP_UP) {
            bench.step();
            // The landing update is left out because it moves the creature onto the platform at
            // 320. The jiang-shi's own peak is 325, so counting that update would give a rise of
            // 80 instead of 75.
            if (t->state == JIANG_SHI_JUMP_UP)
                top = std::min(top, t->y);
        }
        // Each update moves first and then adds 0.25 to the speed. From -6 the rise is 6 + 5.75 +
        // ... + 0.25 = 75, and from -6.25 it is 81.25. The jiang-shi's feet thus reach only 365,
        // inside the platform's row, and it still lands on top.
        EXPECT_NEAR(400.0f - top, k.jump_up == -6.0f ? 75.0f : 81.25f, 0.01f);
        ASSERT_EQ(t->state, JIANG_SHI_LANDING);
        EXPECT_EQ(t->y, 320.0f) << "standing on the platform";
        EXPECT_EQ(t->anim_seq, k.landing_cell);
        // The drop starts level and lands only once faster than 4.
        ASSERT_GT(until_state(t, JIANG_SHI_IDLE, 10), 0);
        step_drawing(6);
        ASSERT_EQ(until_state(t, JIANG_SHI_DROP, 10), 1);
        // After 25 updates the fall is 0.25 x (0 + 1 + ... + 24) = 75 px, and the 26th brings it
        // to 81.25, past the 80 px to the floor. Speed 4 is reached on the 17th update, 34 px
        // down, when the feet are already below the platform.
        EXPECT_EQ(until_state(t, JIANG_SHI_LANDING, 100), 26) << "80 px from level";
        EXPECT_EQ(t->y, 400.0f) << "back on the floor";
        task_kill(t);
    }
}

TEST_F(JiangShiTest, AHopTurnsAtAWallAndAtTheViewsSidesMirroringAfterTheWait)
{
    // Each row gives the wall's cells, then the start position and the facing (0 left, 1 right).
    // The starts are so close that the first moving update of the hop hits the obstacle. Rows with
    // zero cells have no wall and use the view's side.
    const Obstacle cases[] = {
        {"a wall to the left", 18, 36, 20, 44, 192, 400, 0},
        {"a wall to the right", 26, 36, 28, 44, 228, 400, 1},
        {"the view's left side", 0, 0, 0, 0, 2, 400, 0},
        {"the view's right side", 0, 0, 0, 0, 597, 400, 1},
    };
    for (const Kind& k : KINDS)
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << k.name << ", " << c.name);
            lay(c);
            Task* t = make(k, c.x, c.y, c.facing, k.fast);
            ASSERT_NE(t, nullptr);
            step_drawing(0);
            bench.step();  // the crouch ends at once: hopping
            ASSERT_EQ(t->state, JIANG_SHI_HOP);
            const float x = t->x;
            bench.step();
            // During a turn the count runs 1, 2 and back to 0. The facing flips at 1, but the
            // picture is mirrored at 2, so facing and orient disagree for one update.
            ASSERT_EQ(t->work[JIANG_SHI_WORK_COUNT], 1) << "turning";
            EXPECT_EQ(t->work[CREATURE_WORK_FACING], c.facing ? 0 : 1);
            EXPECT_EQ(t->anim_seq, k.turn_cell);
            EXPECT_EQ(t->orient, c.facing ? CREATURE_MIRROR : 0) << "not mirrored yet";
            // Without a wall the creature is held inside the view: from 2 a step left would pass
            // 0, and from 597 a step right would pass 600, which is 640 less its 40 px width.
            if (c.c1 == 0)
                EXPECT_EQ(t->x, c.facing ? 600.0f : 0.0f);
            else
                EXPECT_NE(t->x, x + (c.facing ? k.hop : -k.hop)) << "pushed out of the wall";
            bench.step();
            EXPECT_EQ(t->orient, c.facing ? 0 : CREATURE_MIRROR);
            EXPECT_EQ(t->work[JIANG_SHI_WORK_COUNT], 2);
            bench.step();
            EXPECT_EQ(t->work[JIANG_SHI_WORK_COUNT], 0);
            task_kill(t);
        }
}

TEST_F(JiangShiTest, AHopMovesItsSpeedAndLandsWithTheTypesSoundAndDust)
{
    for (const Kind& k : KINDS) {
        SCOPED_TRACE(k.name);
        Task* t = make(k, 300, 400, 1, k.fast);
        ASSERT_NE(t, nullptr);
        step_drawing(3);
        // Empties the record of earlier dust, so that the next check sees only the take-off's.
        take_dust();
        bench.step();
        ASSERT_EQ(t->state, JIANG_SHI_HOP);
        EXPECT_EQ(take_dust(), std::vector<int>{1});
        bench.sounds.clear();
        float x = t->x;
        int n = 0;
        // The state is tested before n is raised, so n ends as the exact number of hopping
        // updates. The limit of 100 stops the loop if the hop does not land.
        while (t->state == JIANG_SHI_HOP && n++ < 100) {
            bench.step();
            EXPECT_EQ(t->x - x, k.hop);
            x = t->x;
        }
        EXPECT_EQ(n, 22) << "-2.5 rising by 0.25 is back level after 21 updates and sinks in on the 22nd";
        EXPECT_EQ(t->y, 400.0f);
        EXPECT_EQ(take_dust(), std::vector<int>{0});
        ASSERT_EQ(bench.sounds.size(), 1u);
        EXPECT_EQ(bench.sounds[0].id, k.landing_sound);
        EXPECT_FLOAT_EQ(bench.sounds[0].volume, k.landing_volume);
        EXPECT_EQ(bench.sounds[0].pitch, k.landing_pitch);
        EXPECT_EQ(bench.sounds[0].priority, 15);
        task_kill(t);
    }
}

TEST_F(JiangShiTest, WithNoFloorItFallsAndEndsUndefeatedPastTheViewsBottom)
{
    // Empties the floor's rows across the whole view. The creature then falls on its first update,
    // although strength 0 would otherwise keep it idle for 60.
    fill(0, 44, 64, 48, 0);
    for (const Kind& k : KINDS) {
        SCOPED_TRACE(k.name);
        Task* t = make(k, 300, 100, 0, 0, {{130, FLAG_OP_SET, 1}});
        ASSERT_NE(t, nullptr);
        bench.step();
        EXPECT_EQ(t->state, JIANG_SHI_DROP);
        EXPECT_EQ(t->anim_seq, 3);
        float last = t->y;
        const int n = bench.frames_until_end(t, 200, [&](int) { last = t->y; });
        EXPECT_GT(n, 0);
        EXPECT_LE(last, 420.0f);
        // Falling out is not a defeat: the placement's action does not run and the placement stays
        // spawnable. The defeat test expects the opposite of both.
        EXPECT_EQ(flag(130), 0);
        EXPECT_EQ(bench.placement(made - 1)->spawnable, 1);
    }
}

TEST_F(JiangShiTest, DefeatShowsTheDeadCellFadesAndRunsTheActionsOnce)
{
    for (bool stopped : {false, true})
        for (const Kind& k : KINDS) {
            SCOPED_TRACE(testing::Message() << k.name << (stopped ? " in a time stop" : ""));
            Task* t = make(k, 300, 400, 0, 0, {{131, FLAG_OP_SET, 1}});
            ASSERT_NE(t, nullptr);
            bench.step();
            bench.sounds.clear();
            weapon(305, 400, 30, 40, 1);
            bench.step();
            EXPECT_EQ(t->life, 2);
            EXPECT_EQ(colour(t)[0], 255);
            EXPECT_EQ(sound_count(21), 1);
            bench.step();
            EXPECT_EQ(colour(t)[0], 240);
            time_stop(stopped);
            weapon(305, 400, 30, 40, 2);
            bench.step();
            weapons_away();
            time_stop(false);
            ASSERT_EQ(t->state, JIANG_SHI_DEFEATED);
            // The killing hit adds no hurt sound in normal time, so the count stays at the first
            // hit's 1. In a time stop it plays the sound as well, which makes 2.
            EXPECT_EQ(sound_count(21), stopped ? 2 : 1);
            EXPECT_EQ(count(fx_defeat_effect_create), 1u);
            EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, t), 0u);
            EXPECT_EQ(frames_until_end(t), 18);
            EXPECT_EQ(flag(131), 1);
            EXPECT_EQ(bench.placement(made - 1)->spawnable, 0);
            for (Task* e : ObjectBench::made_by(fx_defeat_effect_create))
                task_kill(e);
            // Puts the flag back to 0, or the next case would find it set whether or not its own
            // defeat ran the action.
            flag_op(0, FLAG_OP_SET, 131);
        }
}

struct JiangShiDrawTest : JiangShiTest {
    // Set in the constructor because GoogleTest runs it before SetUp.
    JiangShiDrawTest() { with_device = true; }
};

TEST_F(JiangShiDrawTest, EachDrawsItsCellOfItsOwnSetAtItsOffset)
{
    // The two sets lie at different heights of the sheet, 100 and 150, so the v of the drawn
    // corner tells which set was used.
    bench.anim_grid(JIANG_SHI_SET, 6, 40, 46, 6, 0, 100);
    bench.anim_grid(KUI_SET, 9, 40, 40, 9, 0, 150);
    const struct {
        const Kind& kind;
        float top, v;
    } cases[] = {{JIANG_SHI_KIND, 394, 100}, {KUI_KIND, 400, 150}};
    // Both cells end at the feet, y 440: the jiang-shi's is 46 px high and starts at 394, the
    // kui's is 40 px high and starts at 400.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind.name);
        Task* t = make(c.kind, 300, 400, 0, 0);
        ASSERT_NE(t, nullptr);
        bench.step();
        const auto drawn = sheet_draws();
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0]->blend, 2);
        EXPECT_EQ(drawn[0]->quad(0)[0].y, c.top);
        EXPECT_NEAR(drawn[0]->quad(0)[0].v, (c.v + 0.4f) / 256.0f, 1e-6);
        task_kill(t);
    }
}

}  // namespace
