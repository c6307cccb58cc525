// The final guardian's light swarm and spirit figures: the motes' draws and
// schedule, converging and bursting, the stop, the flat batch; the figures'
// looks, rise, signals, sparks and glow.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/heap.h"
#include "core/maths.h"
#include "core/subslot.h"
#include "core/task_ref.h"
#include "guardians/guardian8/phase_effects.h"
#include "guardians/guardian8_fixture.h"

namespace {

bool stay(Task*)
{
    return true;
}

struct Guardian8SwarmTest : Guardian8Test {
    Task* c = nullptr;

    Guardian8SwarmTest() { device = true; }

    Task* owner()
    {
        // A stand-in for the controller in state 2: it only holds its sub-state.
        if (!c) {
            // The lambda is the create function and installs the idle update. The sub-state set
            // below doubles as the mailbox of the spirit figures: they overwrite anim_seq to
            // signal, which is how the tests see it.
            c = bench.spawn(15, [](Task* t) { t->update_fn = stay; });
            c->state = GUARDIAN8_DECISION;
            c->anim_seq = GUARDIAN8_SUB_WAIT;
        }
        return c;
    }
    Task* swarm(int32_t kind)
    {
        return bench.spawn(16, guardian8_light_swarm_create, {.ints = {kind}, .ptrs = {owner()}, .x = 320.0f, .y = 240.0f});
    }
    // Valid only for a living swarm that got its pool: the slot belongs to the pool, so the
    // reference must not be kept once the swarm has ended.
    static SubSlot& mote(Task* s, int i)
    {
        return static_cast<SubSlotPool*>(s->ptrs[GUARDIAN8_SWARM_PTR_POOL])->slots[i];
    }
    static int32_t state(Task* s, int i) { return mote(s, i).vars[GUARDIAN8_MOTE_VAR_STATE].i; }
};

// Draws a start makes from the generator's state now, which is left as it was.
struct StartDraws {
    // Raw draws, not final values: half is 0 to 8, colour 0 to 7, direction 0 to 63 and factor 0
    // to 2. The first two index the tables in the test below.
    int half, colour, direction, factor;
};
// Makes the four draws in the order a mote's start makes them, then puts the generator's state
// back so that the swarm meets the same numbers. Swapping two of the calls here would predict
// wrong values, since each draw advances the state.
StartDraws predict()
{
    const uint32_t kept = rng_state;
    StartDraws d;
    d.half = rng_below(9);
    d.colour = rng_below(8);
    d.direction = rng_below(64);
    d.factor = rng_below(3);
    rng_state = kept;
    return d;
}

TEST_F(Guardian8SwarmTest, AStartDrawsHalfSizeColourDirectionAndFactorInThatOrder)
{
    // Each of the three sizes stands three times and, below, each of the four colours twice, so
    // every size and every colour is equally likely although the order looks uneven.
    const float halves[9] = {1.2f, 1.5f, 1.0f, 1.5f, 1.2f, 1.0f, 1.5f, 1.0f, 1.2f};
    const uint8_t colours[8][3] = {{0, 255, 255}, {255, 255, 0}, {255, 255, 255}, {0, 80, 255},
                                   {0, 80, 255},  {0, 255, 255}, {255, 255, 255}, {255, 255, 0}};
    for (int32_t kind : {0, 1}) {
        SCOPED_TRACE(kind);
        for (uint32_t seed : {7u, 12345u}) {
            Task* s = swarm(kind);
            bench.step();  // mote 0 waits its delay of 0 and is due
            EXPECT_EQ(state(s, 0), GUARDIAN8_MOTE_START);
            // The seed is set after mote 0 has become due and right before the step that starts
            // it. Mote 1 still waits, so this one step makes exactly the four predicted draws.
            bench.seed(seed);
            const uint32_t before = rng_state;
            const StartDraws d = predict();
            bench.step();
            EXPECT_EQ(ObjectBench::rng_draws_between(before, rng_state), 4) << "one mote starts, four draws";
            const SubSlot& m = mote(s, 0);
            EXPECT_FLOAT_EQ(m.floats[GUARDIAN8_MOTE_FLOAT_HALF], halves[d.half]);
            EXPECT_EQ(m.vars[GUARDIAN8_MOTE_VAR_RED].i, colours[d.colour][0]);
            EXPECT_EQ(m.vars[GUARDIAN8_MOTE_VAR_GREEN].i, colours[d.colour][1]);
            EXPECT_EQ(m.vars[GUARDIAN8_MOTE_VAR_BLUE].i, colours[d.colour][2]);
            // The 64 directions are 5.625 degrees apart, a full turn of 360. Direction 16 is 90
            // degrees, which puts a mote of kind 0 at x 320, y 240 + 800 = 1040.
            const float a = float(d.direction) * 5.625f * 3.14159265f / 180.0f;
            const float n = float(d.factor + 1);
            // Kind 0 starts on a circle of 800 px around the centre at full alpha and flies in;
            // kind 1 starts at the centre with alpha 0 and flies out. The factor is 1, 2 or 3
            // times a base: 0.025, 0.05 or 0.075 for kind 0.
            if (kind == 0) {
                EXPECT_EQ(state(s, 0), GUARDIAN8_MOTE_CONVERGING);
                EXPECT_NEAR(m.x, 320.0f + 800.0f * std::cos(a), 1e-3f);
                EXPECT_NEAR(m.y, 240.0f + 800.0f * std::sin(a), 1e-3f);
                EXPECT_FLOAT_EQ(m.floats[GUARDIAN8_MOTE_FLOAT_FACTOR], n * 0.025f);
                EXPECT_EQ(m.vars[GUARDIAN8_MOTE_VAR_ALPHA].i, 255);
            } else {
                EXPECT_EQ(state(s, 0), GUARDIAN8_MOTE_BURSTING);
                EXPECT_FLOAT_EQ(m.x, 320.0f);
                EXPECT_FLOAT_EQ(m.y, 240.0f);
                EXPECT_FLOAT_EQ(m.floats[GUARDIAN8_MOTE_FLOAT_FACTOR], n * 0.074f);
                EXPECT_EQ(m.vars[GUARDIAN8_MOTE_VAR_ALPHA].i, 0);
            }
            EXPECT_EQ(s->work[GUARDIAN8_SWARM_WORK_LIVE], 1);
            task_kill_with_destroy(s);
        }
    }
}

TEST_F(Guardian8SwarmTest, MoteIStartsAfterTwoIFramesAndMotesComeBackWhileRunning)
{
    Task* s = swarm(0);
    const auto* pool = static_cast<const SubSlotPool*>(s->ptrs[GUARDIAN8_SWARM_PTR_POOL]);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->count, 256);
    EXPECT_EQ(s->depth, DEPTH_BASE - 1);
    const int watched[] = {0, 1, 37, 255};
    int started[4] = {-1, -1, -1, -1};
    bool arrived = false, restarted = false, faded = false;
    // 600 frames are enough for the last mote: by 2 i + 2, mote 37 starts on frame 76 and mote 255
    // on frame 512.
    for (int f = 1; f <= 600; f++) {
        bench.step();
        for (int k = 0; k < 4; k++)
            if (started[k] < 0 && state(s, watched[k]) == GUARDIAN8_MOTE_CONVERGING)
                started[k] = f;
        const SubSlot& m0 = mote(s, 0);
        const float dx = m0.x - 320.0f, dy = m0.y - 240.0f, d = std::sqrt(dx * dx + dy * dy);
        // Inside 200 px the alpha falls in proportion to the distance and is cut to a whole
        // number. At 100 px it is 255 - 100 x 255 / 200 = 127.5, so 127.
        if (state(s, 0) == GUARDIAN8_MOTE_CONVERGING && d < 200.0f) {
            EXPECT_EQ(m0.vars[GUARDIAN8_MOTE_VAR_ALPHA].i, int32_t(255.0f - (200.0f - d) * 255.0f / 200.0f));
            faded = true;
        }
        arrived = arrived || state(s, 0) == GUARDIAN8_MOTE_START;
        restarted = restarted || (arrived && state(s, 0) == GUARDIAN8_MOTE_CONVERGING);
    }
    for (int k = 0; k < 4; k++)
        EXPECT_EQ(started[k], 2 * watched[k] + 2) << "mote " << watched[k];
    EXPECT_TRUE(faded);
    EXPECT_TRUE(arrived) << "mote 0 reaches the point within 10 px";
    EXPECT_TRUE(restarted) << "and flies in again while the swarm runs";
    EXPECT_TRUE(s->active);
}

// Stopped early, the swarm keeps its motes going: those still waiting start
// once at their delay, none starts again, and it ends the first frame none is
// live.
TEST_F(Guardian8SwarmTest, StoppedNoMoteStartsAgainButWaitingOnesStillStartOnce)
{
    Task* s = swarm(1);
    // By frame 30 motes 0 to 14 have started, the last of them on frame 2 x 14 + 2 = 30. The check
    // at the end asks for a start only from mote 17 on, a little clear of that border.
    bench.step(30);
    // State 1 is the stopped state, the same one the swarm enters by itself when its controller is
    // gone.
    s->state = 1;
    const TaskRef alive(s);
    int starts[256] = {};
    int32_t before[256];
    for (int i = 0; i < 256; i++)
        before[i] = state(s, i);
    int last_live = -1, frames = 0;
    while (alive.alive() && frames < 2000) {
        // Read before the step because the swarm may be gone after it. At the end it holds the
        // count of the last frame the swarm survived, and a value above 0 shows that it did not
        // linger with no mote live.
        last_live = s->work[GUARDIAN8_SWARM_WORK_LIVE];
        bench.step();
        frames++;
        if (!alive.alive())
            break;
        for (int i = 0; i < 256; i++) {
            const int32_t now = state(s, i);
            // A start is the change into bursting, not the state itself, which lasts many frames.
            if (now == GUARDIAN8_MOTE_BURSTING && before[i] != GUARDIAN8_MOTE_BURSTING)
                starts[i]++;
            before[i] = now;
        }
    }
    ASSERT_FALSE(alive.alive());
    EXPECT_GT(last_live, 0) << "it ends in the frame whose count is 0";
    // Frames are counted from the stop, so mote 255 starts 512 - 30 = 482 steps into the loop and
    // its flight takes the count past 500.
    EXPECT_GT(frames, 500) << "mote 255 starts at frame 512";
    for (int i = 0; i < 256; i++) {
        SCOPED_TRACE(i);
        EXPECT_LE(starts[i], 1);
        if (i > 16)
            EXPECT_EQ(starts[i], 1) << "a mote waiting at the stop starts once";
    }
}

TEST_F(Guardian8SwarmTest, TheControllerGoneStopsTheSwarm)
{
    Task* s = swarm(0);
    bench.step(3);
    // c is the controller that owner() made for the swarm; the swarm must notice its loss by
    // itself on the next step.
    task_kill_with_destroy(c);
    bench.step();
    EXPECT_EQ(s->state, 1);
}

// A pool the heap cannot give: the swarm ends at once and draws nothing.
TEST_F(Guardian8SwarmTest, WithoutItsPoolTheSwarmEndsAtOnce)
{
    // The controller is made before the heap is filled, so that only the swarm is created under
    // the shortage.
    owner();
    std::vector<void*> held;
    // Blocks are taken from 16 MB down to 64 bytes, halving the size whenever no further block of
    // it can be had. Large blocks go first and the smaller ones fill the gaps, until nothing of 64
    // bytes or more is left for the pool.
    for (uint32_t size = 1u << 24; size >= 64; size /= 2)
        while (void* p = heap_alloc(main_heap, size))
            held.push_back(p);
    Task* s = swarm(0);
    const bool no_pool = s->ptrs[GUARDIAN8_SWARM_PTR_POOL] == nullptr;
    // The blocks go back before the assertion, which would otherwise leave the test with the heap
    // still full if it failed.
    for (void* p : held)
        heap_free(p);
    ASSERT_TRUE(no_pool);
    EXPECT_EQ(bench.frames_until_end(s, 5), 1);
}

TEST_F(Guardian8SwarmTest, LiveMotesAreOneFlatBatchOfSquares)
{
    Task* s = swarm(0);
    // After 41 steps the motes with 2 i + 2 up to 41 have started, which is motes 0 to 19, and
    // none has finished yet: 20 live.
    bench.step(41);
    const int32_t live = s->work[GUARDIAN8_SWARM_WORK_LIVE];
    ASSERT_EQ(live, 20);
    const BenchDraw* batch = nullptr;
    // The batch is recognised by its stage, its blend and one quad for each live mote.
    for (const BenchDraw& d : bench.draws())
        if (d.stage == 3 && d.blend == 2 && d.quad_count() == size_t(live))
            batch = &d;
    ASSERT_NE(batch, nullptr);
    const SubSlot& m = mote(s, 0);
    const float h = m.floats[GUARDIAN8_MOTE_FLOAT_HALF];
    const GpuVertex* q = batch->quad(0);
    // Quad 0 is mote 0. Corner 0 carries the left edge and corner 2 the bottom one, each half a
    // size from the centre.
    EXPECT_NEAR(q[0].x, m.x - h, 1e-3f);
    EXPECT_NEAR(q[2].y, m.y + h, 1e-3f);
    const uint32_t a = uint32_t(m.vars[GUARDIAN8_MOTE_VAR_ALPHA].i);
    // Alpha is in the top byte, then red, green and blue. A full-alpha mote of colour 0, 80, 255
    // packs to 0xFF0050FF.
    EXPECT_EQ(q[0].colour, a << 24 | uint32_t(m.vars[GUARDIAN8_MOTE_VAR_RED].i) << 16 |
                               uint32_t(m.vars[GUARDIAN8_MOTE_VAR_GREEN].i) << 8 |
                               uint32_t(m.vars[GUARDIAN8_MOTE_VAR_BLUE].i));
}

// ---- the spirit figures ----

struct Guardian8SpiritTest : Guardian8SwarmTest {
    Task* figure(int32_t kind, int32_t second)
    {
        return bench.spawn(15, guardian8_spirit_create, {.ints = {kind, second}, .ptrs = {owner()}});
    }
    static SubSlot& spark(Task* f, int i)
    {
        return static_cast<SubSlotPool*>(f->ptrs[GUARDIAN8_SPIRIT_PTR_POOL])->slots[i];
    }
};

TEST_F(Guardian8SpiritTest, TintCellPlaceAndHoldFollowTheKindAndFlag)
{
    struct Case {
        int32_t kind, second;
        int32_t r, g, b;
        uint16_t cell;
        float x;
        uint16_t orient;
        int32_t hold;
        float glow_x;
    };
    // Kinds 0 to 2 differ only in tint and in cell, which is 9 plus the kind. The second figure
    // stands further left with another orientation, holds for 20 frames instead of 80 and has a
    // black tint.
    const Case cases[] = {
        {0, 0, 40, 25, 255, 9, 335.0f, 0, 80, 4.0f},
        {1, 0, 240, 80, 115, 10, 335.0f, 0, 80, 4.0f},
        {2, 0, 80, 240, 195, 11, 335.0f, 0, 80, 4.0f},
        {4, 1, 0, 0, 0, 12, 265.0f, 8192, 20, 28.0f},
    };
    bench.scroll_to(0.0f, 0.0f);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.kind);
        // Sounds from the case before would spoil the count of one, so the record is emptied
        // first.
        bench.sounds.clear();
        Task* f = figure(k.kind, k.second);
        EXPECT_EQ(f->work[GUARDIAN8_SPIRIT_WORK_TINT], k.r);
        EXPECT_EQ(f->work[GUARDIAN8_SPIRIT_WORK_TINT + 1], k.g);
        EXPECT_EQ(f->work[GUARDIAN8_SPIRIT_WORK_TINT + 2], k.b);
        EXPECT_EQ(f->anim_seq, k.cell);
        EXPECT_FLOAT_EQ(f->x, k.x);
        EXPECT_FLOAT_EQ(f->y, 170.0f);
        EXPECT_EQ(f->orient, k.orient);
        EXPECT_EQ(f->work[GUARDIAN8_SPIRIT_WORK_HOLD], k.hold);
        EXPECT_FLOAT_EQ(f->floats[GUARDIAN8_SPIRIT_FLOAT_GLOW_X], k.glow_x);
        EXPECT_EQ(f->depth, DEPTH_BASE + 4);
        ASSERT_EQ(bench.sounds.size(), 1u);
        EXPECT_EQ(bench.sounds[0].id, 98);
        EXPECT_FLOAT_EQ(bench.sounds[0].pitch, -125.0f);
        task_kill_with_destroy(f);
    }
}

// The first figure signals the frame it is fully shown, still rising; it goes
// up to screen y 80, holds 80 frames and fades; sparks fall from its feet.
TEST_F(Guardian8SpiritTest, TheFirstSignalsWhenFullyShownThenRisesHoldsAndFades)
{
    bench.scroll_to(0.0f, 0.0f);
    Task* f = figure(0, 0);
    const TaskRef alive(f);
    // Alpha rises by 5 a frame: 50 steps give 250, and frame 51 reaches 255 and sends the signal.
    bench.step(50);
    EXPECT_EQ(f->sprite.corner_colours[0][3], 250);
    EXPECT_EQ(c->anim_seq, GUARDIAN8_SUB_WAIT);
    bench.step();
    EXPECT_EQ(f->sprite.corner_colours[0][3], 255);
    EXPECT_EQ(c->anim_seq, GUARDIAN8_SUB_FIGURE_SHOWN) << "on frame 51";
    EXPECT_EQ(f->state, GUARDIAN8_SPIRIT_RISING);
    EXPECT_GT(f->y, 80.0f) << "still rising";
    // The speed is negative because the figure moves up towards smaller y. It may overshoot -0.5
    // by less than 0.0125 before the acceleration stops.
    EXPECT_LE(f->floats[GUARDIAN8_SPIRIT_FLOAT_SPEED], -0.5f) << "it stops speeding up past -0.5";
    EXPECT_GT(f->floats[GUARDIAN8_SPIRIT_FLOAT_SPEED], -0.5f - 0.0125f);
    // The sub-state is put back so that a second signal, wrongly sent at the end, would show in
    // the last check.
    c->anim_seq = GUARDIAN8_SUB_WAIT;
    ASSERT_TRUE(run_to(f, GUARDIAN8_SPIRIT_HOLDING, 400));
    // The hold begins on the frame that carries the figure past 80, so y ends a little less than
    // 80 instead of exactly on it.
    EXPECT_LT(f->y, 80.0f);
    const float top = f->y;
    int held = 0;
    while (f->state == GUARDIAN8_SPIRIT_HOLDING && held < 200) {
        bench.step();
        held++;
    }
    EXPECT_EQ(held, 80);
    EXPECT_FLOAT_EQ(f->y, top);
    // At 5 a frame the alpha needs 255 / 5 = 51 frames to reach 0, which is the least the end can
    // take.
    const int lasted = bench.frames_until_end(f, 600);
    EXPECT_GE(lasted, 51) << "the fade takes 51 frames, the sparks may take longer";
    EXPECT_FALSE(alive.alive());
    EXPECT_EQ(c->anim_seq, GUARDIAN8_SUB_WAIT) << "only the second figure signals as it ends";
}

TEST_F(Guardian8SpiritTest, SparksStartEveryThirtyTwoFramesFromTheFeetAndFallSpinning)
{
    bench.scroll_to(0.0f, 0.0f);
    for (int32_t second : {0, 1}) {
        SCOPED_TRACE(second);
        Task* f = figure(second ? 4 : 1, second);
        bench.step();
        const SubSlot& s0 = spark(f, 0);
        EXPECT_EQ(s0.vars[GUARDIAN8_SPARK_VAR_STATE].i, 0);
        // The first step already turns the spark by 3.25 degrees. The two figures' sparks spin in
        // opposite ways, and the first figure's angle wraps below 0 to 356.75.
        EXPECT_FLOAT_EQ(s0.floats[GUARDIAN8_SPARK_FLOAT_ANGLE], second ? 3.25f : 360.0f - 3.25f);
        // A spark starts within 4 px either side of the foot. With x at 335 that is 337 to 345 for
        // the first figure, and with 265 it is 294 to 302 for the second.
        const float foot = f->x + (second ? 33.0f : 6.0f) - 4.0f;
        EXPECT_GE(s0.x, foot);
        EXPECT_LE(s0.x, foot + 8.0f);
        EXPECT_EQ(f->work[GUARDIAN8_SPIRIT_WORK_LIVE], 1);
        // This makes 32 frames in all. Spark 1 is still waiting then and starts on the next, as
        // spark 0 started on frame 1.
        bench.step(31);
        EXPECT_EQ(spark(f, 1).vars[GUARDIAN8_SPARK_VAR_STATE].i, GUARDIAN8_SPARK_WAITING);
        bench.step();
        EXPECT_EQ(spark(f, 1).vars[GUARDIAN8_SPARK_VAR_STATE].i, 0) << "spark 1 at frame 33";
        EXPECT_GT(s0.y, f->y + 30.0f) << "sparks fall while the figure rises";
        EXPECT_EQ(f->work[GUARDIAN8_SPIRIT_WORK_LIVE], 2);
        task_kill_with_destroy(f);
    }
}

TEST_F(Guardian8SpiritTest, TheSecondSignalsOnlyAsItEndsAfterItsSparks)
{
    Task* f = figure(4, 1);
    const TaskRef alive(f);
    // Sixty steps go past frame 51, where the first figure would have signalled, so a signal tied
    // to full alpha would be caught here.
    bench.step(60);
    EXPECT_EQ(f->state, GUARDIAN8_SPIRIT_RISING);
    EXPECT_EQ(c->anim_seq, GUARDIAN8_SUB_WAIT);
    ASSERT_TRUE(run_to(f, GUARDIAN8_SPIRIT_FADING, 600));
    bool sparks_outlived_fade = false;
    while (alive.alive()) {
        EXPECT_EQ(c->anim_seq, GUARDIAN8_SUB_WAIT);
        // The figure itself has faded out while work[2] is still above 0; its end, and with it the
        // signal, has to wait for that to run out.
        sparks_outlived_fade = sparks_outlived_fade || (f->sprite.corner_colours[0][3] == 0 && f->work[2] > 0);
        bench.step();
    }
    EXPECT_TRUE(sparks_outlived_fade) << "a spark still falling holds the end back";
    EXPECT_EQ(c->anim_seq, GUARDIAN8_SUB_FIGURES_DONE);
}

TEST_F(Guardian8SpiritTest, TheGlowIsOneAdditiveBatchOfTwoCellsAndTheLiveSparks)
{
    bench.scroll_to(0.0f, 0.0f);
    Task* f = figure(1, 0);
    // Sparks have started on frames 1 and 33, so two are live. With the two glow cells that makes
    // the four quads looked for below. The alpha is still short of 255, so the colour check also
    // covers the fade.
    bench.step(40);
    ASSERT_EQ(f->work[GUARDIAN8_SPIRIT_WORK_LIVE], 2);
    const BenchDraw* glow = nullptr;
    for (const BenchDraw& d : bench.draws())
        if (d.blend == 4 && d.quad_count() == 4)
            glow = &d;
    ASSERT_NE(glow, nullptr);
    const uint8_t a = f->sprite.corner_colours[0][3];
    EXPECT_EQ(glow->quad(0)[0].colour, uint32_t(a) << 24 | 240u << 16 | 80u << 8 | 115u) << "the tint, faded";
    EXPECT_NEAR(glow->quad(0)[0].x, f->x + 4.0f, 1e-3f);
    const float first_y[3] = {13.0f, 14.0f, 14.0f};
    // The cell drawn is the one before the counter's present value, going round in three: a
    // counter of 0 means cell 2 was shown, and 1 means cell 0.
    const int32_t shown = (f->work[GUARDIAN8_SPIRIT_WORK_PULSE] + 2) % 3;
    EXPECT_NEAR(glow->quad(0)[0].y, f->y + first_y[shown], 1e-3f);
    // The glow is drawn in the tint, here with red 240, so a 0 in the sprite's first channel shows
    // that drawing it left the sprite's colours as they were.
    EXPECT_EQ(f->sprite.corner_colours[0][0], 0) << "the figure's own colours come back";
}

}  // namespace
