// The defeat effect (by kind: where it sits, its size, its sound and whether it
// rolls the drop into which area; once, on its first update, also when made
// while play is held; 24 frames), and the guardians' defeat mark with its six
// converging sparks (the delays by draw, the far-side start, the arrivals that
// end the slow motion with the sixth, the cells, the rise, the end by the
// owner and the sparks ending with the mark).
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "app/game.h"
#include "core/maths.h"
#include "core/task.h"
#include "effects/fx.h"
#include "effects/sparks.h"
#include "effects_env.h"
#include "player/drops.h"

namespace {

struct DefeatTest : EffectsTest {
    // A beaten object at the depth.
    Task* beaten(int32_t depth)
    {
        Task* t = bench.create(16, [](Task*) {});
        t->depth = depth;
        return t;
    }
    // The draws of the last frame on the effect sheet at the blend preset.
    std::vector<const BenchDraw*> sheet_draws(int blend) const
    {
        std::vector<const BenchDraw*> out;
        for (const BenchDraw& d : bench.draws())
            if (d.texture == "01effect.png" && d.blend == blend)
                out.push_back(&d);
        return out;
    }
};

TEST_F(DefeatTest, EachKindSitsPlaysAndDropsAsItsRowSays)
{
    bench.own(8);  // drop kind 3 (ammunition of sub-weapon 8) then drops without a roll
    const struct {
        int kind;
        float dx, dy;  // the effect's top left from the centre
        float size;    // drawn
        int sound;
        bool drops;
        float area_x, area_y, area_w;  // from the centre
    } kinds[] = {
        {0, -30, -30, 59.6f, 8, true, -20, 0, 40},
        {1, -30, -30, 59.6f, 86, false, 0, 0, 0},
        {2, -15, -15, 30.0f, 84, true, -5, 15, 30},
        {3, -30, -30, 59.6f, 84, false, 0, 0, 0},
    };
    const float x = 300.0f, y = 200.0f;
    for (const auto& k : kinds) {
        SCOPED_TRACE(testing::Message() << "kind " << k.kind);
        bench.sounds.clear();
        fx_spawn_defeat_effect(k.kind, beaten(21), 3, 2, x, y, 0);
        Task* effect = only(fx_defeat_effect_create);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->list, FX_SPARK_LIST);
        EXPECT_EQ(effect->x, x + k.dx);
        EXPECT_EQ(effect->y, y + k.dy);
        EXPECT_EQ(effect->depth, 21);
        EXPECT_EQ(effect->z, 21.0f);

        // The first update by hand, to see the pickup where it is made (its own
        // update, later in the same pass, starts its rise).
        ASSERT_TRUE(fx_defeat_effect_update(effect));
        EXPECT_EQ(bench.sound_ids(), std::vector<int>{k.sound});
        ASSERT_EQ(bench.sounds.size(), 1u);
        EXPECT_EQ(bench.sounds[0].priority, 15);
        EXPECT_FLOAT_EQ(bench.sounds[0].volume, 100.0f / 127.0f);
        EXPECT_EQ(bench.sounds[0].pan, 0.5f);
        const std::vector<Task*> pickups = ObjectBench::made_by(drop_pickup_create);
        ASSERT_EQ(pickups.size(), k.drops ? 1u : 0u);
        if (k.drops) {
            // Dropped at the bottom middle of the area.
            const Task* p = pickups[0];
            EXPECT_EQ(p->x + float(p->work[DROP_WORK_WIDTH]) / 2.0f, x + k.area_x + k.area_w / 2.0f);
            EXPECT_EQ(p->y + float(p->work[DROP_WORK_HEIGHT]), y + k.area_y);
            EXPECT_EQ(p->list, FX_SPARK_LIST);
        }

        bench.step();
        EXPECT_EQ(bench.sounds.size(), 1u);
        EXPECT_EQ(ObjectBench::made_by(drop_pickup_create).size(), pickups.size());
        const std::vector<const BenchDraw*> drawn = sheet_draws(4);
        ASSERT_EQ(drawn.size(), 1u);
        const GpuVertex* q = drawn[0]->quad(0);
        EXPECT_EQ(q[0].x, x + k.dx);
        EXPECT_EQ(q[0].y, y + k.dy);
        EXPECT_NEAR(q[2].x - q[0].x, k.size, 1e-4);
        EXPECT_NEAR(q[2].y - q[0].y, k.size, 1e-4);
        // Frame 0 of the 60-texel row at the sheet's top.
        EXPECT_NEAR(q[0].u, 0.4f / 256.0f, 1e-6);
        EXPECT_NEAR(q[2].u, 59.6f / 256.0f, 1e-6);
        EXPECT_NEAR(q[2].v, 59.6f / 256.0f, 1e-6);

        for (Task* t : pickups)
            task_kill(t);
        task_kill(effect);
    }
}

TEST_F(DefeatTest, SoundAndDropComeOnceOnTheFirstUpdateAlsoWhenMadeWhilePlayIsHeld)
{
    bench.own(8);
    for (uint32_t pause : {uint32_t(TASK_PAUSE_TRANSITION), uint32_t(TASK_PAUSE_TIME_STOP)}) {
        SCOPED_TRACE(testing::Message() << "pause bits " << pause);
        bench.sounds.clear();
        task_pause_bits = pause;
        fx_spawn_defeat_effect(0, beaten(0), 3, 1, 300, 200, 0);
        Task* effect = only(fx_defeat_effect_create);
        ASSERT_NE(effect, nullptr);
        bench.step(5);
        EXPECT_TRUE(bench.sounds.empty());
        EXPECT_TRUE(ObjectBench::made_by(drop_pickup_create).empty());
        EXPECT_TRUE(sheet_draws(4).empty()) << "nothing shows before the first update";

        task_pause_bits = 0;
        for (int n = 1; n <= 23; n++) {
            bench.step();
            ASSERT_TRUE(effect->active) << "update " << n;
            EXPECT_EQ(effect->anim_seq, n / 4) << "update " << n;
        }
        bench.step();
        EXPECT_FALSE(effect->active) << "24 updates";
        EXPECT_EQ(bench.sound_ids(), std::vector<int>{FX_SE_DEFEAT_0});
        const std::vector<Task*> pickups = ObjectBench::made_by(drop_pickup_create);
        EXPECT_EQ(pickups.size(), 1u);
        for (Task* t : pickups)
            task_kill(t);
    }
}

// ---------------------------------------------------------------- the defeat mark

struct MarkTest : DefeatTest {
    Task* mark = nullptr;
    void SetUp() override
    {
        DefeatTest::SetUp();
        bench.scroll_to(640, 480);
        mark = fx_spawn_defeat_mark(320, 200, TEST_CREATURE_DEPTH);
        ASSERT_NE(mark, nullptr);
    }
};

TEST_F(MarkTest, TheMarkWaitsForSixSparksThenShowsRisesAndWaitsForItsOwner)
{
    EXPECT_EQ(mark->list, FX_DEFEAT_MARK_LIST);
    EXPECT_EQ(mark->anim_seq, 105);
    game_slow_motion_count = 3;
    const float points[6][2] = {{100, 100}, {540, 100}, {100, 380}, {540, 380}, {320, 60}, {320, 420}};
    for (const auto& p : points)
        fx_spawn_converging_spark(mark, p[0], p[1]);
    const std::vector<Task*> sparks = ObjectBench::made_by(fx_converging_spark_create);
    ASSERT_EQ(sparks.size(), 6u);
    for (Task* s : sparks) {
        EXPECT_EQ(s->depth, TEST_CREATURE_DEPTH);
        EXPECT_EQ(s->layer, 40);
    }

    struct Seen {
        int state, arrived, slow;
        uint16_t cell;
        size_t sounds;
        size_t mark_draws;
    };
    std::vector<Seen> frames;
    bool turned_left = false, turned_right = false;
    for (int n = 0; n < 600 && mark->state < 5; n++) {
        bench.step();
        frames.push_back({mark->state, mark->work[1], game_slow_motion_count, mark->anim_seq, bench.sounds.size(),
                          sheet_draws(2).size()});
        for (Task* s : sparks) {
            turned_left |= s->active && s->state > 0 && s->floats[0] < 0.0f;
            turned_right |= s->active && s->state > 0 && s->floats[0] > 0.0f;
        }
        EXPECT_EQ(mark->x, 320.0f + 640.0f);
        EXPECT_EQ(mark->y, mark->floats[2] + 480.0f);
    }
    ASSERT_EQ(mark->state, 5);
    EXPECT_TRUE(turned_left && turned_right) << "sparks circling both ways all arrive";

    // The sixth arrival (the sparks update after the mark) is seen in the next frame.
    size_t sixth = 0;
    while (sixth < frames.size() && frames[sixth].arrived < 6)
        sixth++;
    ASSERT_LT(sixth + 1, frames.size());
    for (size_t f = 0; f <= sixth; f++) {
        EXPECT_EQ(frames[f].slow, 3) << "frame " << f;
        EXPECT_EQ(frames[f].state, 1) << "frame " << f;
        EXPECT_EQ(frames[f].mark_draws, 0u) << "frame " << f;
    }
    const size_t shown = sixth + 1;
    EXPECT_EQ(frames[shown].state, 2);
    EXPECT_EQ(frames[shown].slow, 0);
    const std::vector<int> ids = bench.sound_ids();
    ASSERT_GE(ids.size(), 7u);
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + 6), std::vector<int>(6, FX_SE_SPARK_ARRIVES));
    EXPECT_EQ(ids[6], FX_SE_MARK_FULL);
    EXPECT_EQ(frames[shown].sounds, 7u) << "sound 111 in the frame the mark saw the sixth";
    EXPECT_FLOAT_EQ(bench.sounds[0].volume, 1.0f) << "an arriving spark plays at full volume";

    // Cells 105..109 five frames each, then 110 and the hold of 31 updates, then the rise.
    for (int c = 0; c < 5; c++)
        for (int i = 0; i < 5; i++)
            EXPECT_EQ(frames[shown + size_t(5 * c + i)].cell, 105 + c) << "cell " << 105 + c << ", frame " << i;
    const size_t held = shown + 25;
    EXPECT_EQ(frames[held].state, 3);
    EXPECT_EQ(frames[held].cell, 110);
    EXPECT_EQ(frames[held + 30].state, 3);
    EXPECT_EQ(frames[held + 31].state, 4);
    EXPECT_EQ(frames[held + 31].sounds, 8u);
    EXPECT_EQ(ids.at(7), FX_SE_MARK_RISE);
    for (size_t f = shown; f < frames.size(); f++)
        EXPECT_EQ(frames[f].mark_draws, frames[f].state >= 2 && frames[f].state <= 4 ? 1u : 0u) << "frame " << f;
    EXPECT_LT(mark->floats[2], -120.0f);

    // It waits for its owner, then ends, and the sparks with it.
    bench.step(10);
    EXPECT_TRUE(mark->active);
    mark->state = 6;
    bench.step();
    EXPECT_FALSE(mark->active);
    for (Task* s : sparks)
        EXPECT_FALSE(s->active);
}

TEST_F(MarkTest, ASparkWaitsItsDrawnDelayThenStartsOnTheParentsFarSide)
{
    const struct {
        int draw, delay;
    } cases[] = {{3, 0}, {1, 10}, {5, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "delay " << c.delay);
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, c.draw)));
        fx_spawn_converging_spark(mark, 120, 200);
        Task* spark = only(fx_converging_spark_create);
        ASSERT_NE(spark, nullptr);
        EXPECT_EQ(spark->work[3], c.delay);
        for (int n = 1; n <= c.delay; n++) {
            bench.step();
            EXPECT_EQ(spark->x, 120.0f) << "update " << n;
            EXPECT_EQ(spark->work[2], 0) << "unseen while waiting";
        }
        EXPECT_TRUE(sheet_draws(4).empty());
        bench.step();
        // 200 pixels left of the mark's point (320, 200): now 200 pixels to its right, turned by 6 degrees.
        EXPECT_EQ(spark->state, 1);
        const float dx = spark->x - 320.0f, dy = spark->y - 200.0f;
        EXPECT_NEAR(std::hypot(dx, dy), 200.0f, 1e-3);
        EXPECT_NEAR(std::fabs(std::atan2(dy, dx)) * 180.0f / 3.14159265f, 6.0f, 1e-3);
        EXPECT_EQ(spark->floats[3], 120.0f) << "the newest trail point is where it waited";
        task_kill(spark);
    }
}

TEST_F(MarkTest, SparksEndWithAMarkThatEndsBeforeTheyRise)
{
    for (int i = 0; i < 3; i++)
        fx_spawn_converging_spark(mark, 100.0f + 50.0f * i, 400);
    bench.step(20);
    const std::vector<Task*> sparks = ObjectBench::made_by(fx_converging_spark_create);
    ASSERT_EQ(sparks.size(), 3u);
    mark->state = 6;
    bench.step();
    EXPECT_FALSE(mark->active);
    EXPECT_TRUE(ObjectBench::made_by(fx_converging_spark_create).empty());
}

TEST_F(MarkTest, ASparkDrawsSixShrinkingFadingSquaresAlongItsTrail)
{
    bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, 3)));  // no delay
    fx_spawn_converging_spark(mark, 120, 200);
    Task* spark = only(fx_converging_spark_create);
    ASSERT_NE(spark, nullptr);
    bench.step(3);
    ASSERT_EQ(spark->work[2], 102);
    const std::vector<const BenchDraw*> drawn = sheet_draws(4);
    ASSERT_EQ(drawn.size(), 1u);
    ASSERT_EQ(drawn[0]->quad_count(), 6u);
    for (size_t i = 0; i < 6; i++) {
        SCOPED_TRACE(testing::Message() << "square " << i);
        const GpuVertex* q = drawn[0]->quad(i);
        const float size = 60.0f - 10.0f * float(i);
        EXPECT_EQ(q[1].x - q[0].x, size);
        EXPECT_EQ(q[0].colour >> 24, uint32_t(std::max(102 - 40 * int(i), 0)));
        const float cx = i == 0 ? spark->x : spark->floats[3 + 2 * (i - 1)];
        EXPECT_NEAR(q[0].x + size / 2.0f, cx, 0.51f);
        // Cell 104: texels (256, 96).
        EXPECT_NEAR(q[0].u, (256 + 0.4f) / 256.0f, 1e-5);
    }
}

}  // namespace
