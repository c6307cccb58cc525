// Sparks, glows, fans and defeat effects on the real OpenGL executor (headless),
// from an effect sheet drawn here: each shows, added to what lies below, where
// its object stands, and is gone once its object ends. With VT_FRAME_DIR set,
// the frames are written there as PNG files for a person to look at.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/drawq.h"
#include "core/task.h"
#include "effects/fx.h"
#include "effects/sparks.h"
#include "effects_env.h"
#include "support/object_bench.h"

namespace {

constexpr int SHEET = 1024;
constexpr int GRID_Y = 64;  // set 26's cells start below the defeat effect's row

struct Sheet {
    std::vector<uint8_t> px = std::vector<uint8_t>(size_t(SHEET) * SHEET * 4, 0);
    void put(int x, int y, uint8_t r, uint8_t g, uint8_t b, float a)
    {
        if (a <= 0.0f)
            return;
        uint8_t* p = &px[(size_t(y) * SHEET + size_t(x)) * 4];
        p[0] = r;
        p[1] = g;
        p[2] = b;
        p[3] = uint8_t(std::min(a, 1.0f) * 255.0f);
    }
};

// The defeat effect's six 60 x 60 pictures in the top row: a ring widening and
// fading frame by frame; 32 x 32 spark cells below it, each a soft star (the
// cells of kind 4 a streak, so its turn shows); the fan's glow in set 222's cell 5.
std::vector<uint8_t> effect_sheet()
{
    Sheet s;
    for (int f = 0; f < 6; f++) {
        const float radius = 8.0f + 4.0f * float(f), fade = 1.0f - float(f) / 7.0f;
        for (int y = 0; y < 60; y++)
            for (int x = 0; x < 60; x++) {
                const float d = std::hypot(float(x) - 29.5f, float(y) - 29.5f);
                const float ring = 1.0f - std::fabs(d - radius) / 4.0f;
                const float core = (1.0f - d / radius) * 0.6f;
                s.put(60 * f + x, y, 255, 170, 70, std::max(ring, core) * fade);
            }
    }
    for (int cell = 0; cell < 112; cell++) {
        const int x0 = cell % 32 * 32, y0 = GRID_Y + cell / 32 * 32;
        const bool streak = cell >= 99 && cell <= 102;
        const uint8_t g = uint8_t(200 + cell * 13 % 56), b = uint8_t(80 + cell * 29 % 176);
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 32; x++) {
                const float dx = std::fabs(float(x) - 15.5f), dy = std::fabs(float(y) - 15.5f);
                const float a = streak ? (1.0f - dx / 15.0f) * (1.0f - dy / 4.0f)
                                       : std::pow(std::max(0.0f, 1.0f - std::hypot(dx, dy) / 15.0f), 1.5f) +
                                             (dx < 1.5f || dy < 1.5f ? 0.3f * (1.0f - std::max(dx, dy) / 15.0f) : 0.0f);
                s.put(x0 + x, y0 + y, 255, g, b, a);
            }
    }
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++)
            s.put(5 * 64 + x, 512 + y, 200, 220, 255,
                  std::pow(std::max(0.0f, 1.0f - std::hypot(float(x) - 31.5f, float(y) - 31.5f) / 31.0f), 2.0f));
    return s.px;
}

struct SparksGlTest : ::testing::Test {
    ObjectBench bench;
    std::vector<uint8_t> frame;

    void SetUp() override
    {
        ASSERT_TRUE(bench.start({.gl = true}));
        bench.anim_grid(FX_EFFECT_SET, 112, 32, 32, 32, 0, GRID_Y);
        bench.anim_grid(FX_EFFECT2_SET, 6, 64, 64, 6, 0, 512);
        bench.set_system_texture(1, SHEET, SHEET, effect_sheet());
        // A frame is presented only when something is queued for drawing: this
        // keeps presenting once the effects have ended.
        bench.create(0, [](Task* t) {
            t->queue_draw_fn = drawq_enqueue_self;
            t->draw_fn = [](Task*) {};
            t->depth = -100;
        });
    }
    void TearDown() override { bench.stop(); }

    // Reads the frame just drawn, and writes it when asked to.
    void take(const char* name)
    {
        ASSERT_TRUE(bench.read_frame(frame));
        if (const char* dir = std::getenv("VT_FRAME_DIR")) {
            EXPECT_TRUE(bench.save_frame_png(std::string(dir) + "/" + name));
        }
    }
    int brightness(int x, int y) const
    {
        const uint8_t* p = &frame[(size_t(y) * 640 + size_t(x)) * 4];
        return p[0] + p[1] + p[2];
    }
};

TEST_F(SparksGlTest, EachSparkKindAndTheGlowsLightTheScreenWhereTheyStand)
{
    bench.player(0, 176);  // centre (20, 200): every spark sits on its box's left edge
    Task* struck = bench.create(16, [](Task*) {});
    struck->hit_kind = BENCH_ATTR_MAIN_WEAPON;
    for (int k = 0; k < 5; k++)
        fx_spawn_hit_spark(struck, 100.0f + 110.0f * float(k), 160.0f, 80.0f, 80.0f, uint8_t(k));
    for (uint32_t seed : {11u, 1234u, 20000u, 31000u}) {
        bench.seed(seed);
        fx_spawn_spark_k4(120.0f + 120.0f * float(seed % 4), 330.0f);
    }
    for (int i = 0; i < 12; i++)
        fx_spawn_glow_particle(320, 420, 1.5f, float(i) * 3.14159265f / 6.0f);
    bench.step(6);
    take("sparks.png");
    // Kind 0 sits 30 pixels in from its box's left edge at (110, 200), its 32-pixel
    // cell drawn from 10 up and left of there; kind 1 at (225, 200), from 20 up and left.
    EXPECT_GT(brightness(116, 206), 200) << "kind 0";
    EXPECT_GT(brightness(221, 196), 200) << "kind 1";
    EXPECT_EQ(brightness(600, 40), 0) << "nothing up here";
    bench.step(20);
    take("sparks_gone.png");
    EXPECT_EQ(brightness(116, 206), 0) << "the sparks have ended";
}

TEST_F(SparksGlTest, FansShowTheirGlowAndTheirParticles)
{
    fx_spawn_particle_fan(160, 240, 0, 0);
    fx_spawn_particle_fan(320, 240, 90, 1);
    fx_spawn_particle_fan(480, 240, 200, 2);
    bench.step(8);
    take("fan.png");
    EXPECT_GT(brightness(160, 240), 150);
    EXPECT_GT(brightness(480, 240), 150);
    EXPECT_EQ(brightness(320, 40), 0);
}

TEST_F(SparksGlTest, TheDefeatEffectShowsItsSixPicturesAndIsGoneAfterTwentyFourFrames)
{
    Task* beaten = bench.create(16, [](Task*) {});
    fx_spawn_defeat_effect(0, beaten, 0, 0, 200, 240, 0);
    fx_spawn_defeat_effect(2, beaten, 0, 0, 440, 240, 0);
    bench.step();
    take("defeat_01.png");
    EXPECT_GT(brightness(209, 240), 200) << "the first ring, radius 8";
    EXPECT_GT(brightness(444, 240), 100) << "the small one, half the size";
    bench.step(11);
    take("defeat_12.png");
    EXPECT_GT(brightness(200 + 20, 240), 150) << "the fourth picture's ring, radius 20";
    bench.step(11);
    take("defeat_23.png");
    bench.step();
    take("defeat_24.png");
    EXPECT_EQ(brightness(209, 240), 0) << "gone on its 24th update";
    EXPECT_TRUE(ObjectBench::made_by(fx_defeat_effect_create).empty());
}

}  // namespace
