// The dust cloud (its puffs as drawn at random, their lifetimes and sinking, the
// restart of mode 1 on its conditions, no puffs, too many puffs, the layer by
// mode, one batch of the squares alive) and the dust burst (particles by kind,
// how many it releases each frame and for how long, following its parent, the
// launch of each kind, a particle's fade, the end with its pool given back, the
// clouds at wall edges and the wide cloud, its one batch per frame).
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/heap.h"
#include "core/maths.h"
#include "core/subslot.h"
#include "core/task.h"
#include "effects/dust.h"
#include "effects/fx.h"
#include "effects_env.h"
#include "world/flags.h"
#include "render/view.h"

namespace {

// Makes expected depths easy to work out by hand: a cloud whose second value is 0 comes out at 20
// - 1 = 19.
constexpr int32_t TEST_DEPTH_BASE = 20;
// Turns the tables' angles in degrees into the radians that cos and sin take.
constexpr float DEG = 3.14159265358979f / 180.0f;

struct DustTest : EffectsTest {
    // The depth base is set after the shared set-up, so this value is the one in force when a test
    // makes its tasks.
    void SetUp() override
    {
        EffectsTest::SetUp();
        object_depth_base = TEST_DEPTH_BASE;
    }
    // The values are, in order, the mode, a value that is 0 throughout these tests, the width and
    // height of the spread, the number of puffs, then red, green and blue. Mode 2 reads its layer
    // from a ninth.
    Task* cloud(const std::vector<int32_t>& ints, float x = 100, float y = 100)
    {
        return bench.spawn(16, fx_dust_cloud_create, {.ints = ints, .x = x, .y = y});
    }
    // A parent of the depth at the point, doing nothing by itself.
    Task* parent(float x, float y, int32_t depth = 30)
    {
        Task* t = bench.spawn(16, [](Task*) {}, {.x = x, .y = y});
        // Set by hand because a burst takes its depth from its parent: 41 here gives a burst at
        // 42.
        t->depth = depth;
        return t;
    }
    // Only for a burst that is still active: the cast is unchecked, and the pool goes back to the
    // heap when the burst ends.
    static SubSlotPool* pool(const Task* burst) { return static_cast<SubSlotPool*>(burst->ptrs[1]); }
    // Counts the active slots in one state. A particle is in state 0 while it waits to be released
    // and again once it has faded, and in state 2 while it flies.
    static int in_state(const Task* burst, int state)
    {
        int n = 0;
        for (int32_t i = 0; i < pool(burst)->count; i++)
            n += pool(burst)->slots[i].active && pool(burst)->slots[i].t.i == state;
        return n;
    }
};

// ---------------------------------------------------------------- dust cloud

TEST_F(DustTest, EachPuffDrawsItsSizeThenItsOffsetsInOrder)
{
    // The same seed is used twice: first to draw the expected puffs here, then to let the cloud
    // draw its own. The two agree only if the cloud makes the same draws in the same order.
    bench.seed(777);
    struct Puff {
        int size;
        float x, y;
    };
    std::vector<Puff> expected;
    for (int i = 0; i < 5; i++) {
        const int r = rng_below(10);
        // Five of the ten values give size 2, so large and small puffs are equally likely.
        const int size = r == 1 || r == 3 || r == 6 || r == 7 || r == 8 ? 2 : 1;
        // Whole-number division drops the fraction: a draw of 99 over a height of 30 gives 2970 /
        // 100 = 29. The full width or height is reached only by a draw of 100.
        const int ox = rng_below(101) * 90 / 100;
        const int oy = rng_below(101) * 30 / 100;
        expected.push_back({size, float(ox), float(oy)});
    }
    // Comparing the generator's state as well as the puffs shows that the cloud made exactly 15
    // draws, three for each of its five puffs, and none besides.
    const uint32_t after = rng_state;
    bench.seed(777);
    Task* t = cloud({0, 0, 90, 30, 5, 10, 20, 30});
    EXPECT_EQ(rng_state, after);
    for (int i = 0; i < 5; i++) {
        SCOPED_TRACE(testing::Message() << "puff " << i);
        // Puff i keeps its size and alpha in work from index 2 + 2i, and its x and y offsets in
        // floats at the same two indices.
        EXPECT_EQ(t->work[2 + 2 * i], expected[size_t(i)].size);
        EXPECT_EQ(t->work[3 + 2 * i], 255);
        EXPECT_EQ(t->floats[2 + 2 * i], expected[size_t(i)].x);
        EXPECT_EQ(t->floats[3 + 2 * i], expected[size_t(i)].y);
    }
    EXPECT_EQ(t->depth, TEST_DEPTH_BASE - 1);
}

TEST_F(DustTest, SmallPuffsLast51UpdatesAndLargeOnes85SinkingAsTheyFade)
{
    Task* t = cloud({0, 0, 100, 100, 15, 200, 200, 200});
    int small = 0;
    for (int i = 0; i < 15; i++)
        small += t->work[2 + 2 * i] == 1;
    // Both sizes are needed. With no small puff the count would not drop at update 51, and with
    // small ones only the cloud would already have ended there, failing the rows that expect it
    // active.
    ASSERT_GT(small, 0);
    ASSERT_LT(small, 15) << "the seed gives both sizes";
    // Read before the first update, since the offset itself changes as the puff sinks.
    const float start_y = t->floats[3];
    const int first_size = t->work[2];
    const struct {
        int update;
        int alive;
    } rows[] = {{1, 15}, {50, 15}, {51, 15 - small}, {84, 15 - small}};
    int n = 0;
    for (const auto& r : rows) {
        // The rows hold update numbers counted from the start, so only the difference is stepped:
        // 1, 49, 1 and 33 updates.
        bench.step(r.update - n);
        n = r.update;
        ASSERT_TRUE(t->active) << "update " << r.update;
        EXPECT_EQ(t->work[FX_DUST_CLOUD_WORK_ALIVE], r.alive) << "update " << r.update;
    }
    // Puff 0 sank 0.6 or 0.8 a frame for as long as it showed.
    const int shown = first_size == 1 ? 51 : 84;
    // A small puff sinks 51 x 0.6 = 30.6 and a large one 84 x 0.8 = 67.2 by this point. The
    // tolerance takes up the rounding of that many float additions.
    EXPECT_NEAR(t->floats[3], start_y + (first_size == 1 ? 0.6f : 0.8f) * float(shown), 1e-3);
    bench.step();
    EXPECT_FALSE(t->active) << "ends on the 85th update with its last puff";
}

TEST_F(DustTest, ModeOneFadesThenWaitsForItsConditionsToFailAndHoldAgain)
{
    constexpr uint16_t FLAG = 130;
    // Placed, not spawned, because the restart depends on the placement's condition, which holds
    // while the flag is 0.
    Task* t = bench.place({.type = 37, .params = {1, 0, 40, 10, 3, 255, 255, 255},
                           .conds = {{FLAG, FLAG_OP_EQ, 0}}, .x = 100, .y = 100});
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->layer, 0);
    // State 0 after 84 updates needs at least one large puff among the three, as small ones alone
    // would be gone after 51.
    bench.step(84);
    EXPECT_EQ(t->state, 0);
    bench.step();
    EXPECT_EQ(t->state, 1) << "no puff left";
    // The condition has held all along, yet nothing restarts: it must first be seen to fail, which
    // moves the cloud from state 1 to state 2.
    bench.step(10);
    EXPECT_EQ(t->state, 1);
    game_flags[FLAG] = 1;
    bench.step();
    EXPECT_EQ(t->state, 2);
    // Taken after the failing update and just before the restart, so the count covers the restart
    // alone: 3 puffs x 3 draws = 9.
    const uint32_t before = rng_state;
    game_flags[FLAG] = 0;
    bench.step();
    EXPECT_EQ(t->state, 0);
    EXPECT_EQ(ObjectBench::rng_draws_between(before, rng_state), 9) << "three new puffs drawn";
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(t->work[3 + 2 * i], 255);
    bench.step();
    EXPECT_EQ(t->work[FX_DUST_CLOUD_WORK_ALIVE], 3);
    // Longer than the 85 updates of a large puff, so whatever sizes were drawn the second cloud
    // has faded too and waits in state 1 again.
    bench.step(100);
    EXPECT_TRUE(t->active) << "it never ends by itself";
    EXPECT_EQ(t->state, 1);
}

TEST_F(DustTest, NoPuffsEndsAtOnceOrWaitsAndTooManyAreCutToFifteen)
{
    const struct {
        const char* name;
        int32_t mode, puffs;
        int kept;            // puffs it keeps
        bool lives;          // after its first update
    } cases[] = {
        {"none, once", 0, 0, 0, false},
        {"none, layered", 2, 0, 0, false},
        {"none, again", 1, 0, 0, true},
        {"negative", 0, -3, 0, false},
        {"sixteen", 0, 16, 15, true},
        {"many", 2, 1000, 15, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = cloud({c.mode, 0, 100, 100, c.puffs, 1, 2, 3, 0});
        // Checked before any update: the count is brought into 0 to 15 when the cloud is made, so
        // -3 becomes 0 and 1000 becomes 15. Each puff takes two entries of work and two of floats,
        // so the limit also bounds the indices used.
        EXPECT_EQ(t->ints[4], c.kept);
        bench.step();
        EXPECT_EQ(bool(t->active), c.lives);
        if (!t->active)
            continue;
        EXPECT_EQ(t->work[FX_DUST_CLOUD_WORK_ALIVE], c.kept);
        if (c.mode == 1)
            EXPECT_EQ(t->state, 1);
        // A cloud waiting with no puffs adds no batch at all, not an empty one.
        EXPECT_EQ(bench.draws().size(), c.kept ? 1u : 0u);
        // Ended here so that its batch is not counted among the draws of the next case.
        task_kill(t);
    }
}

TEST_F(DustTest, TheCloudDrawsOneBatchOfItsLiveSquaresOnItsLayer)
{
    bench.scroll_to(0, 480);
    // Mode 2 draws on the low 16 bits of its layer.
    Task* t = cloud({2, 0, 60, 20, 6, 10, 20, 30, 65536 + 7}, 100, 600);
    // 65536 + 7 keeps only its low 16 bits, which leaves 7.
    EXPECT_EQ(t->layer, 7);
    bench.step();
    ASSERT_EQ(bench.draws().size(), 1u);
    const BenchDraw& d = bench.draws()[0];
    EXPECT_EQ(d.stage, 3) << "plain colour";
    EXPECT_EQ(d.blend, 2);
    ASSERT_EQ(d.quad_count(), 6u);
    for (int i = 0; i < 6; i++) {
        SCOPED_TRACE(testing::Message() << "puff " << i);
        const GpuVertex* q = d.quad(size_t(i));
        const float size = float(t->work[2 + 2 * i]);
        // Corner 0 is the puff's top left and corner 2 the one opposite. The scroll of 480 comes
        // off the y, so a cloud at 600 is drawn from 120 down.
        EXPECT_NEAR(q[0].x, 100.0f + t->floats[2 + 2 * i], 1e-4);
        EXPECT_NEAR(q[0].y, 600.0f - 480.0f + t->floats[3 + 2 * i], 1e-4);
        EXPECT_NEAR(q[2].x - q[0].x, size, 1e-4);
        EXPECT_NEAR(q[2].y - q[0].y, size, 1e-4);
        // Read after the update, so the colour must carry the alpha as already faded in that
        // update, in its top byte above red, green and blue.
        const uint32_t alpha = uint32_t(t->work[3 + 2 * i]);
        EXPECT_EQ(q[0].colour, alpha << 24 | 10u << 16 | 20u << 8 | 30u);
    }
    // Once the small puffs are gone, the batch holds the large ones only.
    bench.step(51);
    int large = 0;
    for (int i = 0; i < 6; i++)
        large += t->work[2 + 2 * i] == 2;
    // If all six puffs were small the cloud has ended by now, and the right number of batches is
    // none.
    ASSERT_EQ(bench.draws().size(), large ? 1u : 0u);
    if (large)
        EXPECT_EQ(bench.draws()[0].quad_count(), size_t(large));
}

// ---------------------------------------------------------------- dust burst

TEST_F(DustTest, AKindGivesItsParticleCountAndTheBurstSitsAtTheFeet)
{
    // Cells are 10 pixels wide and high and the last two arguments are the column and row of the
    // first one, so this single row is a floor from x 0 to 640 with its top at y 300.
    bench.show_room(R"(
################################################################
)", {}, 0, 30);
    Task* p = parent(200, 252, 41);
    const struct {
        uint8_t kind;
        int particles;
        int length;  // frames of emission
    } kinds[] = {{0, 6, 6}, {1, 16, 16}, {2, 20, 13}, {3, 8, 6}, {4, 8, 6}, {9, 8, 6}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(testing::Message() << "kind " << int(k.kind));
        Task* b = fx_spawn_dust_burst(p, k.kind, 220, 300, 40);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->list, FX_DUST_BURST_LIST);
        EXPECT_EQ(b->x, 220.0f);
        // The burst sits 3 above the y it is given: 300 - 3 = 297.
        EXPECT_EQ(b->y, 297.0f);
        EXPECT_EQ(b->depth, 42);
        EXPECT_EQ(b->layer, FX_DUST_BURST_LAYER);
        EXPECT_EQ(b->anim_seq, FX_DUST_CELL);
        ASSERT_NE(pool(b), nullptr);
        EXPECT_EQ(pool(b)->count, k.particles);
        EXPECT_EQ(in_state(b, 0), k.particles);
        EXPECT_EQ(b->work[2], k.length);
        EXPECT_EQ(b->ints[4], 255);
        task_kill_with_destroy(b);
    }
}

// The number released each frame is count / length, rounded down, plus 2. Kind 2 with 20 particles
// over 13 frames gives 1 + 2 = 3, so six frames release 18 and the seventh the last 2. Emission
// still runs its length plus one frames after the particles run out.
TEST_F(DustTest, ItReleasesCountOverLengthPlusTwoEachFrameForLengthPlusOneFrames)
{
    bench.show_room(R"(
################################################################
)", {}, 0, 30);
    const struct {
        uint8_t kind;
        // Given apart from the kind, which then sets only the length: 60 particles of kind 4 over
        // 6 frames give 10 + 2 = 12 a frame.
        int16_t count;
        std::vector<int> released;  // by update
        int emitting;               // updates before it finishes
    } cases[] = {
        {0, 6, {3, 3, 0}, 7},
        {2, 20, {3, 3, 3, 3, 3, 3, 2}, 14},
        {1, 16, {3, 3, 3, 3, 3, 1}, 17},
        {4, 60, {12, 12, 12, 12, 12, 0}, 7},
        {0, 0, {0}, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << ", " << c.count << " particles");
        Task* p = parent(200, 252);
        Task* b = fx_spawn_dust_burst_n(p, c.count, c.kind, 220, 300, 40);
        int waiting = c.count, update = 0;
        for (int r : c.released) {
            bench.step();
            update++;
            // The drop in waiting particles equals the number released only because none can fade
            // and return to waiting this early: that takes 37 frames, and at most 7 are checked
            // here.
            EXPECT_EQ(waiting - in_state(b, 0), r) << "update " << update;
            waiting = in_state(b, 0);
        }
        // State 0 is the emitting state. The limit of 40 makes a burst that never leaves it fail
        // the check below instead of looping for ever.
        for (; b->state == 0 && update < 40; update++)
            bench.step();
        EXPECT_EQ(update, c.emitting);
        task_kill_with_destroy(b);
        task_kill(p);
    }
}

TEST_F(DustTest, ItFollowsItsParentWhileEmittingAndStopsWhenTheParentEnds)
{
    bench.show_room(R"(
################################################################
)", {}, 0, 30);
    Task* p = parent(200, 252);
    Task* b = fx_spawn_dust_burst(p, 0, 220, 300, 40);
    for (int n = 1; n <= 8; n++) {
        // The parent moves before the update, so the burst is expected to catch up within that
        // same update, keeping its offset from the parent.
        p->x += 10.0f;
        p->y -= 1.0f;
        bench.step();
        // Moved with the parent for the 7 frames of emission, then left behind.
        const int moved = n <= 7 ? n : 7;
        EXPECT_EQ(b->x, 220.0f + 10.0f * float(moved)) << "update " << n;
        EXPECT_EQ(b->y, 297.0f - float(moved)) << "update " << n;
    }

    // A parent gone before the first update: only that frame's particles.
    Task* q = parent(200, 252);
    Task* c = fx_spawn_dust_burst(q, 2, 220, 300, 40);
    task_kill(q);
    bench.step();
    EXPECT_EQ(c->state, 1);
    EXPECT_EQ(in_state(c, 2), 3);
    bench.step(3);
    // Of kind 2's 20 particles 3 went out on the first update, so 17 stay waiting for good.
    EXPECT_EQ(in_state(c, 0), 17) << "no more released";
}

TEST_F(DustTest, EachKindLaunchesItsParticlesByItsRow)
{
    // A floor 3 pixels under the burst: placed particles land on it.
    bench.show_room(R"(
################################################################
)", {}, 0, 30);
    const struct {
        uint8_t kind;
        // The angle is base + step x a draw from 0 to 32. Kind 0 covers 180 to 360 degrees, kind 3
        // 180 to 265 and kind 4 275 to 360. The sine is never above 0 there, so particles set off
        // upwards or level.
        float base, step;    // angle
        float vx, vy;        // times cos, sin
        // The factor is size + grow x a draw from 0 to 100, so kind 0 ranges from 0.25 to 0.37.
        float size, grow;    // size factor
        int side;            // offset: 0 hw cos a, 1 -hw - hw cos a, 2 hw - hw cos a
    } rows[] = {
        {0, 180.0f, 5.625f, 0.3f, 0.5f, 0.25f, 0.12f * 0.01f, 0},
        {1, 190.0f, 5.0f, 0.2f, 0.5f, 0.17f, 0.08f * 0.01f, 0},
        {2, 180.0f, 5.625f, 0.6f, 1.0f, 0.35f, 0.15f * 0.01f, 0},
        {3, 180.0f, 2.65625f, 0.5f, 0.8f, 0.17f, 0.08f * 0.01f, 1},
        {4, 275.0f, 2.65625f, 0.5f, 0.8f, 0.17f, 0.08f * 0.01f, 2},
        {7, 275.0f, 2.65625f, 0.5f, 0.8f, 0.17f, 0.08f * 0.01f, 2},
    };
    for (const auto& r : rows) {
        // A width of 0 makes every offset 0, so all particles must start at the point itself.
        for (float width : {40.0f, 0.0f}) {
            SCOPED_TRACE(testing::Message() << "kind " << int(r.kind) << " width " << width);
            Task* p = parent(200, 252);
            Task* b = fx_spawn_dust_burst(p, r.kind, 220, 300, width);
            // The first particle's two draws, angle then size, are made ahead here, then the
            // generator is put back so that the burst draws the same values.
            const uint32_t kept = rng_state;
            const float a = r.base + r.step * float(rng_below(33));
            const float size = r.size + r.grow * float(rng_below(101));
            rng_state = kept;
            bench.step();
            const SubSlot& s = pool(b)->slots[0];
            ASSERT_EQ(s.t.i, 2);
            const float c = std::cos(a * DEG), sn = std::sin(a * DEG);
            EXPECT_FLOAT_EQ(s.floats[1], r.vx * c);
            EXPECT_FLOAT_EQ(s.floats[2], r.vy * sn);
            EXPECT_FLOAT_EQ(s.floats[3], size);
            EXPECT_EQ(s.vars[2].i, 255);
            const float hw = width * 0.5f;
            // With a width of 40, kind 3 starts between 0 and about 18 left of the point, and kind
            // 4 as far to its right. The launch update adds no speed yet, so the position is the
            // bare offset.
            const float ox = r.side == 0 ? hw * c : r.side == 1 ? -hw - hw * c : hw - hw * c;
            EXPECT_NEAR(s.x, 220.0f + ox, 1e-4);
            EXPECT_NEAR(s.y, 299.0f, 1e-4) << "on the floor, 2 below the burst";
            task_kill_with_destroy(b);
            task_kill(p);
        }
    }
}

TEST_F(DustTest, LateParticlesOfKindOneStartBesideThePointWithoutAFloorSearch)
{
    // No floor: a placed particle would go against a wall search, not to the point.
    Task* p = parent(200, 152);
    Task* b = fx_spawn_dust_burst(p, 1, 220, 200, 40);
    // Kind 1 releases 3 a frame, so two updates use slots 0 to 5 and the third begins with slot 6.
    bench.step(2);
    const uint32_t kept = rng_state;
    const float a = 190.0f + 5.0f * float(rng_below(33));
    rng_state = kept;
    bench.step();
    const SubSlot& s = pool(b)->slots[6];  // the first released on the third update
    ASSERT_EQ(s.t.i, 2);
    // The offset is a fixed 5 times the cosine, not half the width of 40, and y stays at the
    // burst's own 200 - 3 = 197.
    EXPECT_EQ(s.x, 220.0f + 5.0f * std::cos(a * DEG));
    EXPECT_EQ(s.y, 197.0f);
}

TEST_F(DustTest, AParticleFadesIn37FramesAndTheBurstEndsGivingItsPoolBack)
{
    bench.show_room(R"(
################################################################
)", {}, 0, 30);
    const uint32_t free_before = ObjectBench::heap_free_bytes(main_heap);
    Task* p = parent(200, 252);
    Task* b = fx_spawn_dust_burst(p, 0, 220, 300, 40);
    // Points into the burst's pool, so it must not be read after the update that ends the burst.
    // The last read is just before that update.
    const SubSlot& first = pool(b)->slots[0];
    std::vector<int> alphas;
    int flying = 0;
    for (int n = 1; n <= 38; n++) {
        bench.step();
        if (first.t.i == 2) {
            flying++;
            alphas.push_back(first.vars[2].i);
        }
    }
    EXPECT_EQ(flying, 37);
    EXPECT_EQ(alphas.front(), 255);
    // 37 values from 255 down to 3 are 36 steps of 7: 255 - 252 = 3, and one more step would go
    // below 0.
    EXPECT_EQ(alphas.back(), 3);
    EXPECT_EQ(first.t.i, 0) << "faded, it waits again";
    // Kind 0 sends out its last three particles on the second update, so they finish one update
    // after the first three.
    EXPECT_TRUE(b->active) << "the later particles still fly";
    bench.step();
    EXPECT_FALSE(b->active) << "ends on the 39th update, when none flew";
    bench.step();  // the slot's sweep
    EXPECT_EQ(ObjectBench::heap_free_bytes(main_heap), free_before);
}

// The span runs from 235 - 40 = 195 to 235 + 40 = 275. Kind 3 looks only at the left edge and kind
// 4 only at the right. The wide cloud starts at the span's left end, 195, and is as wide as the
// span.
TEST_F(DustTest, WallEdgesUnderTheSpanGetSmallCloudsAndKindTwoAWideOneInTheAir)
{
    // A ledge from x 200 to 260 at y 300; the burst's span of 80 overhangs both ends.
    bench.show_room(R"(
######
######
######
######
)", {}, 20, 30);
    const struct {
        uint8_t kind;
        float y;                  // the feet
        std::vector<float> at;    // the clouds' x, in order
        float width, height;      // of each
    } cases[] = {
        {0, 300, {200, 260}, 2, 4}, {1, 300, {200, 260}, 2, 4}, {3, 300, {200}, 2, 4},
        {4, 300, {260}, 2, 4},      {2, 300, {}, 0, 0},         {0, 200, {}, 0, 0},
        {2, 200, {195}, 80, 15},    {6, 200, {195}, 80, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " at " << c.y);
        Task* p = parent(215, c.y - 48);
        Task* b = fx_spawn_dust_burst(p, c.kind, 235, c.y, 80);
        std::vector<float> at;
        // No update has run yet: the clouds are made along with the burst.
        for (Task* cl : ObjectBench::made_by(fx_dust_cloud_create)) {
            at.push_back(cl->x);
            EXPECT_EQ(cl->y, c.at.size() == 1 && c.width == 80 ? c.y - 3 : c.y - 5);
            EXPECT_EQ(cl->ints[2], c.width);
            EXPECT_EQ(cl->ints[3], c.height);
            EXPECT_EQ(cl->list, b->list);
            // The halving drops a remainder, so the depth is always the base plus 9 plus an even
            // number, and can be one off the creature's. A creature at 40 would give (40 - 29) / 2
            // = 5, then 20 + 10 + 9 = 39.
            EXPECT_EQ(cl->depth, TEST_DEPTH_BASE + 2 * ((TEST_CREATURE_DEPTH - TEST_DEPTH_BASE - 9) / 2) + 9);
            // Cleared away so that the next case finds only its own clouds.
            task_kill(cl);
        }
        // Sorted because only the places matter, not the order in which the clouds are found.
        std::sort(at.begin(), at.end());
        EXPECT_EQ(at, c.at);
        task_kill_with_destroy(b);
        task_kill(p);
    }
}

TEST_F(DustTest, TheBurstDrawsOneBatchOfItsFlyingParticles)
{
    // A thick floor: kind 2 throws no wide cloud.
    bench.show_room(R"(
################################################################
################################################################
################################################################
)", {}, 0, 30);
    Task* p = parent(200, 252);
    Task* b = fx_spawn_dust_burst(p, 2, 220, 300, 40);
    for (int n = 1; n <= 3; n++) {
        bench.step();
        ASSERT_EQ(bench.draws().size(), 1u) << "update " << n;
        const BenchDraw& d = bench.draws()[0];
        EXPECT_EQ(d.texture, "01effect.png");
        EXPECT_EQ(d.blend, 2);
        // Three more particles fly after each update and none has faded yet, so the single batch
        // grows from 3 to 6 to 9 squares.
        EXPECT_EQ(d.quad_count(), size_t(3 * n));
        EXPECT_EQ(b->work[FX_DUST_BURST_WORK_FLYING], 3 * n);
    }
    // The first particle's square: its size factor times the cell's 32 texels.
    const SubSlot& s = pool(b)->slots[0];
    const GpuVertex* q = bench.draws()[0].quad(0);
    const float side = s.floats[3] * 32.0f;
    // Measured along the edge, so the length comes out right even if the square is turned. The
    // centre is likewise taken as the middle of two opposite corners.
    EXPECT_NEAR(std::hypot(q[1].x - q[0].x, q[1].y - q[0].y), side, 0.01);
    EXPECT_NEAR((q[0].x + q[2].x) / 2.0f, s.x, 1.0f);
    EXPECT_NEAR((q[0].y + q[2].y) / 2.0f, s.y, 1.0f);
    EXPECT_EQ(q[0].colour >> 24, uint32_t(s.vars[2].i));
}

}  // namespace
