/*
 * Steps a type 187 column frame by frame along the two paths chosen by flag 370, the flag of its
 * first action. With the flag clear the column only drops and is placed, which sets flag 371. With
 * it set a walker task is made too, the column animates, and flags 372 and 373 follow in that
 * order. The place() helper writes flag 370 before it makes the task, so each test picks its path
 * there.
 */
#include "gimmicks/column.h"

#include "core/maths.h"
#include "gimmicks/mechanisms_env.h"
#include "render/anim.h"
#include "world/flags.h"

namespace {

// Set 206: ten cells; one sequence of six keys whose one part rises 10 pixels a key.
struct ColumnTest : MechanismTest {
    void SetUp() override
    {
        MechanismTest::SetUp();
        MddFileDesc desc;
        for (int i = 0; i < 10; i++)
            desc.cells.push_back({int16_t(60 * i), 0, 59, 340, {}});
        MddSequenceSpec seq{true, {}};
        // The part's offset runs 180, 170, 160, 150, 140, 130 over the six keys.
        for (int k = 0; k < 6; k++)
            seq.keys.push_back({2, 2, {{0, 0, 0, int16_t(180 - 10 * k), 0}}});
        desc.sequences.push_back(seq);
        bench.anim_set(COLUMN_ANIM_SET, desc);
    }
    Task* place(uint8_t first_done)
    {
        game_flags[370] = first_done;
        return bench.place({.type = 187,
                            .actions = {{370, FLAG_OP_SET, 1}, {371, FLAG_OP_SET, 1}, {372, FLAG_OP_SET, 1},
                                        {373, FLAG_OP_SET, 1}},
                            .x = 300,
                            .y = 0});
    }
};

TEST_F(ColumnTest, WithoutItsFirstActionItOnlyDropsInSixtyFrames)
{
    Task* t = place(0);
    ASSERT_NE(t, nullptr);
    bench.step(60);
    EXPECT_EQ(t->state, COLUMN_DROPPING);
    bench.step();
    EXPECT_EQ(t->state, COLUMN_PLACED);
    EXPECT_EQ(game_flags[371], 1);
    bench.step(100);
    EXPECT_EQ(game_flags[372], 0);
    EXPECT_EQ(game_flags[373], 0);
    EXPECT_EQ(ObjectBench::count_made_by(gim_column_walker_create), 0);
    const auto boxes = step_boxes_of(t);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FLOAT_EQ(boxes[0].height, 360.0f);
}

TEST_F(ColumnTest, WithItTheWalkerComesAndTheColumnPlaysToKeyFour)
{
    Task* t = place(1);
    bench.step();
    ASSERT_EQ(ObjectBench::count_made_by(gim_column_walker_create), 1);
    // With the frame above this makes 61, and the column is animating; flag 372 follows on the
    // 62nd.
    bench.step(60);
    EXPECT_EQ(t->state, COLUMN_ANIMATING);
    bench.step();
    EXPECT_EQ(game_flags[372], 1);
    EXPECT_EQ(game_flags[373], 0);
    for (int n = 0; n < 200 && t->state != COLUMN_FINISHED; n++)
        bench.step();
    EXPECT_EQ(t->state, COLUMN_FINISHED);
    EXPECT_EQ(game_flags[373], 1);
    const auto boxes = step_boxes_of(t);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FLOAT_EQ(boxes[0].height, 340.0f);
}

TEST_F(ColumnTest, TheWalkerEndsWithItsColumn)
{
    Task* t = place(1);
    bench.step();
    Task* w = ObjectBench::only(gim_column_walker_create);
    ASSERT_NE(w, nullptr);
    // Taken while the walker still runs, so the last check need not read through a pointer to an
    // ended task.
    const TaskRef held(w);
    task_kill_with_destroy(t);
    bench.step();
    EXPECT_FALSE(held.alive());
}

TEST_F(ColumnTest, UnderTimeStopTheDropThrowsSparksInAboutFourFramesOfTen)
{
    flag_words[0] |= 0x800;
    place(0);
    bench.step();
    int frames_with = 0;
    for (int n = 0; n < 59; n++) {
        const uint32_t before = rng_state;
        bench.step();
        // A frame with a spark draws three numbers, one without draws one.
        frames_with += ObjectBench::rng_draws_between(before, rng_state) >= 3;
    }
    // Four in ten of 59 frames is about 24, so the bounds leave wide room for chance on both
    // sides.
    EXPECT_GT(frames_with, 10);
    EXPECT_LT(frames_with, 40);
}

}  // namespace
