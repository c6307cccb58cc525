// The flying glow (its heading by target, its fade-in and acceleration, its spin,
// its end off the screen, its sound and turned quad) and the aura (its sounds,
// the rings fading in one after the other, the fade-out when its parent ends or
// is replaced, from wherever the alphas stand, and its two turned rings).
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "core/task_ref.h"
#include "effects/fx.h"
#include "effects/glow.h"
#include "effects_env.h"

namespace {

// Spawns the glow with the bench's stock effect sheets; ints[0] carries the target choice, and x
// and y are the room position it starts from.
struct FlyingGlowTest : EffectsTest {
    Task* glow(int32_t target, float x, float y)
    {
        return bench.spawn(14, fx_flying_glow_create, {.ints = {target}, .x = x, .y = y});
    }
};

// The distance after k frames is the sum of speeds 0.25, 0.5, 0.75 and so on, which is 0.125 k (k
// + 1): 0.25 pixels after one frame, 5.25 after six. The heading is read back from floats[0] and
// floats[1], so a wrong angle and a wrong acceleration fail in different checks.
TEST_F(FlyingGlowTest, ItAimsAtOneOfTwoPointsAboveAndCoversAnEighthOfKTimesKPlusOneInKFrames)
{
    const struct {
        int32_t target;
        float tx;
    } cases[] = {{0, 2160}, {1, 2160}, {2, 880}, {-1, 880}};  // -1 is above 1 unsigned
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "target choice " << c.target);
        Task* t = glow(c.target, 300, 400);
        // The target lies above the start, so atan2 gives a negative angle and a full turn brings
        // it above 0. Cosine and sine stay the same but for rounding, which the tolerance takes
        // up.
        const float heading = std::atan2(60.0f - 400.0f, c.tx - 300.0f) + 2.0f * 3.14159265f;
        EXPECT_NEAR(t->floats[0], std::cos(heading), 1e-6);
        EXPECT_NEAR(t->floats[1], std::sin(heading), 1e-6);
        for (int k = 1; k <= 6; k++) {
            bench.step();
            const float d = 0.125f * float(k * (k + 1));
            EXPECT_NEAR(t->x, 300.0f + d * t->floats[0], 1e-3) << "after " << k;
            EXPECT_NEAR(t->y, 400.0f + d * t->floats[1], 1e-3) << "after " << k;
        }
        task_kill_with_destroy(t);
    }
}

TEST_F(FlyingGlowTest, ItFadesInOverSeventeenUpdatesSpinsAndEndsOffTheScreen)
{
    Task* t = glow(2, 320, 470);
    ASSERT_EQ(bench.sounds.size(), 1u);
    EXPECT_EQ(bench.sounds[0].id, 98);
    EXPECT_EQ(bench.sounds[0].pitch, -200.0f);
    EXPECT_FLOAT_EQ(bench.sounds[0].volume, 1.0f);
    EXPECT_EQ(t->sprite.corner_colours[0][3], 0);
    const int end = updates_until_end(t, 100, [&](int update) {
        SCOPED_TRACE(testing::Message() << "update " << update);
        // Alpha gains 15 per update: 240 after 16, and 17 x 15 = 255 exactly, so the last step
        // needs no cut.
        EXPECT_EQ(t->sprite.corner_colours[2][3], update < 17 ? 15 * update : 255);
        // The spin is 12 degrees per update and wraps to 0 at update 30, well within the glow's
        // life.
        EXPECT_EQ(t->floats[3], float(12 * update % 360));
    });
    // Up and right from (320, 470) toward (880, 60): it leaves over the right edge
    // once 0.125 k (k + 1) cos passes 320.
    const float a = std::atan2(60.0f - 470.0f, 880.0f - 320.0f);
    // The loop replays the path to find the first k outside the view. The cosine is about 0.807,
    // so x passes 640 at k = 56 (56 x 57 / 8 = 399 pixels along the heading), while y would stay
    // on the screen until k = 80. That is below the limit of 100 given above.
    int k = 1;
    while (320.0f + 0.125f * float(k * (k + 1)) * std::cos(a) <= 640.0f &&
           470.0f + 0.125f * float(k * (k + 1)) * std::sin(a) >= 0.0f)
        k++;
    EXPECT_EQ(end, k);
}

TEST_F(FlyingGlowTest, ItDrawsTheItemSheetsGlowTurnedAboutItsPosition)
{
    // With no scroll, room and screen positions agree, so the corners can be measured against t->x
    // and t->y directly.
    bench.scroll_to(0, 0);
    Task* t = glow(2, 320, 240);
    bench.step(3);
    ASSERT_EQ(bench.draws().size(), 1u);
    const BenchDraw& d = bench.draws()[0];
    EXPECT_EQ(d.texture, "00item.png");
    EXPECT_EQ(d.blend, 4);
    // Turned by 36 degrees about the position: the corners stay 19.8 * sqrt(2) away.
    const float cx = t->x, cy = t->y;
    for (int i = 0; i < 4; i++)
        EXPECT_NEAR(std::hypot(d.quad(0)[i].x - cx, d.quad(0)[i].y - cy), std::hypot(20.0f, 20.0f) - 0.2f * 1.41421f,
                    0.3f);
    // Texture coordinates count in units of 256 texels, so they may pass 1. The edges are inset by
    // 0.4 texel: 740 + 0.4 on the left and 200 - 0.4 at the bottom.
    EXPECT_NEAR(d.quad(0)[0].u * 256.0f, 740.4f, 0.01f);
    EXPECT_NEAR(d.quad(0)[2].v * 256.0f, 199.6f, 0.01f);
    // Three updates of 15.
    EXPECT_EQ(d.quad(0)[0].colour >> 24, 45u);
}

// The aura follows the life of the task in ptrs[0], so the fixture keeps an idle parent that a
// test can end or replace. The ring alphas are read from work[0] (large) and work[1] (small).
struct AuraTest : EffectsTest {
    Task* parent = nullptr;
    void SetUp() override
    {
        EffectsTest::SetUp();
        parent = bench.create(17, [](Task*) {});
    }
    Task* aura()
    {
        return bench.spawn(14, fx_parent_aura_create, {.ptrs = {parent}, .x = 320, .y = 240});
    }
    static int large(const Task* t) { return t->work[0]; }
    static int small(const Task* t) { return t->work[1]; }
};

TEST_F(AuraTest, TheSmallRingFadesInThenTheLargeAndBothTurn)
{
    Task* t = aura();
    EXPECT_EQ(bench.sound_ids(), (std::vector<int>{111, 8}));
    EXPECT_EQ(bench.sounds[0].pitch, 250.0f);
    EXPECT_EQ(bench.sounds[1].pitch, -200.0f);
    for (int update = 1; update <= 40; update++) {
        bench.step();
        SCOPED_TRACE(testing::Message() << "update " << update);
        EXPECT_EQ(small(t), update <= 17 ? 15 * update : 255);
        // The large ring waits until the small one is full at update 17, then takes its own 17
        // updates: 15 at update 18, 255 at update 34.
        EXPECT_EQ(large(t), update <= 17 ? 0 : update <= 34 ? 15 * (update - 17) : 255);
    }
    // 40 turns of 6: 240 each way.
    EXPECT_EQ(t->floats[0], 240.0f);
    // The other ring turns backwards, and -240 is kept as 360 - 240 = 120.
    EXPECT_EQ(t->floats[1], 120.0f);
    EXPECT_EQ(t->x, 320.0f) << "it stays where it was made";
}

TEST_F(AuraTest, WhenItsParentEndsItFadesOutByFiveFromWhereItStands)
{
    const struct {
        const char* name;
        int before;  // updates before the parent goes
        bool replaced;
    } cases[] = {{"while fading in", 20, false}, {"after fading in", 40, false}, {"replaced", 40, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before ended the parent, and an aura made with an ended one would not go
        // through its fade-in.
        if (!parent->active)
            parent = bench.create(17, [](Task*) {});
        Task* t = aura();
        bench.step(c.before);
        task_kill(parent);
        // The new task must land in the same record, so the aura's pointer again leads to an
        // active task. Looking at the active flag alone would miss that the parent has changed.
        if (c.replaced)
            ASSERT_EQ(bench.create(17, [](Task*) {}), parent);
        bench.step();
        EXPECT_EQ(t->state, 1);
        EXPECT_EQ(t->ptrs[0], nullptr) << "let go";
        // Read after the update that lets the parent go, since the fade is counted from these
        // values. In the first case the large ring is only partly faded in.
        const int l = large(t), s = small(t);
        EXPECT_EQ(s, 255);
        bench.step();
        EXPECT_EQ(large(t), std::max(l - 5, 0));
        EXPECT_EQ(small(t), 250);
        // The division rounds up: from 255 the fade takes (255 + 4) / 5 = 51 updates, and the
        // leading 1 is the fading update already stepped above.
        EXPECT_EQ(1 + updates_until_end(t, 100), (std::max(l, s) + 4) / 5)
            << "ends in the update that brings both to 0";
        if (c.replaced)
            task_kill(parent);
    }
}

TEST_F(AuraTest, ItDrawsTheSmallRingThenTheLargeTurnedTheirOwnWays)
{
    aura();
    // Twenty updates leave the small ring full and the large one at 3 x 15 = 45, so the alphas
    // tell the two quads apart.
    bench.step(20);
    ASSERT_EQ(bench.draws().size(), 1u);
    const BenchDraw& d = bench.draws()[0];
    EXPECT_EQ(d.texture, "01effect.png");
    EXPECT_EQ(d.blend, 4);
    ASSERT_EQ(d.quad_count(), 2u);
    EXPECT_NEAR(d.quad(0)[0].u * 256.0f, 280.4f, 0.01f);
    EXPECT_NEAR(d.quad(1)[2].u * 256.0f, 479.6f, 0.01f);
    EXPECT_EQ(d.quad(0)[0].colour >> 24, 255u);
    EXPECT_EQ(d.quad(1)[0].colour >> 24, 45u);
    for (size_t q = 0; q < 2; q++) {
        // Half the ring's width less 0.2 pixel, for rings 80 and 120 pixels wide. A corner lies
        // sqrt(2) times that from the centre however far the ring has turned.
        const float half = q == 0 ? 39.8f : 59.8f;
        for (int i = 0; i < 4; i++)
            EXPECT_NEAR(std::hypot(d.quad(q)[i].x - 320.0f, d.quad(q)[i].y - 240.0f), half * 1.41421f, 0.5f);
    }
}

}  // namespace
