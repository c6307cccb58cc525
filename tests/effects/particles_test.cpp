// Physics particles and the particle emitter: the shared step (rise to the peak
// over a third of the life, fall over the rest, movement, growth; a peak not
// above the start and a shrinking scale), steps run ahead, short lives from data,
// the pictures, blends and draws of burst particles, the shatter piece's waits
// and picture, and the emitter (its period while its conditions hold, its
// warm-up outside the view, the one-shot emitter, the draws of one emission
// whatever its alpha bounds).
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "effects/fx.h"
#include "effects/particles.h"
#include "effects_env.h"
#include "render/texture.h"
#include "world/bossroom_state.h"
#include "world/flags.h"
#include "render/view.h"

namespace {

constexpr int32_t TEST_DEPTH_BASE = 20;

// The 16 creation ints of a particle.
struct ParticleInts {
    int32_t picture = 0, blend = 0, turn = 0, vx = 0, vy = 0, ax = 0, ay = 0, life = 30, start_alpha = 0,
            peak = 255, start_scale = 100, end_scale = 100, spin = 0, cls = 0, ahead = 0, layer = 0;
    std::vector<int32_t> list() const
    {
        return {picture, blend, turn, vx, vy, ax, ay, life, start_alpha, peak, start_scale, end_scale, spin, cls,
                ahead, layer};
    }
};

// The 26 parameters of an emitter.
struct EmitterParams {
    int32_t blend = 1, picture = 0, cls = 0, area_w = 0, area_h = 0, period = 0, count = 1, alpha = 100, peak = 255,
            start_scale_min = 100, start_scale_max = 100, end_scale_min = 100, end_scale_max = 100, life_min = 30,
            life_max = 30, vx_min = 0, vx_max = 0, ax_min = 0, ax_max = 0, vy_min = 0, vy_max = 0, ay_min = 0,
            ay_max = 0, turn = 0, spin_min = 0, spin_max = 0;
    std::vector<int32_t> list() const
    {
        return {blend,         picture,       cls,      area_w,   area_h, period, count,  alpha,  peak,
                start_scale_min, start_scale_max, end_scale_min, end_scale_max, life_min, life_max, vx_min,
                vx_max,        ax_min,        ax_max,   vy_min,   vy_max, ay_min, ay_max, turn,   spin_min,
                spin_max};
    }
};

struct ParticleTest : EffectsTest {
    void SetUp() override
    {
        EffectsTest::SetUp();
        object_depth_base = TEST_DEPTH_BASE;
        // The shatter pieces' cells 8..11 on the field's tile picture.
        bench.anim_grid(FX_SHATTER_SHEET, 12, 30, 20, 12);
    }
    Task* particle(const ParticleInts& p, float x = 300, float y = 200)
    {
        return bench.spawn(16, fx_burst_particle_create, {.ints = p.list(), .x = x, .y = y});
    }
    Task* emitter(const EmitterParams& p, float x, float y, std::vector<PlacementFlagOp> conds = {})
    {
        return bench.place({.type = 35, .params = p.list(), .conds = conds, .x = x, .y = y});
    }
    static std::vector<Task*> particles() { return ObjectBench::made_by(fx_burst_particle_create); }
    static void kill_particles()
    {
        for (Task* t : particles())
            task_kill(t);
    }
};

// ---------------------------------------------------------------- the step

TEST_F(ParticleTest, RisesToItsPeakOverAThirdOfItsLifeThenFallsAndEndsWithIt)
{
    ParticleInts p;
    p.life = 9;
    p.start_alpha = 30;
    p.peak = 180;
    p.vx = 150;
    p.ax = -50;
    p.start_scale = 100;
    p.end_scale = 190;
    Task* t = particle(p);
    EXPECT_EQ(t->state, 0);
    const std::vector<float> alphas = {80, 130, 180, 180, 150, 120, 90, 60, 30};
    const std::vector<int> states = {0, 0, 0, 1, 1, 1, 1, 1, 1};
    float x = 300.0f, vx = 1.5f, scale = 1.0f;
    for (size_t n = 0; n < alphas.size(); n++) {
        SCOPED_TRACE(testing::Message() << "update " << n + 1);
        bench.step();
        ASSERT_TRUE(t->active);
        EXPECT_FLOAT_EQ(t->floats[FX_PARTICLE_FLOAT_ALPHA], alphas[n]);
        EXPECT_EQ(t->state, states[n]);
        EXPECT_EQ(t->ints[FX_PARTICLE_INT_LIFE], 8 - int(n));
        x += vx;
        vx += -0.5f;
        EXPECT_FLOAT_EQ(t->x, x);
        scale = std::min(scale + 0.1f, 1.9f);
        EXPECT_NEAR(t->floats[FX_PARTICLE_FLOAT_SCALE], scale, 1e-5);
    }
    bench.step();
    EXPECT_FALSE(t->active) << "its life counted out";
}

TEST_F(ParticleTest, APeakNotAboveTheStartFadesAtOnceAndAShrinkingScaleJumpsToItsEnd)
{
    const struct {
        const char* name;
        int32_t start, peak, start_scale, end_scale;
        int state;
        float alpha, scale;  // after the first update
    } cases[] = {
        {"peak below start", 200, 100, 100, 100, 1, 200, 1.0f},
        {"peak equal to start", 120, 120, 100, 100, 1, 120, 1.0f},
        {"end scale below start", 0, 255, 150, 50, 0, 255.0f / 10.0f, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleInts p;
        p.life = 30;
        p.start_alpha = c.start;
        p.peak = c.peak;
        p.start_scale = c.start_scale;
        p.end_scale = c.end_scale;
        Task* t = particle(p);
        bench.step();
        EXPECT_EQ(t->state, c.state);
        EXPECT_FLOAT_EQ(t->floats[FX_PARTICLE_FLOAT_ALPHA], c.alpha);
        EXPECT_FLOAT_EQ(t->floats[FX_PARTICLE_FLOAT_SCALE], c.scale);
        task_kill(t);
    }
}

TEST_F(ParticleTest, AFadedParticleEndsBeforeItsLife)
{
    ParticleInts p;
    p.life = 100;
    p.start_alpha = 60;
    p.peak = 60;  // fades from the start, 60 / 67 a frame
    Task* t = particle(p);
    // One update turns it, about 67 more reach 0 or below, one more ends it.
    const float fall = 60.0f / 67.0f;
    int fading = 0;
    for (float a = 60.0f; a > 0.0f; a -= fall)
        fading++;
    ASSERT_LT(fading + 1, 100);
    EXPECT_EQ(updates_until_end(t), 1 + fading + 1);
}

TEST_F(ParticleTest, LivesShorterThanThreeFramesFromDataRiseInOneStep)
{
    // A third of such a life is no frame: the rise is taken in one step instead of
    // a division by nothing.
    for (int32_t life : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "life " << life);
        ParticleInts p;
        p.life = life;
        p.start_alpha = 10;
        p.peak = 210;
        Task* t = particle(p);
        EXPECT_TRUE(std::isfinite(t->floats[7]));
        bench.step();
        EXPECT_FLOAT_EQ(t->floats[FX_PARTICLE_FLOAT_ALPHA], 210.0f);
        EXPECT_EQ(updates_until_end(t), life == 1 ? 1 : 2);
    }
    ParticleInts none;
    none.life = 0;
    Task* t = particle(none);
    EXPECT_TRUE(std::isfinite(t->floats[9]));
    EXPECT_TRUE(std::isfinite(t->floats[11]));
    EXPECT_EQ(updates_until_end(t), 1);
}

TEST_F(ParticleTest, StepsRunAheadMakeItAsOldAsItsTwinAfterThoseUpdates)
{
    for (int32_t turn : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "turn mode " << turn);
        ParticleInts p;
        p.turn = turn;
        p.spin = 7;
        p.vx = 120;
        p.vy = -40;
        p.ay = 3;
        p.life = 40;
        p.start_alpha = 0;
        p.peak = 200;
        p.end_scale = 160;
        Task* twin = particle(p);
        for (int n = 0; n < 12; n++)
            ASSERT_TRUE(twin->update_fn(twin));
        p.ahead = 12;
        Task* old = particle(p);
        EXPECT_EQ(old->x, twin->x);
        EXPECT_EQ(old->y, twin->y);
        EXPECT_EQ(old->ints[FX_PARTICLE_INT_LIFE], twin->ints[FX_PARTICLE_INT_LIFE]);
        EXPECT_EQ(old->floats[FX_PARTICLE_FLOAT_ALPHA], twin->floats[FX_PARTICLE_FLOAT_ALPHA]);
        EXPECT_EQ(old->floats[FX_PARTICLE_FLOAT_SCALE], twin->floats[FX_PARTICLE_FLOAT_SCALE]);
        EXPECT_EQ(old->work[FX_PARTICLE_WORK_ROTATION], twin->work[FX_PARTICLE_WORK_ROTATION]);
        EXPECT_EQ(old->work[FX_PARTICLE_WORK_ROTATION], turn ? 84 : 12 * 5) << "7 a frame, or 1.2 x 4.32 cut";
        task_kill(twin);
        task_kill(old);
    }
}

TEST_F(ParticleTest, TheBurstParticleDrawsItsPictureAtItsBlendCentredOnItself)
{
    bench.scroll_to(0, 480);
    const struct {
        int32_t picture, blend;
        uint16_t cell;
        float cell_size;
        int preset;
    } cases[] = {{0, 0, 14, 80, 2}, {1, 1, 25, 120, 4}, {0, 7, 14, 80, 9}, {-1, 1, 25, 120, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "picture " << c.picture << " blend " << c.blend);
        ParticleInts p;
        p.picture = c.picture;
        p.blend = c.blend;
        p.start_scale = p.end_scale = 50;
        p.start_alpha = 255;
        p.peak = 255;
        p.cls = 2;
        p.layer = -7;
        Task* t = particle(p, 300, 700);
        EXPECT_EQ(t->anim_seq, c.cell);
        EXPECT_EQ(t->ints[1], c.preset);
        EXPECT_EQ(t->depth, TEST_DEPTH_BASE + 13);
        EXPECT_EQ(t->layer, -7);
        bench.step();
        ASSERT_EQ(bench.draws().size(), 1u);
        const BenchDraw& d = bench.draws()[0];
        EXPECT_EQ(d.blend, c.preset);
        EXPECT_EQ(d.texture, "01effect.png");
        const GpuVertex* q = d.quad(0);
        // The cell (32 texels here) at half scale, moved by half its size (80 or 120) times the scale.
        EXPECT_NEAR(q[0].x, std::floor(300.0f - c.cell_size * 0.25f), 1.0f);
        EXPECT_NEAR(q[0].y, std::floor(700.0f - 480.0f - c.cell_size * 0.25f), 1.0f);
        EXPECT_NEAR(q[2].x - q[0].x, 16.0f, 0.5f);
        EXPECT_EQ(q[0].colour >> 24, 255u);
        task_kill(t);
    }
}

// ---------------------------------------------------------------- shatter pieces

TEST_F(ParticleTest, AShatterPieceWaitsItsTwoDelaysInPlaceThenFliesAndTurns)
{
    for (uint32_t seed : {3u, 5000u, 22222u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        bench.seed(seed);
        const int first_wait = rng_below(6);
        const float vx = 300.0f / float(80 + rng_below(51));
        bench.seed(seed);
        ParticleInts p;
        p.picture = 2;
        p.vx = 300;
        p.life = 50;
        p.start_alpha = p.peak = 255;
        p.spin = 33;  // its start rotation when it turns with its velocity
        p.ahead = 4;  // the second delay, and its layer
        Task* t = bench.spawn(16, fx_shatter_piece_create, {.ints = p.list(), .x = 300, .y = 200});
        EXPECT_EQ(t->work[0], first_wait);
        EXPECT_FLOAT_EQ(t->floats[3], vx);
        EXPECT_EQ(t->layer, 4);
        EXPECT_EQ(t->anim_seq, 10);
        EXPECT_EQ(t->work[FX_PARTICLE_WORK_ROTATION], 33);
        const int waits = first_wait + 4;
        for (int n = 1; n <= waits; n++) {
            bench.step();
            EXPECT_EQ(t->x, 300.0f) << "update " << n;
        }
        bench.step();
        EXPECT_EQ(t->x, 300.0f + vx);
        EXPECT_EQ(t->work[FX_PARTICLE_WORK_ROTATION], 33 + int(std::min(vx * 4.32f, 180.0f)));
        // Drawn from set 27 on the field's tile picture, 26 x 20 about its middle.
        ASSERT_EQ(bench.draws().size(), 1u);
        EXPECT_EQ(bench.draws()[0].texture, "map00_1.png");
        task_kill(t);
    }
}

// ---------------------------------------------------------------- emitter

TEST_F(ParticleTest, APeriodicEmitterInViewEmitsEveryPeriodPlusOneUpdatesWhileItsConditionsHold)
{
    constexpr uint16_t FLAG = 140;
    EmitterParams e;
    e.period = 3;
    e.count = 2;
    e.life_min = e.life_max = 100;
    Task* t = emitter(e, 300, 200, {{FLAG, FLAG_OP_EQ, 0}});
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->queue_draw_fn, nullptr);
    EXPECT_EQ(t->work[FX_EMITTER_WORK_WARM_UP], 0);
    EXPECT_TRUE(particles().empty());
    std::vector<int> emitted_on;
    size_t seen = 0;
    for (int n = 1; n <= 14; n++) {
        if (n == 13)
            game_flags[FLAG] = 1;
        bench.step();
        if (particles().size() != seen) {
            EXPECT_EQ(particles().size(), seen + 2);
            emitted_on.push_back(n);
            seen = particles().size();
        }
    }
    EXPECT_EQ(emitted_on, (std::vector<int>{4, 8, 12}));
    EXPECT_EQ(t->state, 2) << "failed twice: paused";
    game_flags[FLAG] = 0;
    bench.step();
    EXPECT_EQ(t->state, 0);
    for (Task* p : particles()) {
        EXPECT_EQ(p->list, t->list);
        EXPECT_EQ(p->view, t->view);
        EXPECT_EQ(p->layer, FX_EMITTED_PARTICLE_LAYER);
        EXPECT_EQ(p->ints[1], 4) << "the emitter's blend mode 1";
    }
}

TEST_F(ParticleTest, AnEmitterOutsideTheViewWarmsUpWithParticlesOfTheRightAges)
{
    // Lives 30..50 and period 10: emissions at the warm-up counts 50, 40, 30, 20
    // and 10; a particle lives only when its life exceeds the count, and starts
    // that many steps old.
    EmitterParams e;
    e.period = 10;
    e.count = 12;
    e.life_min = 30;
    e.life_max = 50;
    e.vx_min = e.vx_max = 100;
    Task* t = emitter(e, 700, 200);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->work[FX_EMITTER_WORK_WARM_UP], 0);
    EXPECT_EQ(t->work[0], 0);
    std::vector<int> by_age(6, 0);
    for (Task* p : particles()) {
        const int ahead = p->ints[FX_PARTICLE_INT_AHEAD];
        ASSERT_TRUE(ahead == 10 || ahead == 20 || ahead == 30 || ahead == 40) << ahead;
        by_age[size_t(ahead / 10)]++;
        const int life = p->ints[FX_PARTICLE_INT_LIFE] + ahead;
        EXPECT_GT(life, ahead);
        EXPECT_LE(life, 50);
        EXPECT_FLOAT_EQ(p->x - 700.0f, float(ahead)) << "moved 1 a step";
    }
    EXPECT_EQ(by_age[1], 12) << "every life beats 10 and 20";
    EXPECT_EQ(by_age[2], 12);
    EXPECT_LT(by_age[4], 12);
    EXPECT_GT(by_age[4], 0);
    kill_particles();

    // Its first update in the view counts 1 of 11.
    bench.step(10);
    EXPECT_TRUE(particles().empty());
    bench.step();
    EXPECT_EQ(particles().size(), 12u);
}

TEST_F(ParticleTest, AOneShotEmitterEmitsOnItsFirstUpdateAndAgainAfterItsConditionsComeBack)
{
    constexpr uint16_t FLAG = 141;
    EmitterParams e;
    e.count = 3;
    e.life_min = 20;
    e.life_max = 40;
    // In the view, and outside it: a one-shot emitter's warm-up ends at 0 as the
    // periodic one's does, so that its later emissions make particles.
    for (float x : {300.0f, -200.0f}) {
        SCOPED_TRACE(testing::Message() << "at x " << x);
        Task* t = emitter(e, x, 200, {{FLAG, FLAG_OP_EQ, 0}});
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->work[FX_EMITTER_WORK_WARM_UP], 0);
        kill_particles();
        bench.step();
        EXPECT_EQ(particles().size(), 3u);
        bench.step(5);
        EXPECT_EQ(particles().size(), 3u) << "once";
        game_flags[FLAG] = 1;
        bench.step(2);
        game_flags[FLAG] = 0;
        bench.step();
        EXPECT_EQ(t->state, 0);
        bench.step();
        EXPECT_EQ(particles().size(), 6u);
        task_kill(t);
        kill_particles();
    }
}

TEST_F(ParticleTest, AnEmissionMakesItsDrawsInOrderWhateverItsAlphaBounds)
{
    // A start alpha bound of 0 or less, or a peak bound below the start, would be a
    // draw below nothing: the value is 0 but the draw is made, so every emission
    // takes 11 draws per particle (12 with a spin step).
    const struct {
        int32_t alpha, peak, turn;
        int draws;
    } cases[] = {{100, 255, 0, 11}, {0, 255, 0, 11}, {-3, 255, 0, 11}, {100, -5, 0, 11}, {100, 255, 1, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "alpha " << c.alpha << " peak " << c.peak << " turn " << c.turn);
        EmitterParams e;
        e.count = 4;
        e.alpha = c.alpha;
        e.peak = c.peak;
        e.turn = c.turn;
        e.spin_min = 2;
        e.spin_max = 9;
        e.area_w = 50;
        e.area_h = 30;
        Task* t = emitter(e, 300, 200);
        ASSERT_NE(t, nullptr);
        const uint32_t before = rng_state;
        fx_particle_emit(t);
        EXPECT_EQ(ObjectBench::rng_draws_between(before, rng_state), 4 * c.draws);
        const std::vector<Task*> made = particles();
        ASSERT_EQ(made.size(), 4u);
        for (Task* p : made) {
            const int32_t start = p->ints[8], peak = p->ints[9];
            EXPECT_GE(start, 0);
            EXPECT_LT(start, std::max(c.alpha, 1));
            if (c.peak < start)
                EXPECT_EQ(peak, start);
            else
                EXPECT_GE(peak, start);
            EXPECT_LE(peak, std::max(c.peak, start));
            EXPECT_GE(p->x, 300.0f);
            EXPECT_LE(p->x, 350.0f);
            if (c.turn == 1) {
                EXPECT_GE(p->ints[12], 2);
                EXPECT_LE(p->ints[12], 9);
            }
        }
        task_kill(t);
        kill_particles();
    }
}

TEST_F(ParticleTest, AnEmitterOfNoParticlesNeverMakesOne)
{
    EmitterParams e;
    e.period = 1;
    e.count = 0;
    emitter(e, 700, 200);
    emitter(e, 300, 200);
    bench.step(10);
    EXPECT_TRUE(particles().empty());
}

}  // namespace
