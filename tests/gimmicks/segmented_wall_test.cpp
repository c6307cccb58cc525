/*
 * Checks a wall whose segments are built and removed one at a time under the control of a single
 * game flag. Writing 1 asks for a build and 3 for a removal; the wall answers with 2 when it
 * stands and 0 when it is gone. Tests set the flag, step the bench and compare the flag, the
 * wall's state and the marks in the dynamic collision grid. Timing counts from the step on which
 * the wall notices the flag.
 */
#include "gimmicks/segmented_wall.h"

#include "gimmicks/mechanisms_env.h"
#include "world/coll.h"
#include "world/flags.h"

namespace {

constexpr int FLAG = 300;

// The wall stands at room (200, 100): cell columns 20..23, segment i on rows
// 10 + 2i and 11 + 2i.
struct SegmentedWallTest : MechanismTest {
    Task* wall = nullptr;

    // The flag is written before placing because the wall takes its starting state from it. The
    // condition holds at each value used here and serves to name the flag.
    Task* place(std::vector<int32_t> params, uint8_t flag_value)
    {
        game_flags[FLAG] = flag_value;
        wall = bench.place({.type = 7, .params = params, .conds = {{FLAG, FLAG_OP_GE, 0}}, .x = 200, .y = 100});
        return wall;
    }
    // Whether a segment's cells hold the wall's marks 1..4.
    static bool solid(int segment)
    {
        for (int row = 10 + 2 * segment; row < 12 + 2 * segment; row++)
            for (int c = 0; c < 4; c++)
                if (coll_dyngrid_cell(20 + c, row) != c + 1)
                    return false;
        return true;
    }
    // Not the opposite of solid(): a segment with only some of its marks is neither, so tests ask
    // for the one they mean.
    static bool open(int segment)
    {
        for (int row = 10 + 2 * segment; row < 12 + 2 * segment; row++)
            for (int c = 0; c < 4; c++)
                if (coll_dyngrid_cell(20 + c, row) != 0)
                    return false;
        return true;
    }
};

TEST_F(SegmentedWallTest, ABuildLaysASegmentEvery28FramesAndWritesTwo)
{
    ASSERT_NE(place({0, 3, 0, 0, 0, 0, 0, 1}, 0), nullptr);
    bench.step();
    game_flags[FLAG] = 1;
    bench.step();
    EXPECT_EQ(wall->state, WALL_BUILDING);
    // The build's first step effect comes before the state changes: the removal's sound.
    ASSERT_EQ(bench.sound_ids(), std::vector<int>{96});
    EXPECT_FLOAT_EQ(bench.sounds[0].pitch, 25.0f);
    // A slow segment takes 28 steps after the one that starts the build: 27 leave it open, the
    // next lays it. Three segments need 84, and the flag turns to 2 with the last.
    bench.step(27);
    EXPECT_TRUE(open(0));
    bench.step();
    EXPECT_TRUE(solid(0));
    EXPECT_TRUE(open(1));
    // The next segment's effect is a building one.
    EXPECT_FLOAT_EQ(bench.sounds.back().pitch, 75.0f);
    bench.step(28);
    EXPECT_TRUE(solid(1));
    bench.step(27);
    EXPECT_EQ(game_flags[FLAG], 1);
    bench.step();
    EXPECT_TRUE(solid(2));
    EXPECT_EQ(game_flags[FLAG], 2);
    EXPECT_EQ(wall->state, WALL_STANDING);
}

TEST_F(SegmentedWallTest, AFastWallRemovesBottomUpInFourFramesASegment)
{
    ASSERT_NE(place({0, 2, 0, 0, 0, 0, 1, 1}, 2), nullptr);
    bench.step();
    EXPECT_TRUE(solid(0) && solid(1));
    game_flags[FLAG] = 3;
    bench.step();
    EXPECT_EQ(wall->state, WALL_REMOVING);
    // The first segment opens after 3 more steps because the step that began the removal counts as
    // its first of four.
    bench.step(3);
    EXPECT_TRUE(open(1));
    EXPECT_TRUE(solid(0));
    EXPECT_EQ(bench.sound_ids(), std::vector<int>{123});
    bench.step(4);
    EXPECT_TRUE(open(0));
    EXPECT_EQ(game_flags[FLAG], 0);
    EXPECT_EQ(wall->state, WALL_ABSENT);
}

TEST_F(SegmentedWallTest, AOneSegmentWallWithAnOpenTopHasNoSolidCells)
{
    ASSERT_NE(place({0, 1, 0, 0, 0, 0, 1, 0}, 1), nullptr);
    bench.step(10);
    EXPECT_EQ(game_flags[FLAG], 2);
    EXPECT_TRUE(open(0));
}

TEST_F(SegmentedWallTest, LeavingMidStepLeavesTheFlagFinished)
{
    // An interrupted build ends as 2 and an interrupted removal as 0, so the flag is not left at a
    // request.
    for (uint8_t v : {1, 3}) {
        SCOPED_TRACE(int(v));
        bench.stop();
        ASSERT_TRUE(bench.start());
        ASSERT_NE(place({0, 3, 0, 0, 0, 0, 0, 1}, v), nullptr);
        // 30 steps are past the first segment's 28 but far from the end of all three.
        bench.step(30);
        task_kill_with_destroy(wall);
        EXPECT_EQ(game_flags[FLAG], v == 1 ? 2 : 0);
    }
}

TEST_F(SegmentedWallTest, ValuesAboveThreeShowTheStandingWallAndAreThenIgnored)
{
    ASSERT_NE(place({0, 2, 0, 0, 0, 0, 0, 1}, 4), nullptr);
    EXPECT_EQ(wall->state, WALL_STANDING);
    bench.step(5);
    EXPECT_TRUE(solid(0) && solid(1));
    EXPECT_EQ(wall->state, WALL_STANDING);
    EXPECT_EQ(game_flags[FLAG], 4);
}

TEST_F(SegmentedWallTest, SettingOneOnAStandingWallFreesItAndBuildsAgain)
{
    ASSERT_NE(place({1, 2, 0, 0, 0, 0, 1, 1}, 2), nullptr);
    bench.step();
    game_flags[FLAG] = 1;
    // The request clears both segments on this very step, before the first new one is laid four
    // steps later.
    bench.step();
    EXPECT_TRUE(open(0) && open(1));
    // Bottom up: the lower segment first.
    bench.step(4);
    EXPECT_TRUE(solid(1));
    EXPECT_TRUE(open(0));
    game_flags[FLAG] = 0;  // ignored while building
    bench.step(4);
    EXPECT_TRUE(solid(0));
    EXPECT_EQ(game_flags[FLAG], 2);
}

TEST_F(SegmentedWallTest, ZeroTakesAStandingWallDownAtOnce)
{
    ASSERT_NE(place({0, 2, 0, 0, 0, 0, 0, 1}, 2), nullptr);
    bench.step();
    game_flags[FLAG] = 0;
    bench.step();
    EXPECT_EQ(wall->state, WALL_ABSENT);
    EXPECT_TRUE(open(0) && open(1));
}

TEST_F(SegmentedWallTest, ABuildShowsTheFinishedSegmentsAndTheOneInWork)
{
    ASSERT_NE(place({0, 3, 0, 0, 100, 200, 1, 1}, 1), nullptr);
    // A segment is 20 pixels tall, so the finished one is drawn at 100 and the one in work at 120;
    // the third is not drawn yet.
    bench.step(5);  // segment 0 done; segment 1 at its first picture
    const BenchDraw& d = bench.draws().back();
    ASSERT_EQ(d.quad_count(), 2u);
    EXPECT_NEAR(d.quad(0)[0].y, 100.0f, 0.01f);
    EXPECT_NEAR(d.quad(1)[0].y, 120.0f, 0.01f);
}

}  // namespace
