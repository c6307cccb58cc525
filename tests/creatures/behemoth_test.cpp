// The behemoth: pace and cells by strength, the floor followed within 10
// pixels or a fall, the landing and its cells, the hop at a player close ahead
// (its reach, the crouch, the drift, the published speeds), the ladder taken
// by chance, the guard (points, the breaker, the stagger and the guard's
// return, blows from behind), the boxes by state, the defeat, and the fall off
// the screen.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "core/task_ref.h"
#include "creatures/behemoth.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "render/fade.h"
#include "world/hitbox.h"

namespace {

constexpr float STAND_Y = 380.0f;  // the 50-pixel box from y + 10 on the floor at 440
// Placement values reused in the checks: with a guard of 3, two one-point blows leave 2 and then
// 1, and the third one breaks it.
constexpr int32_t LIFE = 6, GUARD = 3;

struct BehemothTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_grid(BEHEMOTH_SET, 20, 40, 60, 10, 0, 100);
        // Within reach, the player would set off the hop, so tests of other behaviour depend on
        // this distance and those that need the player move it back.
        bench.player_move(40, 0);  // far away
    }
    // p1 drop kind 3, p3 life, p4 contact 4, p5 drop flag 9, p6 guard, p7 contact coming down 7.
    Task* make(float x, int32_t right, int32_t level = 0, float y = STAND_Y, int32_t guard = GUARD)
    {
        // The values are positional. The contact damages 4 and 7 come back as the attack box's
        // value in the hop test, rising and falling, so changing them here breaks those checks.
        return bench.place({.type = 126, .params = {right, 3, level, LIFE, 4, 9, guard, 7}, .x = x, .y = y});
    }
    // A blow of the main weapon on its guard, the player standing on the given side.
    void strike_guard(Task* t, bool from_right, int32_t damage, int32_t attribute = BENCH_ATTR_MAIN_WEAPON)
    {
        // The player's side is set apart from the weapon box, so a test can choose where the blow
        // comes from as well as what it touches.
        bench.player_move(from_right ? t->x + 60 : t->x - 60, t->y + 12);
        // The guard follows the facing. Facing right it covers x + 30 to x + 40, so a box 8 wide
        // from x + 31 stays inside it; facing left the box starts at x + 1.
        const bool guard_right = t->work[CREATURE_WORK_FACING] != 0;
        weapon(t->x + (guard_right ? 31 : 1), t->y + 20, 8, 20, damage, attribute);
    }
};

TEST_F(BehemothTest, StrengthSetsThePaceAndTheCellPeriod)
{
    // Speed is 0.32 x (level + 1) and the period is 6 - level. Level 2 gives 0.96 and 4, level -1
    // stands still with period 7, and level 8 goes below zero with -2.
    const struct {
        int32_t level, facing;
        float speed;
        int period;
    } cases[] = {{0, 0, 0.32f, 6}, {0, 1, 0.32f, 6}, {2, 1, 0.96f, 4}, {6, 0, 7 * 0.32f, 0}, {-1, 1, 0.0f, 7}, {8, 0, 9 * 0.32f, -2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        Task* t = make(300, c.facing, c.level);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->depth, TEST_DEPTH_BASE + 6);
        EXPECT_EQ(t->layer, -5);
        EXPECT_EQ(t->opt_bits, 0u);
        EXPECT_EQ(t->orient, c.facing ? CREATURE_MIRROR : 0);
        // A cell lasts its period plus one update: period 4 gives 5 updates, while -2 is raised to
        // 0 and gives 1.
        const int every = std::max(c.period, 0) + 1;  // a period at or below 0 steps every update
        // Three full cells are watched, so n / every runs from 0 to 3 and a cell that changes one
        // update early or late is caught.
        for (int n = 1; n <= 3 * every; n++) {
            const float x = t->x;
            bench.step();
            EXPECT_NEAR(t->x - x, c.facing ? c.speed : -c.speed, 1e-4) << n;
            EXPECT_NEAR(t->floats[BEHEMOTH_FLOAT_DX], t->x - x, 1e-4) << "the displacement is published";
            EXPECT_EQ(t->anim_seq, n / every) << n;
        }
        task_kill(t);
    }
}

TEST_F(BehemothTest, AWallTurnsIt)
{
    fill(25, 30, 28, 44);  // a wall at x 250..280
    // It starts 2 pixels right of the wall, facing it. At level 2 it covers 0.96 an update, so the
    // turn comes well inside the limit of 100.
    Task* t = make(282, 0, 2);
    ASSERT_NE(t, nullptr);
    ASSERT_GT(until_state(t, BEHEMOTH_TURNING, 100), 0);
    EXPECT_EQ(t->anim_seq, 14);
    // Level 2 has period 4, so a period here counts 5 updates and the turning cell shows for 10.
    // The facing and the mirror are checked after it has run out.
    EXPECT_EQ(frames_in_cell(t, 20), 10) << "two periods of 5";
    EXPECT_EQ(t->work[CREATURE_WORK_FACING], 1);
    EXPECT_EQ(t->orient, CREATURE_MIRROR);
    EXPECT_EQ(t->state, BEHEMOTH_WALKING);
}

TEST_F(BehemothTest, ItFollowsTheFloorWithinTenPixelsElseFallsAndLands)
{
    // The limit is strict: a gap of 9 either way is closed in a single step, while 10 above
    // already starts a fall.
    const struct {
        const char* name;
        float y;
        bool falls;
    } cases[] = {{"9 above", STAND_Y - 9, false}, {"9 into it", STAND_Y + 9, false}, {"10 above", STAND_Y - 10, true},
                 {"far above", 200, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = make(300, 0, 0, c.y);
        ASSERT_NE(t, nullptr);
        // Cleared before the first step, so the sound counts after landing cover this row's fall
        // and nothing from the row before.
        bench.sounds.clear();
        bench.step();
        if (!c.falls) {
            EXPECT_FLOAT_EQ(t->y, STAND_Y);
            EXPECT_EQ(t->state, BEHEMOTH_WALKING);
            task_kill(t);
            continue;
        }
        EXPECT_EQ(t->state, BEHEMOTH_FALLING);
        EXPECT_EQ(t->anim_seq, 8);
        // Shakes already alive are removed here, so the one counted after landing must come from
        // the landing itself.
        for (Task* s : ObjectBench::made_by(fade_shake_create))
            task_kill(s);
        const float x = t->x;
        ASSERT_GT(until_state(t, BEHEMOTH_LANDED, 200), 0);
        EXPECT_EQ(t->x, x) << "no horizontal motion";
        EXPECT_FLOAT_EQ(t->y, STAND_Y);
        EXPECT_GT(t->floats[BEHEMOTH_FLOAT_RIDE_VY], 0.0f) << "kept after landing";
        EXPECT_EQ(sound_count(17), 1);
        EXPECT_EQ(sound_pitch(17), 75.0f);
        EXPECT_EQ(sound_pitch(106), -175.0f);
        EXPECT_EQ(count(fade_shake_create), 1u);
        EXPECT_EQ(take_dust(), std::vector<int>{2});
        EXPECT_EQ(t->anim_seq, 16);
        // At level 0 the period is 6, so the first landing cell lasts 5 x 6 + 1 = 31 updates and
        // the three after it 6 + 1 = 7.
        EXPECT_EQ(frames_in_cell(t), 31) << "cell 16: five periods and one";
        for (int cell = 17; cell <= 19; cell++)
            EXPECT_EQ(frames_in_cell(t), 7) << cell;
        EXPECT_EQ(t->state, BEHEMOTH_WALKING);
        EXPECT_EQ(t->work[BEHEMOTH_WORK_LEFT_LADDER], 20);
        task_kill(t);
    }
}

TEST_F(BehemothTest, APlayerCloseAheadAtItsHeightMakesItHop)
{
    // The reach is 60 times the walking speed: 19.2 at level 0 and 57.6 at level 2, so 57 hops. In
    // height the player may be from 29 above to 39 below.
    const struct {
        const char* name;
        int32_t level;
        float ahead, above;  // the player's base from the creature's x, y
        bool hops;
    } cases[] = {
        {"level 0 hops at 19", 0, 19, 0, true},       {"level 0 not at 19.2 (60 x 0.32)", 0, 19.3f, 0, false},
        {"level 2 hops at 57", 2, 57, 0, true},       {"behind", 2, -10, 0, false},
        {"29 above", 0, 10, -29, true},               {"30 above", 0, 10, -30, false},
        {"39 below", 0, 10, 39, true},                {"40 below", 0, 10, 40, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = make(300, 1, c.level);
        ASSERT_NE(t, nullptr);
        // Where the creature will be after its step.
        const float speed = 0.32f * float(c.level + 1);
        // The creature walks before it looks for the player, so its step is added first. At level
        // 0 it reaches 300.32, and a player at 319.32 is exactly 19 ahead.
        bench.player_move(t->x + speed + c.ahead, t->y + c.above);
        bench.step();
        EXPECT_EQ(t->state == BEHEMOTH_HOPPING, c.hops);
        task_kill(t);
        bench.player_move(40, 0);
    }
}

TEST_F(BehemothTest, TheHopCrouchesRisesDriftsAndLandsPublishingItsSpeed)
{
    Task* t = make(300, 1, 2);  // period 4
    ASSERT_NE(t, nullptr);
    // 40 ahead is inside the level 2 reach of 57.6.
    bench.player_move(t->x + 40, t->y);
    bench.step();
    ASSERT_EQ(t->state, BEHEMOTH_HOPPING);
    // The player leaves as soon as the hop has begun; the crouch, the rise and the drift must go
    // on without it.
    bench.player_move(40, 0);
    EXPECT_EQ(t->anim_seq, 6);
    bench.sounds.clear();
    // Two periods of 4 and one more update make 9.
    EXPECT_EQ(frames_in_cell(t), 9) << "the crouch: more than two periods";
    EXPECT_EQ(t->anim_seq, 7);
    EXPECT_EQ(sound_count(160), 1);
    EXPECT_EQ(take_dust(), std::vector<int>{1});
    EXPECT_EQ(boxes(t, HITBOX_CREATURE_ATTACK)[0].value, 4) << "going up";
    EXPECT_TRUE(boxes(t, HITBOX_WEAPON_TARGET).empty()) << "no guard in the air";
    const float x = t->x, y = t->y;
    bench.step();
    // The move uses the old speed and gravity is added afterwards: y changes by -6 while the
    // stored speed is already -5.75. The published values are those of the move just made.
    EXPECT_FLOAT_EQ(t->y - y, -6.0f);
    EXPECT_FLOAT_EQ(t->floats[BEHEMOTH_FLOAT_RIDE_VY], -6.0f);
    EXPECT_FLOAT_EQ(t->floats[BEHEMOTH_FLOAT_DY], -6.0f);
    EXPECT_NEAR(t->x - x, 1.5f * 0.96f, 1e-4);
    EXPECT_FLOAT_EQ(t->floats[BEHEMOTH_FLOAT_VY], -5.75f);
    while (t->floats[BEHEMOTH_FLOAT_VY] <= 0.0f)
        bench.step();
    // The loop ends when the speed has just become positive. One more update is needed for the
    // creature to move with it and change to the falling cell and its contact damage.
    bench.step();
    EXPECT_EQ(t->anim_seq, 8);
    EXPECT_EQ(boxes(t, HITBOX_CREATURE_ATTACK)[0].value, 7) << "coming down";
    bench.sounds.clear();
    ASSERT_GT(until_state(t, BEHEMOTH_LANDED, 100), 0);
    EXPECT_FLOAT_EQ(t->y, STAND_Y);
    EXPECT_EQ(sound_pitch(159), -50.0f);
    EXPECT_GT(t->floats[BEHEMOTH_FLOAT_RIDE_VY], 0.0f);
    bench.step();
    // Standing still publishes no sideways displacement, yet the vertical riding speed from the
    // fall is not cleared.
    EXPECT_EQ(t->floats[BEHEMOTH_FLOAT_DX], 0.0f);
    EXPECT_GT(t->floats[BEHEMOTH_FLOAT_RIDE_VY], 0.0f) << "kept while landed";
}

TEST_F(BehemothTest, NoPlayerNoHop)
{
    Task* t = make(300, 1);
    // 10 pixels ahead is well inside the level 0 reach of 19.2, so the missing player is what
    // prevents the hop.
    bench.player_move(t->x + 10, t->y);
    bench.player_forget();
    bench.step(3);
    EXPECT_EQ(t->state, BEHEMOTH_WALKING);
}

TEST_F(BehemothTest, ItTakesALadderInTheLeftHalfOfAColumnByChance)
{
    fill(30, 20, 31, 44, 1);  // a ladder strip at x 300..310 up to y 200
    for (int r = 0; r < 10; r++) {
        SCOPED_TRACE(testing::Message() << "draw " << r);
        // The first step takes it from 300.5 to 300.18, still in the left half of the column from
        // 300 to 310.
        Task* t = make(300.5f, 0, 0);
        ASSERT_NE(t, nullptr);
        // The walked count is set by hand instead of being walked up, which would carry the
        // creature away from the ladder.
        t->work[BEHEMOTH_WORK_WALKED] = 121;
        // The seed makes the next draw below 10 give r. Going through the ten values shows that 3
        // and 7 take the ladder, two chances in ten.
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, r)));
        bench.step();
        if (r == 3 || r == 7) {
            EXPECT_EQ(t->state, BEHEMOTH_CLIMBING_UP);
            EXPECT_EQ(t->anim_seq, 9);
            EXPECT_EQ(t->orient, 0);
            EXPECT_FLOAT_EQ(t->x, 300.0f) << "on the strip's column";
            const float y = t->y;
            bench.step(10);
            EXPECT_LT(t->y, y) << "it climbs";
        } else {
            EXPECT_EQ(t->state, BEHEMOTH_WALKING);
        }
        task_kill(t);
    }
}

TEST_F(BehemothTest, TheGuardSpendsPointsThenBreaksIntoAStaggerAndComesBack)
{
    Task* t = make(300, 1, 0);
    ASSERT_NE(t, nullptr);
    std::vector<HitBox> guard = boxes(t, HITBOX_WEAPON_TARGET);
    ASSERT_EQ(guard.size(), 1u);
    EXPECT_FLOAT_EQ(guard[0].x, 330.0f);
    EXPECT_FLOAT_EQ(guard[0].width, 10.0f);
    EXPECT_EQ(guard[0].value, 0);
    for (int32_t left = GUARD - 1; left > 0; left--) {
        bench.sounds.clear();
        strike_guard(t, true, 1);
        bench.step();
        // The weapon box is removed after the update, so a blow cannot count again on the next
        // one.
        weapons_away();
        EXPECT_EQ(t->work[BEHEMOTH_WORK_GUARD], left);
        EXPECT_EQ(sound_count(7), 1);
        EXPECT_EQ(t->life, LIFE);
    }
    bench.sounds.clear();
    strike_guard(t, true, 1);
    bench.step();
    weapons_away();
    // Measured after the breaking update, because the push starts on the next one: 1.5 back, then
    // 1.25, which makes 2.75.
    const float x = t->x;
    EXPECT_EQ(sound_count(88), 1);
    EXPECT_EQ(t->state, BEHEMOTH_STAGGERING);
    EXPECT_EQ(t->life, LIFE);
    bench.step();
    EXPECT_NEAR(t->x - x, -1.5f, 1e-4) << "pushed back";
    EXPECT_EQ(t->anim_seq, 12);
    bench.step();
    EXPECT_NEAR(t->x - x, -2.75f, 1e-4) << "slowing by 0.25";
    ASSERT_GT(until_state(t, BEHEMOTH_WALKING, 100), 0);
    EXPECT_EQ(t->work[BEHEMOTH_WORK_GUARD], GUARD) << "restored";
    EXPECT_EQ(t->work[CREATURE_WORK_FACING], 1);
}

TEST_F(BehemothTest, TheBreakerEmptiesTheGuardAndBlowsFromBehindCostLife)
{
    Task* t = make(300, 1, 0);
    ASSERT_NE(t, nullptr);
    // Damage 1 would normally leave 2 guard points; with attribute 0x20 the same blow goes
    // straight to the stagger.
    strike_guard(t, true, 1, 0x20);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->state, BEHEMOTH_STAGGERING) << "one breaking blow";
    task_kill(t);

    // From behind, on the body: life, with any attacker and any number of blows.
    t = make(300, 1, 0);
    for (int i = 1; i <= 2; i++) {
        bench.player_move(t->x - 60, t->y + 12);
        // The box covers x + 5 to x + 15, clear of the guard at x + 30, so the blow reaches the
        // body and the guard keeps its points.
        weapon(t->x + 5, t->y + 20, 10, 20, 1);
        bench.step();
        weapons_away();
        EXPECT_EQ(t->life, LIFE - i);
        EXPECT_EQ(t->work[BEHEMOTH_WORK_GUARD], GUARD);
        EXPECT_EQ(t->work[BEHEMOTH_WORK_WINDOW], 0) << "the directional window never opens";
    }
}

TEST_F(BehemothTest, AZeroGuardLandsIntoAStagger)
{
    // Placed at y 200 it has to fall first. With no guard points the landing leads to a stagger
    // instead of back to walking.
    Task* t = make(300, 0, 0, 200, 0);
    ASSERT_NE(t, nullptr);
    ASSERT_GT(until_state(t, BEHEMOTH_LANDED, 100), 0);
    ASSERT_GT(until_state(t, BEHEMOTH_STAGGERING, 100), 0);
    EXPECT_EQ(t->anim_seq, 12);
}

TEST_F(BehemothTest, DefeatedItSpendsThePlacementAndFadesAndBelowTheScreenItEndsUndefeated)
{
    Task* t = make(300, 1, 0);
    ASSERT_NE(t, nullptr);
    bench.player_move(t->x - 60, t->y + 12);
    // One blow worth the full life, from behind so that the guard does not take it.
    weapon(t->x + 5, t->y + 20, 10, 20, LIFE);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->state, BEHEMOTH_DYING);
    EXPECT_EQ(t->post_update_fn, nullptr);
    EXPECT_EQ(frames_until_end(t), 18);
    EXPECT_EQ(bench.placement(0)->spawnable, 0);

    // With the floor rows emptied the creature falls until it leaves the screen. That end must
    // leave its own placement, the second one made here, able to spawn again.
    fill(0, 44, 64, 48, 0);  // no floor
    t = make(300, 0, 0, 300);
    ASSERT_NE(t, nullptr);
    EXPECT_GT(frames_until_end(t, 200), 0);
    EXPECT_NE(bench.placement(1)->spawnable, 0) << "not spent";
}

}  // namespace
