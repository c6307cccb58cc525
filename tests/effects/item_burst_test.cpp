// The used-item burst: its kinds (picture, particles, colour), the side and throw
// by the player's facing, the particles' three draws and their ring, the picture's
// fade and its flight off the screen, the count that ends it after 28 frames, and
// its draw (the picture, then one triangle list).
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/subslot.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "effects/fx.h"
#include "effects/item_burst.h"
#include "effects_env.h"
#include "platform/gpu.h"

namespace {

// Steps the burst task on the bench and compares its fields and recorded draws with values worked
// out by hand. The task holds the picture, its position and its throw; a pool of sub-slots in
// ptrs[0] holds the particles as offsets from that position. The two run on separate clocks, so
// the picture can vanish while the particles keep the task alive. Where a burst may have ended, a
// TaskRef is asked instead of reading the Task pointer.
constexpr float DEG = 3.14159265f / 180.0f;

struct ItemBurstTest : EffectsTest {
    void SetUp() override
    {
        EffectsTest::SetUp();
        bench.anim_grid(3, 32, 16, 16, 8);  // "weapon": cells 21 and 23
    }
    Task* burst(int32_t kind, int32_t side, float x = 300, float y = 200)
    {
        return bench.spawn(15, fx_item_burst_create, {.ints = {kind, side}, .x = x, .y = y});
    }
    static const SubSlotPool* pool(const Task* t) { return static_cast<const SubSlotPool*>(t->ptrs[0]); }
    // A slot's t.i is its own state: 0 while the particle moves outward, something else once it
    // fades. Inactive slots are left out whatever their state.
    static int live(const Task* t, int state)
    {
        int n = 0;
        for (int i = 0; i < pool(t)->count; i++)
            n += pool(t)->slots[i].active && pool(t)->slots[i].t.i == state;
        return n;
    }
};

TEST_F(ItemBurstTest, EachKindHasItsPictureParticlesAndColour)
{
    const struct {
        int32_t kind;
        uint16_t cell;
        int particles;
        int32_t red, green, blue;
        // The task's own state at creation: 0 with a picture to run, 1 without one. Kind -3
        // expects the same values as kind 2.
        int state;
    } cases[] = {
        {0, 21, 18, 240, 170, 60, 0}, {1, 23, 30, 220, 220, 220, 0}, {2, 0, 24, 200, 200, 255, 1},
        {-3, 0, 24, 200, 200, 255, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        Task* t = burst(c.kind, 0);
        EXPECT_EQ(t->anim_seq, c.cell);
        EXPECT_EQ(pool(t)->count, c.particles);
        EXPECT_EQ(live(t, 0), c.particles);
        EXPECT_EQ(t->work[2], c.red);
        EXPECT_EQ(t->work[3], c.green);
        EXPECT_EQ(t->work[4], c.blue);
        EXPECT_EQ(t->state, c.state);
        EXPECT_EQ(t->depth, TEST_CREATURE_DEPTH);
        EXPECT_EQ(t->life, 0);
        task_kill_with_destroy(t);
    }
}

TEST_F(ItemBurstTest, ThePlayersBurstStartsOnItsFrontAndIsThrownBackward)
{
    bench.player(200, 300);
    // The start lies 10 pixels to the front of the player's x + 20: 200 + 20 + 10 = 230 facing
    // right, 200 + 20 - 10 = 210 facing left. The throw has the opposite sign.
    const struct {
        bool right;
        float x, vx;
    } cases[] = {{true, 230, -4}, {false, 210, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.right ? "facing right" : "facing left");
        bench.player_face(c.right);
        fx_spawn_player_item_burst(1);
        Task* t = only(fx_item_burst_create);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->list, 15);
        EXPECT_EQ(t->ints[1], c.right ? 0 : 1);
        EXPECT_EQ(t->x, c.x);
        EXPECT_EQ(t->y, 316.0f);
        bench.step();
        EXPECT_EQ(t->x, c.x + c.vx);
        EXPECT_EQ(t->y, 316.0f - 5.0f);
        // The climb loses 0.25 after the move, not before it: 316 - 5 = 311, then 311 - 4.75 =
        // 306.25.
        EXPECT_EQ(t->floats[3], -4.75f) << "falling back";
        bench.step();
        EXPECT_EQ(t->y, 316.0f - 5.0f - 4.75f);
        task_kill_with_destroy(t);
    }
}

TEST_F(ItemBurstTest, EachParticleTakesThreeDrawsAndEasesOutToItsRing)
{
    bench.seed(4321);
    Task* t = burst(0, 0);
    uint32_t x = 4321;
    // Stores the new 15-bit state but returns one further, unsaved step of it modulo 32767. From
    // 4321 the state becomes 13258 and the result 4395, whose low five bits are 11, so the first
    // heading is 11 x 11.25 = 123.75 degrees.
    auto step = [&x] {
        x = (x * 109 + 1021) & 0x7FFF;
        return (x * 109 + 1021) % 32767;
    };
    for (int i = 0; i < 18; i++) {
        SCOPED_TRACE(i);
        // Declarators are evaluated left to right, which keeps the draws in the burst's order:
        // heading, size, ring. The ring c gives runs from 40 to 88.4375 pixels.
        const uint32_t a = step() & 31, b = step() % 10, c = step() & 31;
        const SubSlot& s = pool(t)->slots[i];
        EXPECT_FLOAT_EQ(s.floats[0], float(a) * 11.25f * DEG);
        EXPECT_EQ(s.floats[1], b == 1 || b == 5 ? 3.0f : b == 3 || b == 4 || b == 7 ? 2.0f : 1.0f);
        EXPECT_EQ(s.floats[2], 40.0f + 1.5625f * float(c));
        EXPECT_EQ(s.x, 0.0f);
    }
    bench.step();
    const SubSlot& s = pool(t)->slots[0];
    const float r = s.floats[2] * 0.025f;
    EXPECT_FLOAT_EQ(s.floats[3], r);
    EXPECT_NEAR(s.x, r * std::cos(s.floats[0]), 1e-5);
    EXPECT_NEAR(s.y, r * std::sin(s.floats[0]), 1e-5);
}

TEST_F(ItemBurstTest, ParticlesOnlyAreCountedTwentyEightFramesAndTheBurstEndsOnTheNext)
{
    Task* t = burst(2, 0);
    const TaskRef held(t);
    for (int update = 1; update <= 28; update++) {
        bench.step();
        SCOPED_TRACE(testing::Message() << "update " << update);
        ASSERT_TRUE(held.alive());
        EXPECT_EQ(t->work[1], 24);
        // The 11th update changes the state with alpha still 255, and the 12th takes off the first
        // 15. Seventeen such steps reach 0 on update 28, yet the slots stay counted and drawn
        // until the burst ends.
        EXPECT_EQ(live(t, 0), update < 11 ? 24 : 0);
        EXPECT_EQ(pool(t)->slots[5].vars[1].i, update <= 11 ? 255 : 255 - 15 * (update - 11));
        ASSERT_EQ(bench.draws().size(), 1u) << "no picture, one triangle list";
        const BenchDraw& d = bench.draws()[0];
        EXPECT_EQ(d.type, uint32_t(GPU_PT_TRIANGLELIST));
        EXPECT_EQ(d.vertices.size(), 3u * 24u);
        EXPECT_EQ(d.blend, 4);
        EXPECT_EQ(d.stage, 3);
    }
    bench.step();
    EXPECT_FALSE(held.alive());
}

TEST_F(ItemBurstTest, ThePictureFadesFromItsSixthFrameAndItsTrianglesFollowIt)
{
    Task* t = burst(0, 1);
    std::vector<int> alphas;
    for (int update = 1; update <= 24; update++) {
        bench.step();
        alphas.push_back(t->sprite.corner_colours[0][3]);
        // Alpha falls by 15 from the 6th update, so it reaches 0 on the 22nd; the state changes
        // one update after that.
        if (update == 23)
            EXPECT_EQ(t->state, 1) << "its alpha was 0";
        if (update == 22)
            EXPECT_EQ(t->state, 0);
    }
    EXPECT_EQ(alphas[4], 255);
    EXPECT_EQ(alphas[5], 240);
    EXPECT_EQ(alphas[21], 0);
    EXPECT_EQ(t->anim_seq, 0) << "the picture is gone";

    Task* b = burst(0, 1);
    bench.step();
    // The first burst is still alive and drawing, so the new one's picture and triangles are taken
    // as the last two draws, not by fixed index.
    const std::vector<BenchDraw> draws = bench.draws();
    ASSERT_GE(draws.size(), 2u);
    const BenchDraw& picture = draws[draws.size() - 2];
    const BenchDraw& triangles = draws.back();
    EXPECT_EQ(picture.blend, 2);
    EXPECT_EQ(picture.texture, "00prof.png");
    EXPECT_FLOAT_EQ(picture.quad(0)[0].x, b->x - 8.0f);
    EXPECT_NEAR(picture.quad(0)[0].u * 256.0f, float(21 % 8 * 16) + 0.4f, 0.01f);
    ASSERT_EQ(triangles.vertices.size(), 3u * 18u);
    // The first particle's triangle about the burst's own position plus its offset.
    const SubSlot& s = pool(b)->slots[0];
    const float cx = b->x + s.x, cy = b->y + s.y, size = s.floats[1];
    EXPECT_FLOAT_EQ(triangles.vertices[0].x, cx - size);
    EXPECT_FLOAT_EQ(triangles.vertices[0].y, cy - size);
    EXPECT_FLOAT_EQ(triangles.vertices[1].x, cx + size);
    EXPECT_FLOAT_EQ(triangles.vertices[2].y, cy + size);
    EXPECT_EQ(triangles.vertices[0].colour, 0xFFF0AA3Cu) << "alpha 255, 240/170/60";
}

TEST_F(ItemBurstTest, APictureThatLeavesTheScreenStopsAndTheBurstWaitsForItsParticles)
{
    Task* t = burst(0, 0, 2, 200);
    bench.step();
    EXPECT_EQ(t->state, 1);
    EXPECT_EQ(t->anim_seq, 0);
    const TaskRef held(t);
    // These make 28 updates in all, the same as for a burst without a picture: losing the picture
    // on the first update does not shorten the particles' count.
    bench.step(27);
    EXPECT_TRUE(held.alive());
    bench.step();
    EXPECT_FALSE(held.alive());
}

}  // namespace
