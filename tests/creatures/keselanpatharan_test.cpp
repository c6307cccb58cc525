// The keselanpatharan wisp: its two creation draws, the drift held to the view
// band, the dodge straight away from a weapon box in its zone (only while
// drifting, slowing to a stop over 51 frames), the blows of pushed blocks it
// ignores, and its burst into seven shard groups that end on their 58th update.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/keselanpatharan.h"
#include "creatures/pattern.h"
#include "creatures_env.h"

namespace {

struct KeselanpatharanTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_grid(KESELANPATHARAN_SET, 7, 40, 40, 7);
    }
    Task* place(float x, float y, int32_t right = 1, int32_t level = 0, int32_t life = 3)
    {
        return bench.place({.type = 101, .params = {right, 0, level, life, 2, 0}, .x = x, .y = y});
    }
};

TEST_F(KeselanpatharanTest, CreationDrawsCellThenBobPhase)
{
    const struct {
        int second;
        int32_t phase;
    } cases[] = {{0, 0}, {1, 0}, {2, 180}, {3, 180}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        // The first draw (of 7) is made from the state whose next draw of 4 gives c.second.
        const uint32_t after_first = uint32_t(ObjectBench::rng_seed_giving(4, c.second));
        uint32_t start = 0;
        for (uint32_t s = 0; s < 0x8000; s++) {
            bench.seed(s);
            rng_below(7);
            if (rng_state == after_first) {
                start = s;
                break;
            }
        }
        bench.seed(start);
        const int expect_cell = rng_below(7);
        bench.seed(start);
        Task* t = place(300, 200);
        EXPECT_EQ(t->anim_seq, expect_cell);
        EXPECT_EQ(t->work[KESELANPATHARAN_WORK_PHASE], c.phase);
        EXPECT_EQ(ObjectBench::rng_draws_between(start, rng_state), 2);
        task_kill(t);
    }
}

TEST_F(KeselanpatharanTest, DriftTurnsAtTheViewEdgesAndStaysInTheBand)
{
    Task* t = place(599.9f, 200, 1, 9);  // 1.2 px a frame
    bench.step();
    EXPECT_EQ(t->x, 600.0f);
    EXPECT_EQ(t->work[KESELANPATHARAN_WORK_DIRECTION], 0);
    task_kill(t);
    t = place(300, 470);
    for (int n = 0; n < 200; n++) {
        bench.step();
        ASSERT_LE(t->y + t->floats[KESELANPATHARAN_FLOAT_BOB], 440.01f);
    }
}

TEST_F(KeselanpatharanTest, DodgesStraightAwayFromTheWeaponOnlyWhileDrifting)
{
    Task* t = place(300, 200, 0);
    bench.step();
    const float start_x = t->x;
    // A box left of its centre, level with it: it darts right.
    weapon(260, 200 + t->floats[KESELANPATHARAN_FLOAT_BOB] + 15, 10, 10, 0);
    bench.step(2);
    weapons_away();
    ASSERT_EQ(t->state, KESELANPATHARAN_DODGING);
    EXPECT_EQ(t->work[KESELANPATHARAN_WORK_DIRECTION], 1);
    EXPECT_NEAR(std::cos(t->floats[KESELANPATHARAN_FLOAT_ANGLE]), 1.0f, 0.01f);
    int n = 0;
    while (t->state == KESELANPATHARAN_DODGING && n < 100) {
        if (n == 10)  // a box while dodging does not restart it
            weapon(t->x + 40, t->y, 10, 10, 0);
        if (n == 12)
            weapons_away();
        bench.step();
        n++;
    }
    EXPECT_NEAR(n, 51, 2);
    EXPECT_NEAR(t->x - start_x, 22.0f, 2.0f);
}

TEST_F(KeselanpatharanTest, IgnoresBlocksAndBurstsIntoShardsThatEndOnTheir58thUpdate)
{
    Task* t = place(300, 200, 0, 0, 2);
    bench.step();
    weapon(t->x, t->y - 30, 40, 100, 5, int32_t(CREATURE_BLOCK_ATTACK));
    bench.step(2);
    weapons_away();
    EXPECT_EQ(t->life, 2) << "a pushed block's blow passes by";
    bench.step(60);
    weapon(t->x, t->y - 30, 40, 100, 5);
    bench.step(2);
    weapons_away();
    bench.step();
    auto shards = ObjectBench::made_by(keselanpatharan_shard_create);
    ASSERT_EQ(shards.size(), 7u);
    const auto ids = bench.sound_ids();
    EXPECT_NE(std::find(ids.begin(), ids.end(), 119), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), 8), ids.end());
    Task* s = shards[0];
    const int age = s->work[KESELANPATHARAN_SHARD_WORK_AGE];
    EXPECT_EQ(frames_until_end(s, 100) + age, 58);
}

}  // namespace
