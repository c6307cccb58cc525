// The puff burst: the sides of its three puffs from one draw, their headings and
// speeds, their flight, slowing and fade, the wrap of a heading through 0, the
// quads it draws update by update, and where its two spawners put it.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/subslot.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "effects/fx.h"
#include "effects/puff.h"
#include "effects_env.h"

namespace {

struct PuffTest : EffectsTest {
    // The single creation int comes back as the burst's depth, 12.
    Task* burst(float x = 300, float y = 300) { return bench.spawn(14, fx_burst3_create, {.ints = {12}, .x = x, .y = y}); }
    // Gives a reference into the burst's own pool, so a test that keeps it sees the puff's new
    // values after each step without fetching it again.
    static SubSlot& puff(const Task* t, int i) { return static_cast<SubSlotPool*>(t->ptrs[0])->slots[i]; }
};

TEST_F(PuffTest, OneDrawSidesThePuffsFAndOneMinusFAndF)
{
    // The first puff heads right for 0, 2, 5, 6 and 9.
    const int right[10] = {1, 0, 1, 0, 0, 1, 1, 0, 0, 1};
    for (int draw = 0; draw < 10; draw++) {
        SCOPED_TRACE(testing::Message() << "draw " << draw);
        // Searches for a seed whose draw below 10 gives the wanted number, so all ten outcomes are
        // covered; a negative result means none was found.
        const int32_t seed = ObjectBench::rng_seed_giving(10, draw);
        ASSERT_GE(seed, 0);
        bench.seed(uint32_t(seed));
        Task* t = burst();
        const int f = right[draw];
        for (int i = 0; i < 3; i++) {
            const SubSlot& s = puff(t, i);
            // The middle puff takes the other side: draw 0 gives f = 1 and so sides 1, 0, 1.
            const int side = i == 1 ? 1 - f : f;
            EXPECT_EQ(s.ints[0], side) << "puff " << i;
            const float h = s.floats[0];
            // Headings are in degrees, within 10 of straight right or straight left. The
            // right-hand range straddles the wrap, so it is tested as two pieces, and straight
            // right itself must be held as 360, not 0.
            if (side == 1)
                EXPECT_TRUE((h >= 350.0f && h <= 360.0f) || (h > 0.0f && h <= 10.0f)) << h;
            else
                EXPECT_TRUE(h >= 170.0f && h <= 190.0f) << h;
            const float speed = s.floats[1];
            // The top speed is 2 + 32 * 0.01875 = 2.6, with a little room for float rounding.
            EXPECT_TRUE(speed >= 2.0f && speed <= 2.0f + 32 * 0.01875f + 1e-5f) << speed;
            EXPECT_EQ(s.x, 300.0f);
        }
        task_kill_with_destroy(t);
    }
}

TEST_F(PuffTest, ItDrawsFourQuadsFiftyOneTimesThenThreeTenTimesAndEndsOnUpdateSixtyTwo)
{
    Task* t = burst();
    EXPECT_EQ(t->depth, 12);
    EXPECT_EQ(t->layer, 100);
    EXPECT_EQ(t->work[1], 4);
    std::vector<size_t> quads;
    // A failed assertion in the callback leaves only the callback; the size check after it then
    // catches the missing entry.
    const int end = updates_until_end(t, 100, [&](int) {
        ASSERT_EQ(bench.draws().size(), 1u);
        quads.push_back(bench.draws()[0].quad_count());
        EXPECT_EQ(bench.draws()[0].blend, 4);
    });
    EXPECT_EQ(end, 62);
    ASSERT_EQ(quads.size(), 61u);
    EXPECT_EQ(std::vector<size_t>(quads.begin(), quads.begin() + 51), std::vector<size_t>(51, 4));
    EXPECT_EQ(std::vector<size_t>(quads.begin() + 51, quads.end()), std::vector<size_t>(10, 3));
}

TEST_F(PuffTest, APuffFliesElevenFramesThenSlowsAndFadesWhileTurningUpward)
{
    Task* t = burst();
    SubSlot& s = puff(t, 0);
    const float speed = s.floats[1];
    float heading = s.floats[0];
    const bool right = s.ints[0] == 1;
    float x = s.x, y = s.y, v = speed;
    for (int update = 1; update <= 61; update++) {
        bench.step();
        SCOPED_TRACE(testing::Message() << "update " << update);
        const bool flying = update <= 11;
        // The order matters: slow first, then move along the old heading, then turn. Update 12
        // already moves at 0.97 of the starting speed.
        if (!flying)
            v *= 0.97f;
        x += v * std::cos(heading * 3.14159265f / 180.0f);
        y += v * std::sin(heading * 3.14159265f / 180.0f);
        // With y growing downward, both sides turn toward 270, which is up: right-hand puffs count
        // down from about 360, left-hand ones up from about 180.
        heading += (right ? -1.0f : 1.0f) * (flying ? 1.85f : 1.25f);
        heading += heading < 0.0f ? 360.0f : heading > 360.0f ? -360.0f : 0.0f;
        EXPECT_NEAR(s.floats[1], v, 1e-5);
        EXPECT_NEAR(s.floats[0], heading, 1e-3);
        EXPECT_NEAR(s.x, x, 1e-2);
        EXPECT_NEAR(s.y, y, 1e-2);
        // The fade takes 5 an update from update 12 (250) and leaves 5 at update 61, the last one
        // the burst survives.
        EXPECT_EQ(s.vars[2].i, flying ? 255 : 255 - 5 * (update - 11));
    }
    EXPECT_LT(s.y, 300.0f) << "curled up";
}

TEST_F(PuffTest, AHeadingWrapsThroughZero)
{
    Task* t = burst();
    SubSlot& s = puff(t, 0);
    // Both values are forced because the burst's own draw may have sent this puff left.
    s.ints[0] = 1;
    s.vars[1].i = 1;  // turning toward smaller headings
    s.floats[0] = 1.875f;
    bench.step();
    // 1.875 - 1.85 leaves 0.025, still above 0; the next turn gives -1.825, which wraps to
    // 358.175.
    EXPECT_NEAR(s.floats[0], 0.025f, 1e-5);
    bench.step();
    EXPECT_NEAR(s.floats[0], 358.175f, 1e-3);
}

TEST_F(PuffTest, ThePlayersBurstIsAtItsFeetAndAnotherAtItsPointInFrontOfItsDepth)
{
    object_depth_base = 30;
    Task* p = bench.player(200, 300);
    fx_spawn_player_burst3();
    Task* t = only(fx_burst3_create);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->x, 220.0f);
    EXPECT_EQ(t->y, 345.0f);
    EXPECT_EQ(t->depth, p->depth + 1);
    EXPECT_EQ(t->list, 14);
    // Removed first, so that the next lookup can find only the second burst.
    task_kill_with_destroy(t);

    fx_spawn_burst3(50, 60, 10.7f);
    t = only(fx_burst3_create);
    ASSERT_NE(t, nullptr);
    // 10.7 + 1 = 11.7 becomes 11, where rounding would give 12.
    EXPECT_EQ(t->depth, 11) << "the depth + 1, its fraction dropped";
    EXPECT_EQ(t->x, 50.0f);
}

}  // namespace
