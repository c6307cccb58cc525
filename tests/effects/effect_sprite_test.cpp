// The effect sprite (its fades, hold and growth state by state, the flag actions
// applied once at the end of the fade-out, the restart on its conditions, the
// spin, the depth of each class, the sprites that never finish, the end of one
// without a placement, fades of no frames from data, the draw centred in the full
// rectangle) and the rising sprite (speed by draw, rise and fade, the top edge,
// the variants, made outside the view).
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "effects/effect_sprite.h"
#include "effects/fx.h"
#include "effects_env.h"
#include "render/sprite.h"
#include "world/flags.h"
#include "render/view.h"

namespace {

constexpr int32_t TEST_DEPTH_BASE = 20;
constexpr uint16_t FLAG_DONE = 120;   // set by the sprite's action
constexpr uint16_t FLAG_QUIET = 121;  // its condition: holds while 0

struct EffectSpriteTest : EffectsTest {
    void SetUp() override
    {
        EffectsTest::SetUp();
        object_depth_base = TEST_DEPTH_BASE;
    }
    Task* placed_sprite(const std::vector<int32_t>& params)
    {
        return bench.place({.type = 34,
                            .params = params,
                            .conds = {{FLAG_QUIET, FLAG_OP_EQ, 0}},
                            .actions = {{FLAG_DONE, FLAG_OP_SET, 1}},
                            .x = 200,
                            .y = 100});
    }
    static uint8_t alpha(const Task* t) { return t->sprite.corner_colours[0][3]; }
};

TEST_F(EffectSpriteTest, FadesInHoldsFadesOutThenAppliesItsActionsOnce)
{
    // Kind 0 (cell size 80) to 160 x 80: full scales 2 and 1. 5 frames in and
    // out, alpha 0 -> 255 -> 0, held 3 frames.
    Task* t = placed_sprite({0, 0, 160, 80, 5, 5, 0, 255, 0, 3});
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->anim_seq, 34);
    EXPECT_EQ(t->layer, FX_EFFECT_SPRITE_LAYER);
    EXPECT_EQ(alpha(t), 0);
    EXPECT_FLOAT_EQ(t->floats[5], 1.5f);
    EXPECT_FLOAT_EQ(t->floats[6], 0.75f);
    const struct {
        int update;
        int state;
        int alpha;
        float scale_x;
    } rows[] = {
        {1, 0, 51, 1.6f},   {4, 0, 204, 1.9f},  {5, 0, 255, 2.0f},
        // Past the hold alpha on the 6th: clamped, holding.
        {6, 1, 255, 2.0f},  {9, 1, 255, 2.0f},  {10, 2, 255, 2.0f},
        // Shrinking from the same update on, fading from the next.
        {11, 2, 204, 1.9f}, {15, 2, 0, 1.5f},
        // The end alpha reached: done, actions applied, nothing more written.
        {16, 3, 0, 1.4f},   {30, 3, 0, 1.4f},
    };
    int n = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "update " << r.update);
        bench.step(r.update - n);
        n = r.update;
        ASSERT_TRUE(t->active);
        EXPECT_EQ(t->state, r.state);
        EXPECT_EQ(alpha(t), r.alpha);
        EXPECT_NEAR(t->floats[5], r.scale_x, 1e-5);
        EXPECT_NEAR(t->floats[6], r.scale_x / 2.0f, 1e-5);
        EXPECT_EQ(game_flags[FLAG_DONE], r.update >= 16 ? 1 : 0);
    }
    // Applied once: cleared again, it stays cleared while the sprite waits.
    game_flags[FLAG_DONE] = 0;
    bench.step(5);
    EXPECT_EQ(game_flags[FLAG_DONE], 0);
    EXPECT_TRUE(bench.draws().empty()) << "not drawn once done";
}

TEST_F(EffectSpriteTest, StartsAgainWhenItsConditionsFailAndHoldKeepingItsScales)
{
    Task* t = placed_sprite({2, 0, 80, 80, 2, 2, 40, 200, 10, 0, 1, 30});
    ASSERT_NE(t, nullptr);
    bench.step(8);
    ASSERT_EQ(t->state, FX_EFFECT_SPRITE_DONE);
    const float kept = t->floats[5];
    const int32_t turned = t->work[1];
    bench.step(3);
    EXPECT_EQ(t->work[1], turned) << "no spin once done";
    game_flags[FLAG_QUIET] = 1;
    bench.step();
    EXPECT_EQ(t->state, FX_EFFECT_SPRITE_WAITING);
    bench.step(4);
    EXPECT_EQ(t->state, FX_EFFECT_SPRITE_WAITING);
    EXPECT_EQ(t->work[1], turned) << "no spin while waiting";
    game_flags[FLAG_QUIET] = 0;
    bench.step();
    EXPECT_EQ(t->state, FX_EFFECT_SPRITE_FADE_IN);
    EXPECT_EQ(alpha(t), 40) << "back to the start alpha";
    EXPECT_EQ(t->work[0], 0);
    EXPECT_EQ(t->work[1], 0) << "the turn starts from 0 again";
    EXPECT_FLOAT_EQ(t->floats[5], kept) << "the scales go on from where they were";
    bench.step();
    EXPECT_EQ(t->state, FX_EFFECT_SPRITE_FADE_IN);
    EXPECT_EQ(alpha(t), 120);
    EXPECT_EQ(t->work[1], 30);
}

TEST_F(EffectSpriteTest, KindTwoSpinsByTheStepInTheDirectionGiven)
{
    const struct {
        int32_t direction, step;
        std::vector<int32_t> turns;
    } cases[] = {
        {1, 100, {100, 200, 300, 40, 140}},
        {0, 100, {260, 160, 60, 320, 220}},
        {5, 360, {360, 360, 360, 360, 360}},  // 360 is not above 360
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction << " step " << c.step);
        Task* t = bench.spawn(16, fx_effect_sprite_create,
                              {.ints = {7, 0, 80, 80, 50, 5, 0, 255, 0, 0, c.direction, c.step}, .x = 100, .y = 100});
        EXPECT_EQ(t->anim_seq, 98);
        std::vector<int32_t> seen;
        for (size_t i = 0; i < c.turns.size(); i++) {
            bench.step();
            seen.push_back(t->work[1]);
        }
        EXPECT_EQ(seen, c.turns);
        task_kill(t);
    }
}

TEST_F(EffectSpriteTest, TheDepthClassSetsTheDepthAndZ)
{
    const struct {
        int32_t cls;
        int32_t depth;
    } cases[] = {
        {0, TEST_DEPTH_BASE - 1},
        {-3, TEST_DEPTH_BASE - 7},
        {2, TEST_DEPTH_BASE + 13},
        {9999, TEST_DEPTH_BASE + 20007},
        {10000, TEST_CREATURE_DEPTH},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.cls);
        for (int32_t kind : {0, 1}) {
            Task* t = bench.spawn(16, fx_effect_sprite_create,
                                  {.ints = {kind, c.cls, 80, 80, 5, 5, 0, 255, 0, 0, 0, 0}, .x = 100, .y = 100});
            EXPECT_EQ(t->anim_seq, kind == 0 ? 34 : 35);
            EXPECT_EQ(t->depth, c.depth);
            EXPECT_EQ(t->z, float(int16_t(c.depth)));
            task_kill(t);
        }
    }
}

TEST_F(EffectSpriteTest, AnEqualStartAndHoldAlphaOrHoldAndEndAlphaNeverFinishes)
{
    // Start = hold: a step of 0 never leaves the fade-in. Hold = end: the
    // fade-out never ends, shrinks to the least scale and applies nothing.
    const struct {
        const char* name;
        std::vector<int32_t> params;
        int state;
        int alpha;
        float scale;
    } cases[] = {
        {"start equals hold", {0, 0, 80, 80, 5, 5, 120, 120, 0, 0}, FX_EFFECT_SPRITE_FADE_IN, 120, 1.0f},
        {"hold equals end", {0, 0, 80, 80, 5, 5, 0, 120, 120, 0}, FX_EFFECT_SPRITE_FADE_OUT, 120, 0.01f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        game_flags[FLAG_DONE] = 0;
        Task* t = placed_sprite(c.params);
        ASSERT_NE(t, nullptr);
        bench.step(60);
        ASSERT_TRUE(t->active);
        EXPECT_EQ(t->state, c.state);
        EXPECT_EQ(alpha(t), c.alpha);
        EXPECT_FLOAT_EQ(t->floats[5], c.scale);
        EXPECT_EQ(game_flags[FLAG_DONE], 0);
        task_kill(t);
    }
}

TEST_F(EffectSpriteTest, OneWithoutAPlacementGivesUpItsSlotAfterItsFadeOut)
{
    // Nothing could bring it back: it ends on the update after the fade-out
    // instead of holding a screen slot, unseen, until the room goes.
    Task* t = bench.spawn(16, fx_effect_sprite_create,
                          {.ints = {0, 0, 80, 80, 2, 2, 0, 255, 0, 0, 0, 0}, .x = 100, .y = 100});
    const int in_use = ObjectBench::screen_slots_in_use();
    // In over 3 updates, held 1, out over 3: done on the 7th update, ended on the 8th.
    EXPECT_EQ(updates_until_end(t), 8);
    bench.step();
    EXPECT_EQ(ObjectBench::screen_slots_in_use(), in_use - 1);
}

TEST_F(EffectSpriteTest, FadesOfNoFramesFromDataTakeOneFrame)
{
    // Fade lengths of 0 or below would divide by nothing or step the wrong way;
    // they run as fades of one frame.
    for (int32_t frames : {0, -4, 1}) {
        SCOPED_TRACE(testing::Message() << "fade frames " << frames);
        Task* t = bench.spawn(16, fx_effect_sprite_create,
                              {.ints = {0, 0, 160, 160, frames, frames, 30, 230, 10, 0, 0, 0}, .x = 100, .y = 100});
        std::vector<int> states, alphas;
        for (int n = 0; n < 5; n++) {
            bench.step();
            states.push_back(t->state);
            alphas.push_back(alpha(t));
            EXPECT_TRUE(std::isfinite(t->floats[5]));
        }
        EXPECT_EQ(states, (std::vector<int>{0, 1, 2, 2, 3}));
        EXPECT_EQ(alphas, (std::vector<int>{230, 230, 230, 10, 10}));
        EXPECT_FLOAT_EQ(t->floats[5], 1.0f) << "grown to 2 in one update, shrunk by 0.5 in each of two";
        task_kill(t);
    }
}

TEST_F(EffectSpriteTest, DrawsItsCellAdditivelyCentredInTheFullRectangle)
{
    bench.scroll_to(640, 0);
    // 160 x 80 of kind 0 at (700, 100): scales 1.5 x 0.75 before the first
    // update, 1.6 x 0.8 after it; the cell (32 texels here) times the scales,
    // moved by half the missing scale times the cell size of 80.
    Task* t = bench.spawn(16, fx_effect_sprite_create,
                          {.ints = {0, 0, 160, 80, 5, 5, 0, 255, 0, 0, 0, 0}, .x = 700, .y = 100});
    bench.step();
    ASSERT_EQ(bench.draws().size(), 1u);
    const BenchDraw& d = bench.draws()[0];
    EXPECT_EQ(d.texture, "01effect.png");
    EXPECT_EQ(d.blend, 4);
    ASSERT_EQ(d.quad_count(), 1u);
    const GpuVertex* q = d.quad(0);
    const float left = 700.0f - 640.0f + (2.0f - 1.6f) * 0.5f * 80.0f;
    const float top = 100.0f + (1.0f - 0.8f) * 0.5f * 80.0f;
    EXPECT_NEAR(q[0].x, std::floor(left), 1.0f);
    EXPECT_NEAR(q[0].y, std::floor(top), 1.0f);
    EXPECT_NEAR(q[2].x - q[0].x, 32.0f * 1.6f, 1.0f);
    EXPECT_NEAR(q[2].y - q[0].y, 32.0f * 0.8f, 1.0f);
    EXPECT_EQ(q[0].colour >> 24, 51u) << "the sprite's alpha";
    task_kill(t);
}

using RisingSpriteTest = EffectsTest;

TEST_F(RisingSpriteTest, RisesAtItsDrawnSpeedFor21UpdatesThenFadesIn25)
{
    for (int draw = 0; draw < 4; draw++) {
        SCOPED_TRACE(testing::Message() << "draw " << draw);
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(4, draw)));
        Task* t = fx_spawn_rising_sprite(0, 16, 300, 400);
        ASSERT_NE(t, nullptr);
        const float speed = 0.56f + 0.22f * float(draw);
        EXPECT_FLOAT_EQ(t->floats[0], speed);
        EXPECT_EQ(t->depth, TEST_CREATURE_DEPTH);
        EXPECT_EQ(t->layer, FX_RISING_LAYER);
        float y = 400.0f;
        for (int n = 1; n <= 46; n++) {
            bench.step();
            y -= speed;
            ASSERT_TRUE(t->active) << "update " << n;
            EXPECT_EQ(t->y, y);
            EXPECT_EQ(t->sprite.corner_colours[0][3], n <= 21 ? 255 : 255 - 10 * (n - 21)) << "update " << n;
        }
        bench.step();
        EXPECT_FALSE(t->active) << "ends on the 47th update, its alpha below 11";
    }
}

TEST_F(RisingSpriteTest, EndsAtTheTopOfTheViewOrAtOnceWhenMadeBesideIt)
{
    bench.scroll_to(640, 480);
    const struct {
        const char* name;
        float x, y;
        int lives;
    } cases[] = {
        {"just under the top", 700, 480.9f, 2},
        {"left of the view", 639, 700, 1},
        {"right of the view", 1281, 700, 1},
        {"on the right edge", 1280, 700, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(4, 0)));  // 0.56 a frame
        Task* t = fx_spawn_rising_sprite(1, 16, c.x, c.y);
        EXPECT_EQ(updates_until_end(t, 10), c.lives);
        if (t->active)
            task_kill(t);
    }
}

TEST_F(RisingSpriteTest, EachVariantTurnsOrMirrorsItsCellAndOthersAreVariantZero)
{
    const struct {
        uint8_t variant;
        int32_t rotation;
        uint16_t orient;
    } cases[] = {
        {0, 0, 0}, {1, 0, SPRITE_MIRROR}, {2, 180, 0}, {3, 180, SPRITE_MIRROR}, {4, 0, 0}, {7, 0, 0}, {255, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "variant " << int(c.variant));
        Task* t = fx_spawn_rising_sprite(c.variant, 16, 300, 300);
        EXPECT_EQ(t->ints[0], c.variant > 3 ? 0 : c.variant);
        EXPECT_EQ(t->work[1], c.rotation);
        EXPECT_EQ(t->orient, c.orient);
        bench.step();
        ASSERT_EQ(bench.draws().size(), 1u);
        const GpuVertex* q = bench.draws()[0].quad(0);
        // Cell 71 about its centre at the offset (-20, -24) plus half the cell.
        EXPECT_NEAR((q[0].x + q[2].x) / 2.0f, 300.0f - 20.0f + 16.0f, 1.0f);
        EXPECT_NEAR((q[0].y + q[2].y) / 2.0f, t->y - 24.0f + 16.0f, 1.0f);
        EXPECT_EQ(bench.draws()[0].blend, 4);
        task_kill(t);
    }
}

}  // namespace
