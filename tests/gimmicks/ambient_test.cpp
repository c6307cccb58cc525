// The ambient particles (174) with their motes and the effect emitter (153) on
// the object bench: where motes appear and what they draw from the generator,
// their fade and respawn bands, their end with their owner, their six quads,
// and the emitter's bursts on each rise of its conditions.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/game_flags.h"
#include "core/maths.h"
#include "effects/fx.h"
#include "gimmicks/ambient.h"
#include "render/view.h"
#include "support/object_bench.h"
#include "world/flags.h"

namespace {

// The placements in these tests require this flag to be 0, so their condition holds from the start
// and setting the flag to 1 breaks it.
constexpr uint16_t HOLD_FLAG = 700;

struct AmbientTest : ObjectBenchTest {
    // The motes exist as soon as this returns, with no frame stepped: the first test counts them
    // straight after the call.
    Task* ambient(int32_t speed_class = 0)
    {
        return bench.place({.type = 174, .params = {speed_class}, .conds = {{HOLD_FLAG, FLAG_OP_EQ, 0}}});
    }
    static std::vector<Task*> motes() { return ObjectBench::made_by(gim_ambient_particle_create); }
    static uint8_t alpha(const Task* t) { return t->sprite.corner_colours[0][3]; }
};

TEST_F(AmbientTest, TwentyEightMotesStartInTheirAreaAfterEightUpdatesFullyShown)
{
    // Taken before the placement, so the draws counted below are those of creation alone, 28 motes
    // at five each.
    const uint32_t seed = rng_state;
    Task* a = ambient(1);
    const std::vector<Task*> all = motes();
    ASSERT_EQ(all.size(), 28u);
    // Five draws per respawn, nothing else at creation.
    EXPECT_EQ(ObjectBench::rng_draws_between(seed, rng_state), 28 * 5);
    // Layer and picture sequence both follow from ints[0]: a 7 there gives layer 27 and sequence
    // 1.
    for (Task* m : all) {
        EXPECT_EQ(alpha(m), 255);
        EXPECT_EQ(m->state, GIM_MOTE_SHOWING);
        EXPECT_EQ(m->work[GIM_MOTE_WORK_AGE], 0);
        EXPECT_EQ(m->layer, m->ints[0] + 20);
        EXPECT_EQ(m->anim_seq, m->ints[0] % 6);
        EXPECT_EQ(m->list, a->list);
        // Eight steps of 1.44 along the direction from a grid point of the area.
        const float dir = m->floats[GIM_MOTE_FLOAT_DIRECTION];
        // Walks the mote back along its direction to the point where it was put down, 11.52 pixels
        // away.
        const float x0 = m->x - 8.0f * 1.44f * std::cos(dir), y0 = m->y - 8.0f * 1.44f * std::sin(dir);
        // std::remainder gives the signed distance to the nearest multiple of 20, so a start
        // rounded to just under a grid point still reads as almost 0, not as almost 20.
        EXPECT_NEAR(std::remainder(x0 - 640.0f, 20.0f), 0.0f, 0.01f);
        EXPECT_GE(x0, 660.0f - 0.01f);
        EXPECT_LE(x0, 1260.0f + 0.01f);
        EXPECT_GE(y0, 500.0f - 0.01f);
        EXPECT_LE(y0, 920.0f + 0.01f);
        const int32_t life = m->work[GIM_MOTE_WORK_LIFETIME];
        // With the two bounds below, a lifetime is 15 times a whole number from 12 to 21.
        EXPECT_EQ(life % 15, 0);
        EXPECT_GE(life, 180);
        EXPECT_LE(life, 315);
    }
}

TEST_F(AmbientTest, MotesOutsideTheInnerBandFadeAndRespawnElsewhereFadingIn)
{
    // Scroll (0, 0): every mote lies off the screen, so each leaves showing at once.
    ambient();
    bench.step();
    for (Task* m : motes())
        EXPECT_EQ(m->state, GIM_MOTE_FADING);
    bench.step();
    for (Task* m : motes()) {
        EXPECT_EQ(m->state, GIM_MOTE_SHOWING) << "outside the outer band: respawned at its first fading update";
        EXPECT_EQ(alpha(m), 0);
    }
    bench.step();
    for (Task* m : motes())
        EXPECT_EQ(alpha(m), 5) << "later generations fade in";
}

TEST_F(AmbientTest, MotesInViewAgeAndAllTurnDyingTheFrameTheirOwnerEnds)
{
    // The area spans 660 to 1260 by 500 to 920, so this scroll puts it at 20 to 620 by 20 to 440
    // on the screen.
    bench.scroll_to(640, 480);
    Task* a = ambient();
    bench.step(3);
    int ageing = 0;
    // A mote that has left the inner band is no longer showing and is not counted, hence a lower
    // bound and not all 28.
    for (Task* m : motes())
        ageing += m->state == GIM_MOTE_SHOWING && m->work[GIM_MOTE_WORK_AGE] == 3;
    EXPECT_GT(ageing, 10) << "most of the area lies inside the inner band";

    game_flags[HOLD_FLAG] = 1;
    EXPECT_EQ(bench.frames_until_end(a, 2), 1);
    for (Task* m : motes()) {
        EXPECT_EQ(m->state, GIM_MOTE_DYING);
        EXPECT_EQ(m->ptrs[0], nullptr);
    }
    game_flags[HOLD_FLAG] = 0;
    // Fading from 255 by 5 takes 51 updates, so 60 outlast even a mote that was fully shown.
    bench.step(60);
    EXPECT_TRUE(motes().empty()) << "none respawns: 255 by 5 to 0 at most";
}

TEST_F(AmbientTest, AMoteDrawsItselfAndItsFadingTrailFromTheTileSheet)
{
    bench.scroll_to(640, 480);
    ambient();
    bench.step();
    Task* m = motes()[0];
    const BenchDraw* mine = nullptr;
    // The first quad is 20 wide, so its left corner plus 10 is its centre, and adding the scroll
    // of 640 gives the room position the mote keeps.
    for (const BenchDraw& d : bench.draws())
        if (d.quad_count() == 6 && std::fabs(d.quad(0)[0].x + 10.0f + 640.0f - m->floats[GIM_MOTE_FLOAT_DRAWN_X]) < 0.01f)
            mine = &d;
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->texture, "map00_1.png");
    EXPECT_EQ(mine->blend, 4);
    const float sizes[6] = {20, 10, 6, 6, 6, 6};
    const uint32_t alphas[6] = {255, 235, 215, 195, 175, 155};
    for (size_t i = 0; i < 6; i++) {
        const GpuVertex* q = mine->quad(i);
        EXPECT_NEAR(q[2].x - q[0].x, sizes[i], 0.01f) << i;
        EXPECT_EQ(q[0].colour >> 24, alphas[i]) << i;
        // The drawn positions lie as x, y pairs, the mote's own first and its trail after it, so
        // quad i finds its x at twice i.
        EXPECT_NEAR(q[0].x + sizes[i] / 2 + 640.0f, m->floats[GIM_MOTE_FLOAT_DRAWN_X + 2 * i], 0.01f) << i;
    }
}

// ---------------------------------------------------------------- effect emitter

TEST_F(AmbientTest, EffectEmitterBurstsOnEachRiseOfItsConditionsWithACloudOnlyWhenAsked)
{
    const struct {
        int32_t dust;
        int clouds;
    } cases[] = {{1, 1}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dust);
        // Each case needs a bench without the emitter and particles of the case before.
        bench.stop();
        ASSERT_TRUE(bench.start());
        Task* e = bench.place({.type = 153,
                               .params = {c.dust, 0, 40, 20, 0, 255, 0, 0},
                               .conds = {{HOLD_FLAG, FLAG_OP_EQ, 0}},
                               .x = 200,
                               .y = 100});
        bench.step();
        EXPECT_EQ(e->state, GIM_EFFECT_EMITTER_FIRED);
        const int bursts = ObjectBench::count_made_by(fx_burst_particle_create);
        EXPECT_GT(bursts, 0);
        EXPECT_EQ(ObjectBench::count_made_by(fx_dust_cloud_create), c.clouds) << "40 x 20 / 160 puffs: one cloud";
        bench.step(3);
        EXPECT_EQ(ObjectBench::count_made_by(fx_burst_particle_create), bursts) << "once while they hold";
        // The emitter fires again only after its conditions have failed for an update and armed
        // it.
        game_flags[HOLD_FLAG] = 1;
        bench.step();
        EXPECT_EQ(e->state, GIM_EFFECT_EMITTER_ARMED);
        game_flags[HOLD_FLAG] = 0;
        bench.step();
        // The total doubles only because the particles of the first burst are still alive five
        // frames after it.
        EXPECT_EQ(ObjectBench::count_made_by(fx_burst_particle_create), 2 * bursts);
        game_flags[HOLD_FLAG] = 0;
    }
}

}  // namespace
