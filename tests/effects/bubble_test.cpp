// The air bubble: its size class and wobble phase from two draws, its rise,
// the four currents, the fade once out of the water, its ends (age, ceiling,
// screen edges), the push out of a wall, its draw, and where the player's
// bubbles start.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "effects/bubble.h"
#include "effects/fx.h"
#include "effects_env.h"
#include "world/slot.h"

namespace {

struct BubbleTest : EffectsTest {
    // Water of the first kind over the whole first screen, but for the rows and
    // codes a test draws over it.
    void water(uint8_t code = 5)
    {
        for (int row = 0; row < 48; row++)
            bench.show_room(std::string(64, 'w').c_str(), {{'w', code}}, 0, row);
    }
    Task* bubble(float x, float y)
    {
        return bench.spawn(10, fx_bubble_create, {.ints = {33, 4}, .x = x, .y = y});
    }
};

TEST_F(BubbleTest, ItsSizeAndPhaseComeFromADrawBelowFiveAndAMaskedDraw)
{
    water();
    for (uint32_t seed : {1u, 2u, 77u, 1000u, 31000u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        bench.seed(seed);
        uint32_t x = seed;
        x = (x * 109 + 1021) & 0x7FFF;
        const float size = float((x * 109 + 1021) % 32767 % 5 + 1);
        x = (x * 109 + 1021) & 0x7FFF;
        const float phase = float(((x * 109 + 1021) % 32767) & 1) * 180.0f;
        Task* t = bubble(300, 300);
        EXPECT_EQ(rng_state, x) << "two steps";
        EXPECT_EQ(t->floats[1], -0.65f * size);
        EXPECT_EQ(t->floats[2], 0.3f * size);
        EXPECT_EQ(t->floats[4], phase);
        EXPECT_EQ(t->floats[5], 5.0f / size);
        EXPECT_EQ(t->floats[6], 7.0f / size);
        EXPECT_EQ(t->depth, 33);
        EXPECT_EQ(t->layer, 4);
        EXPECT_EQ(t->z, 33.0f);
        EXPECT_EQ(t->pause_mask, 2u);
        task_kill(t);
    }
}

TEST_F(BubbleTest, InStillWaterItEasesTowardItsRiseAndEachCurrentPullsOneWay)
{
    const struct {
        uint8_t code;
        float vx, vy_extra;  // after one update, on top of the rise's easing
    } cases[] = {
        {5, 0.0f, 0.0f}, {13, 0.0f, 0.0f}, {6, 0.0f, -0.1f}, {7, 0.1f, 0.0f}, {8, 0.0f, 0.1f}, {9, -0.1f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << int(c.code));
        water(c.code);
        Task* t = bubble(300, 300);
        const float rise = t->floats[1];
        bench.step();
        const float eased = rise * 0.0025f;
        EXPECT_FLOAT_EQ(t->y, 300.0f + eased) << "it moves before the current pulls";
        EXPECT_FLOAT_EQ(t->floats[0], c.vx);
        EXPECT_NEAR(t->floats[8], eased + c.vy_extra - eased * 0.025f * (c.vy_extra != 0.0f), 1e-6);
        EXPECT_EQ(t->floats[1], rise) << "still rising";
        task_kill(t);
    }
}

TEST_F(BubbleTest, OutOfTheWaterItStopsRisingAndFadesBySeventeen)
{
    // All air: from its first update on.
    Task* t = bubble(300, 300);
    bench.step();
    EXPECT_EQ(t->floats[1], 0.0f);
    const float vy = t->floats[8];
    std::vector<int> alphas = {t->sprite.corner_colours[0][3]};
    for (int i = 0; i < 3; i++) {
        bench.step();
        alphas.push_back(t->sprite.corner_colours[0][3]);
    }
    // Eased toward a rise of 0, then an eighth of that, each update.
    EXPECT_NEAR(t->floats[8], vy * std::pow(0.9975f * 0.125f, 3.0f), 1e-12);
    // Net 22 while the pulse still falls, 17 when it turns, then 12.
    EXPECT_EQ(alphas, (std::vector<int>{233, 211, 194, 182}));
    EXPECT_EQ(updates_until_end(t, 100), 15) << "the update that finds 14";
}

TEST_F(BubbleTest, BackInTheWaterItsPulseClimbsToFullAlphaWithoutWrappingRound)
{
    // A fade of 17 leaves the alpha off the pulse's steps of 5: from 253 a step
    // of 5 would run past 255 and come round to 2, a bubble that blinks out.
    water();
    Task* t = bubble(300, 300);
    t->work[1] = 1;  // the pulse climbs
    for (auto& corner : t->sprite.corner_colours)
        corner[3] = 253;
    std::vector<int> alphas;
    for (int i = 0; i < 3; i++) {
        bench.step();
        alphas.push_back(t->sprite.corner_colours[0][3]);
    }
    EXPECT_EQ(alphas, (std::vector<int>{255, 255, 250})) << "full, the turn, then down again";
}

TEST_F(BubbleTest, ItEndsAfterTwelveHundredFramesAtACeilingAndAtTheScreenEdges)
{
    water();
    Task* still = bubble(300, 300);
    still->floats[1] = 0.0f;  // no rise: it stays where it is
    // Its own update only, for speed: a frame adds nothing to the count.
    int n = 1;
    while (n < 1300 && fx_bubble_update(still))
        n++;
    EXPECT_EQ(n, 1201) << "alive for 1200 updates";
    task_kill_with_destroy(still);

    bench.show_room(std::string(64, '#').c_str(), {}, 0, 20);
    Task* under = bubble(300, 212);
    EXPECT_GT(updates_until_end(under, 200), 0);
    EXPECT_LT(under->y, 212.0f);

    water();
    bench.scroll_to(640, 0);
    const struct {
        const char* name;
        float x, y;
        bool lives;
    } cases[] = {
        {"inside", 960, 300, true},     {"above the top", 960, -6, false}, {"below the bottom", 960, 486, false},
        {"left of it", 634, 300, false}, {"right of it", 1286, 300, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bench.seed(1);  // phase 0: a wobble below a pixel
        Task* t = bubble(c.x, c.y);
        t->floats[1] = 0.0f;
        bench.step();
        EXPECT_EQ(bool(t->active), c.lives);
        if (t->active)
            task_kill(t);
    }
}

TEST_F(BubbleTest, AWallPushesItOut)
{
    water();
    bench.show_room(R"(
##########
##########
##########
)", {}, 0, 29);
    bench.seed(1);
    Task* t = bubble(101, 305);
    t->floats[1] = 0.0f;
    bench.step();
    EXPECT_GE(t->x - 3.0f + t->floats[7], 100.0f - 1e-4f) << "its box's left edge out of the wall";
}

TEST_F(BubbleTest, ItDrawsItsCellAddedAtItsScaleAndWobble)
{
    water();
    Task* t = bubble(300, 300);
    bench.step();
    ASSERT_EQ(bench.draws().size(), 1u);
    const BenchDraw& d = bench.draws()[0];
    const float s = t->floats[2] + t->floats[3];
    EXPECT_EQ(d.texture, "01effect.png");
    EXPECT_EQ(d.blend, 4);
    EXPECT_NEAR(d.quad(0)[1].x - d.quad(0)[0].x, 64.0f * s, 1e-4) << "the bench's cell is 64 texels wide";
    EXPECT_NEAR(d.quad(0)[0].x, float(int(t->x - 4.0f * s + t->floats[7] + 0.5f)), 1.0f);
    EXPECT_NEAR(d.quad(0)[0].u * 256.0f, 128.0f + 0.4f, 0.01f) << "cell 2 of set 222";
    EXPECT_NEAR(d.quad(0)[0].v * 256.0f, 512.0f + 0.4f, 0.01f);
}

TEST_F(BubbleTest, ThePlayersBubbleStartsAtItsMouthByItsOrientation)
{
    water();
    object_depth_base = 30;
    Task* p = bench.player(200, 300);
    p->layer = 3;
    for (uint16_t orient : {uint16_t(0), uint16_t(0x2000)}) {
        SCOPED_TRACE(orient);
        p->orient = orient;
        fx_spawn_player_bubble();
        Task* t = only(fx_bubble_create);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->x, orient ? 227.0f : 213.0f);
        EXPECT_EQ(t->y, 320.0f);
        EXPECT_EQ(t->depth, p->depth + 1);
        EXPECT_EQ(t->layer, 3);
        EXPECT_EQ(t->list, 10);
        EXPECT_NE(t->slot, nullptr);
        task_kill_with_destroy(t);
    }
    bench.player_forget();
    fx_spawn_player_bubble();
    EXPECT_TRUE(ObjectBench::made_by(fx_bubble_create).empty()) << "no player, no bubble";
}

}  // namespace
