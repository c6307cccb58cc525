// The swinging panel: how long it lives and draws, where its two edges stand
// (mirrored once they have crossed), its pictures by the frames per picture and
// the variant, and lengths and periods of none from the pushed numbers.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "core/task_ref.h"
#include "effects/fx.h"
#include "effects/panel.h"
#include "effects_env.h"

namespace {

struct PanelTest : EffectsTest {
    // The gate's panel: A 20, B 100, 60 high from 20 above, n 60, a picture every
    // 2 frames.
    Task* panel(std::vector<int32_t> ints = {20, 100, 60, -20, 60, 2, 0})
    {
        return bench.spawn(16, fx_quad_effect_create, {.ints = ints, .x = 300, .y = 200});
    }
};

TEST_F(PanelTest, WithNSixtyItDrawsSixtyOneTimesAndItsEdgesEndAtAAndHalfAPlusB)
{
    Task* t = panel();
    EXPECT_EQ(t->layer, 102);
    EXPECT_EQ(t->depth, TEST_CREATURE_DEPTH);
    EXPECT_EQ(t->pause_mask, 3u);
    int draws = 0;
    float left = 0, right = 0, top = 0, bottom = 0;
    const int end = updates_until_end(t, 100, [&](int update) {
        ASSERT_EQ(bench.draws().size(), 1u);
        const BenchDraw& d = bench.draws()[0];
        EXPECT_EQ(d.blend, 4);
        EXPECT_EQ(d.quad(0)[0].colour, 0xFF000000u);
        left = d.quad(0)[0].x;   // the picture's left column: E2
        right = d.quad(0)[1].x;  // its right column: E1
        top = d.quad(0)[0].y;
        bottom = d.quad(0)[3].y;
        EXPECT_EQ(d.quad(0)[3].x, left);
        if (update == 1) {
            EXPECT_NEAR(left, 300.0f - 40.0f + 100.0f / 61.0f, 1e-3);
            EXPECT_NEAR(right, 300.0f + 20.0f / 61.0f, 1e-3);
            EXPECT_LT(left, right) << "the picture the right way round";
        }
        draws++;
    });
    EXPECT_EQ(end, 62);
    EXPECT_EQ(draws, 61);
    EXPECT_NEAR(right, 320.0f, 1e-3) << "E1 at p.x + A";
    EXPECT_NEAR(left, 360.0f, 1e-3) << "E2 at p.x + (A + B) / 2";
    EXPECT_GT(left, right) << "mirrored once E2 lies right of E1";
    EXPECT_EQ(top, 180.0f);
    EXPECT_EQ(bottom, 240.0f);
}

TEST_F(PanelTest, ItsPicturesTurnByTheFramesPerPictureInTheVariantsColumn)
{
    const struct {
        int32_t variant, period;
        int32_t layer;
        float column;
        std::vector<int> frames;  // after updates 1..7
    } cases[] = {
        {0, 2, 102, 0, {0, 1, 1, 2, 2, 0, 0}},
        {1, 3, 101, 240, {0, 0, 1, 1, 1, 2, 2}},
        {0, 0, 102, 0, {1, 2, 0, 1, 2, 0, 1}},   // no period from the data: every frame
        {0, -4, 102, 0, {1, 2, 0, 1, 2, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "variant " << c.variant << ", period " << c.period);
        Task* t = panel({20, 100, 60, -20, 60, c.period, c.variant});
        EXPECT_EQ(t->layer, c.layer);
        std::vector<int> frames;
        for (int i = 0; i < 7; i++) {
            bench.step();
            frames.push_back(t->anim_seq);
            const BenchDraw& d = bench.draws()[0];
            const float u = 80.0f * float(t->anim_seq) + c.column;
            // The left texel column sits at E2 whichever side that is on.
            EXPECT_NEAR(d.quad(0)[0].u * 256.0f, u + 0.4f, 1e-2);
            EXPECT_NEAR(d.quad(0)[1].u * 256.0f, u + 79.6f, 1e-2);
            EXPECT_NEAR(d.quad(0)[0].v * 256.0f, 240.4f, 1e-2);
            EXPECT_NEAR(d.quad(0)[3].v * 256.0f, 359.6f, 1e-2);
        }
        EXPECT_EQ(frames, c.frames);
        task_kill_with_destroy(t);
    }
}

TEST_F(PanelTest, ALengthOfNoFramesEndsAtOnceWithoutDividingByZero)
{
    for (int32_t n : {-1, -5}) {
        SCOPED_TRACE(n);
        Task* t = panel({20, 100, 60, -20, n, 2, 0});
        EXPECT_TRUE(std::isfinite(t->floats[1]));
        EXPECT_TRUE(std::isfinite(t->floats[2]));
        const TaskRef held(t);
        bench.step();
        EXPECT_FALSE(held.alive());
        EXPECT_TRUE(bench.draws().empty());
    }
}

}  // namespace
