// The glowing particle (colours, the hold drawn in single precision, the fade,
// the end outside the view, its plain quad), the particle fan (its five angles
// and random draws, its glow and particles as drawn, its lifetime and its pool
// freed when killed early), and the falling spark particle in a pool owned by
// one task and counting into another.
#include <cmath>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "core/heap.h"
#include "core/maths.h"
#include "world/objects.h"
#include "core/subslot.h"
#include "core/task.h"
#include "effects/fx.h"
#include "effects/sparks.h"
#include "effects_env.h"
#include "render/gx.h"
#include "world/slot.h"

namespace {

constexpr float PI = 3.14159265f;

using GlowTest = EffectsTest;

// The spawn takes its hold from a random draw, so the test picks a seed that yields the wanted
// draw and then follows colour and alpha update by update. With a hold of 14, alpha stays 255
// through update 15, reaches 0 at update 20, and the glow ends on update 21.
TEST_F(GlowTest, AGlowHoldsItsDrawnTimeThenFadesInFiveFrames)
{
    // A draw of 100 holds 14 frames (15 x 0.01f taken wider falls short of 15), 20 holds 2.
    const struct {
        int draw, hold;
    } holds[] = {{100, 14}, {20, 2}, {0, 0}};
    for (const auto& h : holds) {
        SCOPED_TRACE(testing::Message() << "draw " << h.draw);
        // Finds a seed whose draw below 101 is the wanted one. A negative result stops the test
        // before the cast to unsigned could turn it into some other seed.
        const int32_t seed = ObjectBench::rng_seed_giving(101, h.draw);
        ASSERT_GE(seed, 0);
        bench.seed(uint32_t(seed));
        fx_spawn_glow_particle(320, 240, 0.0f, 0.0f);
        Task* glow = only(fx_glow_particle_create);
        ASSERT_NE(glow, nullptr);
        EXPECT_EQ(glow->work[9], h.hold);
        // The last pass, hold + 6, is the one where alpha gets to 0: 255 - 51 x 5. The glow must
        // still be active there, because it ends only on the following update.
        for (int n = 1; n <= h.hold + 6; n++) {
            bench.step();
            ASSERT_TRUE(glow->active) << "update " << n;
            EXPECT_EQ(glow->work[1], 235 - 3 * n) << "red, update " << n;
            EXPECT_EQ(glow->work[2], std::max(150 - 5 * n, 0)) << "green, update " << n;
            // Held for hold + 1 updates, then 51 less each update.
            EXPECT_EQ(glow->work[3], n <= h.hold + 1 ? 255 : 255 - 51 * (n - h.hold - 1)) << "alpha, update " << n;
        }
        bench.step();
        EXPECT_FALSE(glow->active) << "ends on the update that finds alpha 0";
    }
}

// The scroll puts the view at x 640 to 1280 and y 480 to 960 in room pixels. One update must both
// move the glow and test its new place: 1279 + 2 = 1281 is out at once, and so is 481 - 2 = 479. A
// point exactly on the bottom edge, 960, still counts as inside.
TEST_F(GlowTest, AGlowEndsOnTheUpdateThatFindsItOutsideItsView)
{
    bench.scroll_to(640, 480);
    const struct {
        const char* name;
        float x, y, speed, angle;
        bool lives;
    } cases[] = {
        {"inside the scrolled view", 700, 600, 1.0f, 0.0f, true},
        {"left of the view in room pixels inside screen 0", 100, 600, 0.0f, 0.0f, false},
        {"moving out over the right edge", 1279, 600, 2.0f, 0.0f, false},
        {"moving out over the top edge", 700, 481, 2.0f, -PI / 2.0f, false},
        {"on the bottom edge", 700, 960, 0.0f, 0.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fx_spawn_glow_particle(c.x, c.y, c.speed, c.angle);
        Task* glow = only(fx_glow_particle_create);
        ASSERT_NE(glow, nullptr);
        bench.step();
        EXPECT_EQ(bool(glow->active), c.lives);
        // Ends a survivor so that the next case does not start with two glows.
        if (glow->active)
            task_kill(glow);
    }
}

// Pins the screen position and corner order of the untextured quad. The scroll of 640 turns room x
// 700 into screen x 60, and one update at speed 2 moves y from 100 to 102.
TEST_F(GlowTest, AGlowIsOnePlainAddedQuadOfTwoPixelsAroundItsScreenPoint)
{
    bench.scroll_to(640, 0);
    fx_spawn_glow_particle(700, 100, 2.0f, PI / 2.0f);  // straight down
    bench.step();
    ASSERT_EQ(bench.draws().size(), 1u);
    const BenchDraw& d = bench.draws()[0];
    EXPECT_EQ(d.texture, "");
    EXPECT_EQ(d.stage, 3);
    EXPECT_EQ(d.blend, 4);
    ASSERT_EQ(d.quad_count(), 1u);
    const GpuVertex* q = d.quad(0);
    const float x = 60.0f, y = 100.0f + 2.0f * std::sin(PI / 2.0f);
    // Corners run top left, top right, bottom right, bottom left, so corners 0 and 2 are opposite
    // each other; the fan's centre check relies on the same order.
    const float xs[4] = {x - 1, x + 1, x + 1, x - 1}, ys[4] = {y - 1, y - 1, y + 1, y + 1};
    for (int v = 0; v < 4; v++) {
        EXPECT_NEAR(q[v].x, xs[v], 1e-4);
        EXPECT_NEAR(q[v].y, ys[v], 1e-4);
        EXPECT_EQ(q[v].colour, 0xFFE89100u) << "alpha 255, red 232, green 145, blue 0";
    }
    EXPECT_EQ(gx_stage_preset.load(), 2) << "the texture stage is back to the normal preset";
}

// ---------------------------------------------------------------- the fan

struct FanTest : EffectsTest {
    // The fan keeps its particle pool in ptrs[0].
    static SubSlotPool* pool_of(Task* fan) { return static_cast<SubSlotPool*>(fan->ptrs[0]); }
};

// The first angle is the direction + 104, and the jitter of -6 to 18 averages 6. For direction 90
// the particles lie about 200, 235, 270, 305 and 340, centred on the opposite direction, 270. The
// bases in the table may differ from this by a full turn: 270 + 104 = 374 is listed as 14.
TEST_F(FanTest, FiveParticlesLeave35DegreesApartAboutTheOppositeDirection)
{
    const struct {
        int16_t direction;
        uint8_t scheme;
        int base;   // the first particle's angle before its jitter
        int draws;  // one jitter per particle, then 4 (schemes 0, 1) or 3 in its start
    } cases[] = {
        {90, 0, 194, 25}, {270, 1, 14, 25}, {0, 2, 104, 20}, {200, 7, -56, 20},
    };
    const std::set<int> jitters = {-6, 0, 6, 12, 18};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction << ", scheme " << int(c.scheme));
        // Taken just before the spawn and compared just after it, so the count covers the spawn's
        // draws alone: 5 x (1 + 4) = 25 or 5 x (1 + 3) = 20.
        const uint32_t before = rng_state;
        fx_spawn_particle_fan(300, 200, c.direction, c.scheme);
        EXPECT_EQ(ObjectBench::rng_draws_between(before, rng_state), c.draws);
        Task* fan = only(fx_particle_fan_create);
        ASSERT_NE(fan, nullptr);
        EXPECT_EQ(fan->list, FX_FAN_LIST);
        EXPECT_EQ(fan->floats[0], float(c.direction));
        const SubSlotPool* pool = pool_of(fan);
        ASSERT_NE(pool, nullptr);
        ASSERT_EQ(pool->count, FX_FAN_PARTICLES);
        for (int k = 0; k < FX_FAN_PARTICLES; k++) {
            const SubSlot& s = pool->slots[k];
            ASSERT_TRUE(s.active);
            // This may be below 0 or above 360, while the stored angle is not.
            int unjittered = c.base + 35 * k;
            int angle = s.ints[0];
            EXPECT_GE(angle, 0);
            EXPECT_LE(angle, 360);
            // Brought into range once: compare on the circle.
            const int jitter = ((angle - unjittered) % 360 + 540) % 360 - 180;
            EXPECT_TRUE(jitters.count(jitter)) << "particle " << k << " at " << angle;
            // The velocity is split into its length, which is random within a range, and its
            // direction, which must match the stored angle in degrees.
            const float speed = std::hypot(s.floats[0], s.floats[1]);
            EXPECT_GE(speed, 0.9f - 1e-5f);
            EXPECT_LE(speed, 1.38f + 1e-5f);
            EXPECT_NEAR(s.floats[0] / speed, std::cos(float(angle) * PI / 180.0f), 1e-5);
            EXPECT_NEAR(s.floats[1] / speed, std::sin(float(angle) * PI / 180.0f), 1e-5);
            const int red = s.vars[1].i, green = s.vars[2].i, blue = s.vars[3].i;
            // Scheme 0 has no blue, scheme 1 has no red, and the others are greys. Scheme 7 in the
            // table shows that a number above 2 is treated like 2.
            if (c.scheme == 0) {
                EXPECT_TRUE(red >= 235 && red <= 255 && green >= 105 && green <= 155 && blue == 0);
            } else if (c.scheme == 1) {
                EXPECT_TRUE(red == 0 && green >= 105 && green <= 155 && blue >= 235 && blue <= 255);
            } else {
                EXPECT_TRUE(red == green && green == blue && red >= 235 && red <= 255);
            }
            // Particles start opaque; vars[5] is the number of frames they hold before fading, 5
            // to 7.
            EXPECT_EQ(s.vars[4].i, 255);
            EXPECT_GE(s.vars[5].i, 5);
            EXPECT_LE(s.vars[5].i, 7);
        }
        task_kill_with_destroy(fan);
    }
}

// The glow's alpha falls here, from 255 by 17 per update, and reaches 0 at update 15. Update 16
// finds the fan in state 1 and still active, and update 17 ends it. The glow turns by 0.1 degree
// per update throughout, also after alpha has reached 0.
TEST_F(FanTest, TheGlowFadesInFifteenFramesAndTheFanEndsOnItsSeventeenthUpdate)
{
    fx_spawn_particle_fan(300, 200, 45, 0);
    Task* fan = only(fx_particle_fan_create);
    ASSERT_NE(fan, nullptr);
    for (int n = 1; n <= 16; n++) {
        bench.step();
        ASSERT_TRUE(fan->active) << "update " << n;
        EXPECT_EQ(fan->sprite.corner_colours[3][3], std::max(255 - 17 * n, 0)) << "update " << n;
        EXPECT_NEAR(fan->floats[0], 45.0f + 0.1f * float(n), 1e-4);
    }
    EXPECT_EQ(fan->state, 1);
    bench.step();
    EXPECT_FALSE(fan->active);
}

// Compares the free bytes of the main heap before the spawn and after the kill. The check in
// between shows that the fan really took memory, without which the final equality would prove
// nothing.
TEST_F(FanTest, AFanKilledEarlyGivesItsPoolBack)
{
    const uint32_t free_before = ObjectBench::heap_free_bytes(main_heap);
    fx_spawn_particle_fan(300, 200, 45, 2);
    Task* fan = only(fx_particle_fan_create);
    ASSERT_NE(fan, nullptr);
    EXPECT_LT(ObjectBench::heap_free_bytes(main_heap), free_before);
    // Three updates leave the fan well short of its normal end at 17, so its own ending cannot be
    // what returns the pool.
    bench.step(3);
    task_kill_with_destroy(fan);
    EXPECT_EQ(ObjectBench::heap_free_bytes(main_heap), free_before);
    EXPECT_EQ(fan->slot, nullptr) << "its slot released";
}

// Particle states are set by hand between the spawn and the first update, so one frame shows
// holding, fading and finished particles together. The scroll of 480 puts the fan's room point
// (300, 700) at screen (300, 220).
TEST_F(FanTest, TheFanDrawsItsTurningGlowThenThreeDotsPerMovingParticle)
{
    bench.scroll_to(0, 480);
    fx_spawn_particle_fan(300, 700, 30, 0);
    Task* fan = only(fx_particle_fan_create);
    ASSERT_NE(fan, nullptr);
    SubSlot* slots = pool_of(fan)->slots;
    // One particle still holding, one fading, one finished, two moving on.
    slots[0].vars[5].i = 99;
    slots[1].vars[0].i = 99;
    slots[2].vars[0].i = 99;
    // The fade takes 30 per update, so an alpha of 30 leaves nothing to draw and the particle
    // finishes in the first update.
    slots[2].vars[4].i = 30;
    bench.step(2);
    ASSERT_EQ(slots[2].t.i, 1) << "finished: alpha 30 was below 31";
    ASSERT_EQ(bench.draws().size(), 2u);

    const BenchDraw& glow = bench.draws()[0];
    EXPECT_EQ(glow.texture, "01effect.png");
    EXPECT_EQ(glow.blend, 4);
    EXPECT_EQ(glow.stage, 2);
    ASSERT_EQ(glow.quad_count(), 1u);
    const GpuVertex* g = glow.quad(0);
    // The 64 pixel cell is drawn at 0.9 of its size, 57.6 pixels, so half a side is 28.8.
    const float side = 64.0f * 0.9f;
    EXPECT_NEAR(std::hypot(g[1].x - g[0].x, g[1].y - g[0].y), side, 1e-3);
    // The slope of the top edge gives the turn: the direction 30 plus two updates of 0.1.
    EXPECT_NEAR(std::atan2(g[1].y - g[0].y, g[1].x - g[0].x) * 180.0f / PI, 30.2f, 1e-3);
    // Centred on (300, 220) but for the top left's snap to whole pixels (28.8 -> 29).
    EXPECT_NEAR((g[0].x + g[2].x) / 2.0f, 300.0f, 0.3);
    EXPECT_NEAR((g[0].y + g[2].y) / 2.0f, 220.0f, 0.3);
    // Cell 5 of the second sheet: texels (320, 512) inset by 0.4.
    EXPECT_NEAR(g[0].u, (320 + 0.4f) / 256.0f, 1e-5);
    EXPECT_NEAR(g[0].v, (512 + 0.4f) / 256.0f, 1e-5);
    // Two updates of 17 off the full alpha.
    EXPECT_EQ(g[0].colour >> 24, uint32_t(255 - 34));

    const BenchDraw& dots = bench.draws()[1];
    EXPECT_EQ(dots.texture, "");
    EXPECT_EQ(dots.stage, 3);
    ASSERT_EQ(dots.quad_count(), 12u) << "particles 0, 1, 3 and 4 moved: 3 x 4 quads";
    EXPECT_EQ(fan->work[1], 12);
    // Runs on across particles: the quads lie in slot order, three per particle, and finished
    // particle 2 leaves no gap.
    int q = 0;
    for (int i : {0, 1, 3, 4}) {
        SCOPED_TRACE(testing::Message() << "particle " << i);
        const SubSlot& s = slots[i];
        // The first dot is at the particle's present place, and the other two at the points kept
        // in floats[2] to floats[5].
        const float xs[3] = {s.x, s.floats[2], s.floats[4]}, ys[3] = {s.y, s.floats[3], s.floats[5]};
        for (int k = 0; k < 3; k++, q++) {
            const GpuVertex* v = dots.quad(size_t(q));
            EXPECT_NEAR(v[0].x, xs[k] - 1.0f, 1e-3);
            EXPECT_NEAR(v[0].y, ys[k] - 480.0f - 1.0f, 1e-3);
            // Later dots are fainter and brighter in hue, held to the byte range. The fading
            // particle's alpha of 195 gives dots of 195, 144 and 93, and a red of 250 gives 250,
            // 255 and 255. Blue is left out because scheme 0 has none.
            const int alpha = std::max(s.vars[4].i - 51 * k, 0);
            const int red = std::min(s.vars[1].i + 7 * k, 255), green = std::min(s.vars[2].i + 12 * k, 255);
            EXPECT_EQ(v[0].colour, uint32_t(alpha) << 24 | uint32_t(red) << 16 | uint32_t(green) << 8);
        }
    }
    // The holding particle kept its alpha; the fading one lost 30 twice.
    EXPECT_EQ(slots[0].vars[4].i, 255);
    EXPECT_EQ(slots[1].vars[4].i, 195);
}

// ---------------------------------------------------------------- falling sparks

// A task that runs a pool of falling sparks from its update, clearing the
// counter word 5 of the parent (ptrs[0]) before each run, as an effect that
// draws the sparks does.
void pool_owner_create(Task* t)
{
    t->ptrs[1] = task_subslot_pool_create(4);
    t->update_fn = [](Task* o) {
        // The sparks add to the counter during the run, so it must be cleared first. After a step
        // it then holds that frame's count alone and not a running total.
        static_cast<Task*>(o->ptrs[0])->work[5] = 0;
        task_subslot_pool_run(static_cast<SubSlotPool*>(o->ptrs[1]));
        return true;
    };
    t->destroy_fn = obj_destroy_free_pool_p1;
}

using FallingSparkTest = EffectsTest;

// The pool's owner and the counted parent are separate tasks, so the test can show that the
// spark's life hangs on the parent: ending the parent ends the spark while the owner goes on.
TEST_F(FallingSparkTest, ASparkCountsItselfWhileVisibleFallsToSixAndEndsWithItsParent)
{
    Task* parent = bench.create(16, [](Task* t) { t->update_fn = [](Task*) { return true; }; });
    Task* owner = bench.create(16, pool_owner_create, {.ptrs = {parent}});
    SubSlotPool* pool = static_cast<SubSlotPool*>(owner->ptrs[1]);
    task_spawn_pos.x = 100.0f;
    task_spawn_pos.y = 50.0f;
    // The arguments go through the task push calls, so their order is part of the contract with
    // fx_falling_spark_init: angle, speed, scheme, hold, gravity in thousandths, counter index,
    // parent.
    task_push_float(0.0f);  // to the right
    task_push_float(2.0f);
    task_push_int(1);     // scheme
    task_push_int(3);     // hold frames
    task_push_int(1500);  // 1.5 per frame per frame
    task_push_int(5);     // counts into work[5]
    task_push_ptr(parent);
    SubSlot* s = task_subslot_start(pool, fx_falling_spark_init);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->vars[1].i, 0) << "scheme 1 has no red";
    EXPECT_FLOAT_EQ(s->floats[2], 1.5f);

    // Holding 3 frames and the switch (4 counts), then 16 fading counts while the
    // alpha falls from 255 by 15, then nothing.
    int counted = 0, frames_counted = 0;
    // Thirty updates outlast the 20 visible ones, so the checks below also cover a spark that has
    // finished.
    for (int n = 1; n <= 30; n++) {
        bench.step();
        counted += parent->work[5];
        frames_counted += parent->work[5] > 0;
    }
    // Alpha would need 255 / 15 = 17 updates to reach 0, but the 17th leaves nothing to see and is
    // not counted, hence 16. The number of frames being equal to the total shows that the spark
    // adds 1 per frame and not more.
    EXPECT_EQ(counted, 4 + 16);
    EXPECT_EQ(frames_counted, 20);
    EXPECT_EQ(s->t.i, 2);
    EXPECT_EQ(s->vars[4].i, 0);
    // The spark starts level, so its fall speed runs 1.5, 3, 4.5, 6 and is held from the fourth
    // update on.
    EXPECT_EQ(s->floats[1], 6.0f) << "the fall is held at 6 once it got there";
    // All 30 updates move it sideways by 2, including those after it has faded out.
    EXPECT_NEAR(s->x, 100.0f + 2.0f * 30, 1e-3);
    EXPECT_TRUE(s->active) << "a finished spark stays until its parent ends";

    task_kill(parent);
    bench.step();
    EXPECT_FALSE(s->active);
    EXPECT_TRUE(owner->active);
}

}  // namespace
