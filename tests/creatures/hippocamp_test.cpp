// The hippocamp: its numbers by strength, the run at a fixed height that brakes
// (cell 8, then 9) and turns before a wall, the 60 updates after a turn in which
// nothing stops it, the leap into a pool with its splash and sound, the swimmer
// that stays in the water, the chase that turns it toward a player behind, its
// boxes and an upright defeat.
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/hippocamp.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/fx.h"

namespace {

struct HippocampTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_grid(HIPPOCAMP_SET, 11, 60, 40, 6);
        bench.player_move(40, 0);
    }
    // p2 drop 0, p4 life 2, p5 contact 6, p6 value 0; running 10 above the floor line.
    Task* make(float x, int32_t facing, int32_t swims = 0, int32_t level = 1, float y = FLOOR_Y - 50)
    {
        return bench.place({.type = 55, .params = {facing, swims, 0, level, 2, 6, 0}, .x = x, .y = y});
    }
    int splashes_heard() const
    {
        int n = 0;
        for (int id : bench.sound_ids())
            n += id == HIPPOCAMP_SOUND_SPLASH;
        return n;
    }
};

TEST_F(HippocampTest, StrengthSetsSpeedsLookAheadsAndDelays)
{
    const struct {
        int32_t level, run_ahead, swim_ahead, run_delay, swim_delay;
        float run, swim;
    } cases[] = {{0, 12, 29, 5, 4, 0.64f, 1.45f}, {4, 64, 145, 1, 0, 3.2f, 7.25f}, {-2, 12, 29, 5, 4, 0.64f, 1.45f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        Task* t = make(100, 1, 0, c.level);
        ASSERT_NE(t, nullptr);
        EXPECT_FLOAT_EQ(t->floats[HIPPOCAMP_FLOAT_RUN], c.run);
        EXPECT_FLOAT_EQ(t->floats[HIPPOCAMP_FLOAT_SWIM], c.swim);
        EXPECT_EQ(t->work[HIPPOCAMP_WORK_RUN_AHEAD], c.run_ahead);
        EXPECT_EQ(t->work[HIPPOCAMP_WORK_SWIM_AHEAD], c.swim_ahead);
        EXPECT_EQ(t->work[HIPPOCAMP_WORK_RUN_DELAY], c.run_delay);
        EXPECT_EQ(t->work[HIPPOCAMP_WORK_SWIM_DELAY], c.swim_delay);
        EXPECT_FLOAT_EQ(t->floats[HIPPOCAMP_FLOAT_CHASE], float(c.swim_ahead * c.swim_ahead) + 14400.0f);
        EXPECT_FLOAT_EQ(t->y, FLOOR_Y - 40);  // 10 lower than placed
        task_kill(t);
    }
}

TEST_F(HippocampTest, BrakesBeforeAWallWithCells8Then9AndTurns)
{
    fill(40, 0, 64, 44);  // a wall from x 400
    Task* t = make(150, 1, 0, 2);
    const float y = t->y;
    ASSERT_GT(until_state(t, HIPPOCAMP_BRAKING, 400), 0);
    EXPECT_EQ(t->anim_seq, 8);
    EXPECT_LE(t->x + 60.0f + float(t->work[HIPPOCAMP_WORK_RUN_AHEAD]), 400.0f + 5.0f);
    bool slow_cell = false;
    while (t->state == HIPPOCAMP_BRAKING) {
        bench.step();
        slow_cell |= t->anim_seq == 9;
    }
    EXPECT_TRUE(slow_cell);
    EXPECT_EQ(t->state, HIPPOCAMP_RUNNING);
    EXPECT_EQ(t->work[CREATURE_WORK_FACING], 0);
    EXPECT_EQ(t->orient, 0);
    EXPECT_EQ(t->work[HIPPOCAMP_WORK_COOL], HIPPOCAMP_TURN_COOL);
    EXPECT_FLOAT_EQ(t->y, y);  // a fixed height
}

TEST_F(HippocampTest, NothingStopsItFor60UpdatesAfterATurn)
{
    fill(0, 0, 6, 44);  // a wall close on its left
    Task* t = make(150, 0, 0, 2);
    t->work[HIPPOCAMP_WORK_COOL] = HIPPOCAMP_TURN_COOL;
    bench.step(59);
    EXPECT_EQ(t->state, HIPPOCAMP_RUNNING);
    ASSERT_GT(until_state(t, HIPPOCAMP_BRAKING, 5), 0);
}

TEST_F(HippocampTest, LeapsIntoThePoolWithOneSplashThenSwims)
{
    fill(30, 42, 64, 48, HIPPOCAMP_WATER);  // a pool from x 300 with its surface at y 420
    Task* t = make(150, 1, 0, 2);
    bench.sounds.clear();
    ASSERT_GT(until_state(t, HIPPOCAMP_LEAPING_IN, 400), 0);
    EXPECT_FLOAT_EQ(t->floats[HIPPOCAMP_FLOAT_TARGET], 45.0f);
    ASSERT_GT(until_state(t, HIPPOCAMP_SWIMMING, 200), 0);
    EXPECT_EQ(splashes_heard(), 1);
    EXPECT_TRUE(hippocamp_in_water(t));
    EXPECT_EQ(t->work[HIPPOCAMP_WORK_STEP], 0);  // no chase started by the leap
}

TEST_F(HippocampTest, LeapsOutOntoTheBankWithOneSplashThenRuns)
{
    fill(0, 42, 30, 48, HIPPOCAMP_WATER);  // a pool left of x 300, the bank beyond
    Task* t = make(100, 1, 0, 1);
    t->state = HIPPOCAMP_SWIMMING;
    t->anim_seq = 4;
    bench.sounds.clear();
    ASSERT_GT(until_state(t, HIPPOCAMP_LEAPING_OUT, 200), 0);
    EXPECT_FLOAT_EQ(t->floats[HIPPOCAMP_FLOAT_LEAP], 340.0f);
    EXPECT_FLOAT_EQ(t->floats[HIPPOCAMP_FLOAT_TARGET], 315.0f);
    ASSERT_GT(until_state(t, HIPPOCAMP_RUNNING, 200), 0);
    EXPECT_EQ(splashes_heard(), 1);
    EXPECT_FLOAT_EQ(t->floats[HIPPOCAMP_FLOAT_SPEED], t->floats[HIPPOCAMP_FLOAT_RUN]);
    EXPECT_EQ(t->anim_seq, 0);
}

TEST_F(HippocampTest, ASwimmerPlacedInTheWaterStaysThere)
{
    fill(0, 34, 64, 44, HIPPOCAMP_WATER);
    Task* t = make(300, 1, 1, 2, 330);
    ASSERT_EQ(t->state, HIPPOCAMP_SWIMMING);
    for (int i = 0; i < 300; i++) {
        bench.step();
        ASSERT_NE(t->state, HIPPOCAMP_LEAPING_OUT);
    }
}

TEST_F(HippocampTest, ChasesAPlayerNearbyAndTurnsWhenItIsBehind)
{
    fill(0, 20, 64, 44, HIPPOCAMP_WATER);
    Task* t = make(300, 1, 1, 0, 300);
    bench.player_move(380, 380);  // ahead and below, within reach
    bench.step(3);
    EXPECT_EQ(t->work[HIPPOCAMP_WORK_STEP], 1);
    EXPECT_GT(t->floats[HIPPOCAMP_FLOAT_VY], 0.0f);  // steering down to it
    bench.player_move(t->x - 80, 300);              // now behind it
    ASSERT_GT(until_state(t, HIPPOCAMP_BRAKING_IN_WATER, 5), 0);
    EXPECT_EQ(t->anim_seq, 8);
}

TEST_F(HippocampTest, BoxesAndAnUprightDefeat)
{
    Task* t = make(200, 1);
    bench.step();
    post(t);
    const HitBox* contact = box_of(HITBOX_CREATURE_ATTACK, t);
    ASSERT_NE(contact, nullptr);
    EXPECT_EQ(contact->value, 6);
    EXPECT_FLOAT_EQ(contact->width, 40.0f);
    EXPECT_FLOAT_EQ(contact->height, 30.0f);
    t->floats[HIPPOCAMP_FLOAT_DRAW_ANGLE] = 45.0f;
    weapon(t->x, t->y, 60, 40, 5);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->state, HIPPOCAMP_DYING);
    EXPECT_FLOAT_EQ(t->floats[HIPPOCAMP_FLOAT_DRAW_ANGLE], 0.0f);
    EXPECT_EQ(t->orient, CREATURE_MIRROR);  // facing as it faced
    EXPECT_GT(frames_until_end(t, 40), 0);
    EXPECT_EQ(t->anim_seq, HIPPOCAMP_DEAD_CELL);
}

}  // namespace
