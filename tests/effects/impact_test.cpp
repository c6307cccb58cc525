// The splash of fx_spawn_debris_burst: what each strike makes (column, droplets,
// their draws, where and how deep), the droplets' throws, the column's growth and
// sinking by kind and its quad, and the droplet's picture by variant and kind,
// its turn along its flight, its fade once falling and its end outside the view.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "effects/fx.h"
#include "effects/impact.h"
#include "effects_env.h"
#include "render/sprite.h"
#include "render/view.h"

namespace {

// Finds the effect's tasks by the function that created them. The tests either go through
// fx_spawn_debris_burst, which adds the view's scroll to its point, or use droplet() to make a
// single droplet directly at a room position.
struct ImpactTest : EffectsTest {
    static std::vector<Task*> columns() { return ObjectBench::made_by(fx_impact_quad_create); }
    // In the order they were made.
    static std::vector<Task*> droplets()
    {
        std::vector<Task*> all = ObjectBench::made_by(fx_impact_sprite_create);
        // Sorting by serial gives creation order, so droplet i can be matched with the i-th
        // predicted throw.
        std::sort(all.begin(), all.end(), [](const Task* a, const Task* b) { return a->serial < b->serial; });
        return all;
    }
    // Clears both sorts between cases; otherwise the counts and columns()[0] of the next case
    // would pick up leftovers.
    static void kill_all()
    {
        for (Task* t : columns())
            task_kill(t);
        for (Task* t : droplets())
            task_kill(t);
    }
    // The ints are variant, base depth (50, so the droplet lies at 51) and kind. The speed is
    // given as thrown, before a non-zero kind cuts it.
    Task* droplet(int32_t variant, int32_t kind, float vx, float vy, float x = 300, float y = 300)
    {
        return bench.spawn(16, fx_impact_sprite_create,
                           {.ints = {variant, 50, kind}, .floats = {vx, vy}, .x = x, .y = y});
    }
};

TEST_F(ImpactTest, AStrikeMakesAColumnAndOnlyAnUpwardOneOnAWideSurfaceDroplets)
{
    bench.scroll_to(640, 480);
    // Sizes 20 and 21 straddle the width limit for droplets. The 12 draws are three for each of
    // four droplets; the fifth, made only with a spread, draws nothing. Zero and NAN strengths
    // make no task at all.
    const struct {
        const char* name;
        int size;
        float spread, v;
        size_t columns, droplets;
        int draws;
    } cases[] = {
        {"down on a wide surface", 100, 1.5f, 2.0f, 1, 0, 0},
        {"up on a narrow surface", 20, 1.5f, -2.0f, 1, 0, 0},
        {"up on a wide surface, no spread", 21, 0.0f, -2.0f, 1, 4, 12},
        {"up on a wide surface, spread", 21, -1.5f, -2.0f, 1, 5, 12},
        {"no strength", 100, 1.5f, 0.0f, 0, 0, 0},
        {"no number", 100, 1.5f, NAN, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t before = rng_state;
        fx_spawn_debris_burst(c.size, 30, 0, 1, 100, 200, c.spread, c.v);
        EXPECT_EQ(ObjectBench::rng_draws_between(before, rng_state), c.draws);
        ASSERT_EQ(columns().size(), c.columns);
        ASSERT_EQ(droplets().size(), c.droplets);
        // The cases without strength leave the list empty, so columns()[0] may only be read when a
        // column is expected.
        if (c.columns) {
            const Task* col = columns()[0];
            EXPECT_EQ(col->list, FX_IMPACT_LIST);
            EXPECT_EQ(col->x, 740.0f) << "the view's scroll plus the point";
            EXPECT_EQ(col->y, 685.0f) << "5 below";
            EXPECT_EQ(col->depth, 31);
            EXPECT_EQ(col->floats[0], std::fabs(c.v));
            EXPECT_EQ(col->floats[2], float(c.size));
        }
        for (const Task* d : droplets()) {
            EXPECT_EQ(d->x, 740.0f);
            EXPECT_EQ(d->y, 685.0f);
            // Taken from the creature depth, whereas the column's 31 comes from the 30 passed to
            // the burst.
            EXPECT_EQ(d->depth, TEST_CREATURE_DEPTH + 1);
            EXPECT_EQ(d->ints[2], 1);
        }
        kill_all();
    }
}

TEST_F(ImpactTest, DropletsAreThrownToBothSidesByTheirDrawsAndTheSpread)
{
    for (float spread : {0.0f, 2.0f}) {
        SCOPED_TRACE(testing::Message() << "spread " << spread);
        const float v = -4.0f, f = v * 0.75f;
        // The generator state is kept so that the prediction and the burst use the same draws; it
        // is put back just before the burst.
        const uint32_t kept = rng_state;
        struct Throw {
            int variant;
            float vx, vy;
        };
        std::vector<Throw> expected;
        for (int k = 0; k < 4; k++) {
            // The draws must be taken in this order, three per droplet, or each later prediction
            // shifts. Example with spread 2, k = 0, a = 50, b = 10, c = 10: side = 40 x 2 x 0.01 =
            // 0.8, least = 0.2 + 0.4 = 0.6, so vx = 0.2 and vy = 50 x -3 x 0.01 = -1.5.
            const int a = rng_below(101), b = rng_below(21), c = rng_below(21);
            const float base = k % 2 == 0 ? 0.4f : 0.8f;
            const float side = float(b + 30) * spread * 0.01f, least = base * float(a) * 0.01f + base;
            const float vy = float(c + (k % 2 == 0 ? 40 : 60)) * f * 0.01f;
            expected.push_back({k % 2, k < 2 ? side - least : least + side, vy});
        }
        // The fifth droplet is fixed by the spread and strength alone: for spread 2 it flies at
        // (0.64, -0.66).
        if (spread != 0.0f)
            expected.push_back({0, spread * 0.32f, f * 0.22f});
        rng_state = kept;
        fx_spawn_debris_burst(40, 30, 0, 0, 100, 200, spread, v);
        std::vector<Task*> made = droplets();
        ASSERT_EQ(made.size(), expected.size());
        for (size_t i = 0; i < made.size(); i++) {
            SCOPED_TRACE(testing::Message() << "droplet " << i + 1);
            EXPECT_EQ(made[i]->ints[0], expected[i].variant);
            // Compared exactly, so regrouping the float arithmetic of the prediction could fail
            // this by a last bit.
            EXPECT_EQ(made[i]->floats[0], expected[i].vx);
            EXPECT_EQ(made[i]->floats[1], expected[i].vy) << "kind 0 keeps its speed";
            // Without spread the side term is 0 and least is at least 0.4, so the first two must
            // go left and the last two right.
            if (spread == 0.0f)
                EXPECT_TRUE(i < 2 ? made[i]->floats[0] <= -0.4f : made[i]->floats[0] >= 0.4f);
            EXPECT_LT(made[i]->floats[1], 0.0f) << "thrown up";
        }
        kill_all();
    }
}

TEST_F(ImpactTest, TheColumnGrowsByItsKindThenSinksAtMost31Frames)
{
    // Kind 0 with v 2 starts at 18, grows to 36 on update 1, turns on update 2, then sinks 3 a
    // frame: six sinks bring it back to 18 on update 8 and it ends on 9. Kind 1 with v 2 would
    // need over 51 sinks of 0.35 to get from 24 to 6, but losing 8 of alpha a frame leaves only 7
    // after 31, so it ends on update 36.
    const struct {
        int kind;
        float v;
        std::vector<float> growth;  // heights after each growing update
        int sinks_until;            // the update that ends it
    } cases[] = {
        {0, 2.0f, {36}, 3 + 6},         // 9v -> 18v in one step; sinks 3 a frame to 9v
        {1, 2.0f, {12, 18, 24}, 4 + 32},  // 3v, 6v, 9v, 12v; the alpha runs out first
        {1, 0.5f, {3, 4.5f, 6}, 4 + 14},  // 0.35 a frame down to 1.5
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " v " << c.v);
        fx_spawn_debris_burst(40, 30, 0, uint8_t(c.kind), 300, 300, 0.0f, c.v);
        Task* col = columns()[0];
        EXPECT_EQ(col->floats[FX_IMPACT_FLOAT_HEIGHT], (c.kind == 0 ? 9.0f : 3.0f) * c.v);
        for (size_t n = 0; n < c.growth.size(); n++) {
            bench.step();
            EXPECT_FLOAT_EQ(col->floats[FX_IMPACT_FLOAT_HEIGHT], c.growth[n]);
            EXPECT_EQ(col->state, 0);
        }
        // This update only switches the state; the height stays at its top until the next one,
        // which the sink check below relies on.
        bench.step();
        EXPECT_EQ(col->state, 1);
        const float top = c.growth.back();
        bench.step();
        EXPECT_FLOAT_EQ(col->floats[FX_IMPACT_FLOAT_HEIGHT], top - (c.kind == 0 ? 3.0f : 0.35f));
        EXPECT_EQ(col->sprite.corner_colours[0][3], 247);
        // Updates already run: the growing ones, the turn and the first sink. For kind 0 that is
        // 3, leaving 6 of 9.
        const int so_far = int(c.growth.size()) + 2;
        EXPECT_EQ(updates_until_end(col), c.sinks_until - so_far);
        kill_all();
    }
}

TEST_F(ImpactTest, TheColumnIsOneQuadOfItsPictureStandingMostlyAboveThePoint)
{
    bench.scroll_to(0, 480);
    for (int kind : {0, 3}) {
        SCOPED_TRACE(testing::Message() << "kind " << kind);
        fx_spawn_debris_burst(30, 30, 0, uint8_t(kind), 200, 300, 0.0f, 1.0f);
        bench.step();
        ASSERT_EQ(bench.draws().size(), 1u);
        const BenchDraw& d = bench.draws()[0];
        EXPECT_EQ(d.texture, "01effect.png");
        EXPECT_EQ(d.blend, 4);
        ASSERT_EQ(d.quad_count(), 1u);
        const GpuVertex* q = d.quad(0);
        // Heights after the one growing step with v 1: 9 to 18 for kind 0, 3 to 6 for kind 3,
        // which grows like kind 1.
        const float h = kind == 0 ? 18.0f : 6.0f;
        EXPECT_FLOAT_EQ(q[0].x, 200.0f - 15.0f);
        // 85% of the height stands above the point, itself lowered by 5: for kind 0 the top is 305
        // - 15.3 = 289.7 and the bottom 307.7.
        EXPECT_FLOAT_EQ(q[0].y, 305.0f - h * 0.85f);
        EXPECT_FLOAT_EQ(q[2].x - q[0].x, 30.0f);
        EXPECT_NEAR(q[2].y - q[0].y, h, 1e-4);
        // Texture coordinates are checked in texels of a 256 wide sheet, with the edges drawn in
        // by 0.4.
        const float u0 = (kind == 0 ? 360.0f : 440.0f) + 0.4f;
        EXPECT_NEAR(q[0].u * 256.0f, u0, 1e-3);
        EXPECT_NEAR(q[2].v * 256.0f, 60.0f - 0.4f, 1e-3);
        kill_all();
    }
}

TEST_F(ImpactTest, EachDropletShowsItsPictureFallsByItsGravityAndKeepsOrCutsItsSpeed)
{
    // Kinds 1 and 5 both take the lighter gravity and 0.64 of the speed, and variant 3 matches
    // variant 1, so values beyond the first two are covered as well.
    const struct {
        int32_t variant, kind;
        uint16_t cell;
        float gravity, speed, offset;
    } cases[] = {
        {0, 0, 55, 0.087f, 1.0f, -20.0f},
        {0, 1, 58, 0.032f, 0.64f, -20.0f},
        {1, 0, 54, 0.102f, 1.0f, -10.0f},
        {1, 5, 57, 0.06f, 0.64f, -10.0f},
        {3, 0, 54, 0.102f, 1.0f, -10.0f},
    };
    bench.scroll_to(0, 480);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "variant " << c.variant << " kind " << c.kind);
        Task* t = droplet(c.variant, c.kind, -1.0f, -1.5f, 300, 780);
        EXPECT_EQ(t->anim_seq, c.cell);
        EXPECT_EQ(t->depth, 51);
        EXPECT_FLOAT_EQ(t->floats[1], -1.5f * c.speed);
        bench.step();
        // The move uses the speed from before gravity is added. For variant 0, kind 1 the speed is
        // -0.96, so y becomes 779.04 and only then does the speed become -0.928.
        EXPECT_FLOAT_EQ(t->y, 780.0f - 1.5f * c.speed);
        EXPECT_FLOAT_EQ(t->floats[1], -1.5f * c.speed + c.gravity);
        ASSERT_EQ(bench.draws().size(), 1u);
        // The midpoint of opposite corners is the quad's centre whatever its rotation, so the
        // offset can be checked although the droplet is turned.
        const GpuVertex* q = bench.draws()[0].quad(0);
        // The cell about its centre at (-20, offset) from the point, plus half its 32 texels.
        EXPECT_NEAR((q[0].x + q[2].x) / 2.0f, t->x - 20.0f + 16.0f, 1.0f);
        EXPECT_NEAR((q[0].y + q[2].y) / 2.0f, t->y - 480.0f + c.offset + 16.0f, 1.0f);
        task_kill(t);
    }
}

TEST_F(ImpactTest, ADropletTurnsAlongItsFlightWithinItsSidesLimits)
{
    // Rotation follows the speed after gravity, with the fraction dropped. Left-going droplets are
    // turned by half a circle: (-1, -0.913) points at 222.4 degrees and gives 42. Steep falls are
    // limited: 132.6 + 180 = 312.6 is held at 345, and on the right 63.4 is held at 15.
    const struct {
        const char* name;
        float vx, vy;  // thrown; kind 0, variant 0 adds 0.087 a frame while below 2
        uint16_t orient;
        int rotation;
    } cases[] = {
        {"left, falling steeply", -1.0f, 1.0f, 0, 345},  // 132.6 degrees
        {"left, rising", -1.0f, -1.0f, 0, 42},           // 222.4 - 180
        {"straight up", 0.0f, -3.0f, 0, 90},             // 270 - 180
        {"left, flat", -1.0f, 0.0f, 0, 355},             // 175.0 + 180
        {"right, falling steeply", 1.0f, 2.0f, SPRITE_MIRROR, 15},
        {"right, rising", 1.0f, -1.0f, SPRITE_MIRROR, 317},
        {"right, falling gently", 4.0f, 0.5f, SPRITE_MIRROR, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = droplet(0, 0, c.vx, c.vy);
        // The side is chosen at creation from vx; a vx of 0 counts as left and is not mirrored.
        EXPECT_EQ(t->orient, c.orient);
        bench.step();
        EXPECT_EQ(t->work[FX_DROPLET_WORK_ROTATION], c.rotation);
        task_kill(t);
    }
}

TEST_F(ImpactTest, ADropletFadesIn17FramesOnceFallingAndEndsOutsideTheView)
{
    Task* t = droplet(0, 0, 0.0f, -0.3f);
    bench.step(3);
    EXPECT_EQ(t->state, 0);
    EXPECT_EQ(t->sprite.corner_colours[0][3], 255);
    bench.step();  // -0.3 + 4 x 0.087 > 0: falling
    EXPECT_EQ(t->state, 1);
    EXPECT_EQ(t->sprite.corner_colours[0][3], 255);
    // The update that switched the state left the alpha at 255, so 17 steps of 15 reach exactly 0.
    // The droplet is still alive then and ends on the following update.
    for (int n = 1; n <= 17; n++) {
        bench.step();
        EXPECT_EQ(t->sprite.corner_colours[0][3], 255 - 15 * n) << "falling update " << n;
    }
    EXPECT_EQ(updates_until_end(t), 1);

    bench.scroll_to(640, 0);
    // Positions count after the move: 620.5 goes to 619.5 and ends, 621 goes to 620 and lives, so
    // the left limit is 20 pixels outside the view at 640. The lower limit depends on the variant:
    // at 461.5 variant 0 has ended while variant 1 lives on.
    const struct {
        const char* name;
        int32_t variant;
        float x, y, vx, vy;
        bool lives;
    } cases[] = {
        {"past the left", 0, 640 - 19.5f, 200, -1.0f, -1.0f, false},
        {"at the left", 0, 640 - 19.0f, 200, -1.0f, -1.0f, true},
        {"past the right", 0, 1260.5f, 200, 0.0f, -1.0f, false},
        {"low, large", 0, 700, 458.5f, 0.0f, 1.0f, true},
        {"lower, large", 0, 700, 460.5f, 0.0f, 1.0f, false},
        {"lower, small", 1, 700, 460.5f, 0.0f, 1.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* d = droplet(c.variant, 0, c.vx, c.vy, c.x, c.y);
        bench.step();
        EXPECT_EQ(bool(d->active), c.lives);
        // Only a survivor is killed here; the others have already ended themselves in the step.
        if (d->active)
            task_kill(d);
    }
}

}  // namespace
