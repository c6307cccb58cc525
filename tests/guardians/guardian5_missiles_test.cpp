// Guardian 5's missiles: the fan by roll and tilt, the speed by level, the stop at
// the flight area's limits and the end off the sides.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task_ref.h"
#include "guardians/guardian5_fixture.h"
#include "world/hitbox.h"

namespace {

// Creates missiles with a chosen random roll and checks the course they get at creation, then
// steps a few to see where they stop and end. The roll must be seeded right before the spawn,
// because the creation function draws it and turns it, with the tilt and level, into an angle and
// a velocity.
struct Guardian5MissilesTest : Guardian5Test {
    Task* missile(int32_t r, float tilt, int32_t level, float x, float y)
    {
        rng_state = uint32_t(ObjectBench::rng_seed_giving(32, r));
        return bench.spawn(10, guardian5_missile_create, {.ints = {level, 2}, .floats = {tilt}, .x = x, .y = y});
    }
};

TEST_F(Guardian5MissilesTest, TheFanSpans46DegreesToTheLeftTurnedByTheTilt)
{
    // The angle is 147 + roll * 46 / 32 plus the tilt, taken round 360. Roll 31 gives 147 +
    // 44.5625 = 191.5625, and a tilt of 340 turns that back by 20 to 171.5625. The speed is 2.95 *
    // (level + 1), so level 2 flies at 8.85, while level -2 still gets 2.95.
    const struct {
        int32_t r;
        float tilt;
        int32_t level;
        float angle, speed;
    } cases[] = {
        {0, 0.0f, 0, 147.0f, 2.95f},    {31, 0.0f, 0, 191.5625f, 2.95f}, {0, 340.0f, 2, 127.0f, 8.85f},
        {31, 340.0f, 1, 171.5625f, 5.9f}, {16, 0.0f, -2, 170.0f, 2.95f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.r);
        bench.sounds.clear();
        Task* t = missile(c.r, c.tilt, c.level, 300.0f, 200.0f);
        EXPECT_FLOAT_EQ(t->floats[0], c.angle);
        EXPECT_EQ(t->work[1], int32_t(c.angle));
        const float a = c.angle * 3.14159265358979f / 180.0f;
        EXPECT_NEAR(t->floats[1], std::cos(a) * c.speed, 1e-4f);
        EXPECT_NEAR(t->floats[2], std::sin(a) * c.speed, 1e-4f);
        EXPECT_EQ(bench.sound_ids(), std::vector<int>{71});
    }
}

TEST_F(Guardian5MissilesTest, AMissileStopsAtALimitForOneFrameAndEndsOffTheSides)
{
    // Only 3 px lie between the start and the limit at y 40, so the first step would overshoot.
    // The missile is set onto the limit in state 1 and goes a step later.
    Task* t = missile(31, 100.0f, 3, 300.0f, 43.0f);  // 291.5625 degrees: steeply up
    // The reference tells whether the task still lives without reading a task that may have ended.
    const TaskRef kept(t);
    bench.step();
    ASSERT_TRUE(kept.alive());
    EXPECT_FLOAT_EQ(t->y, 40.0f);
    EXPECT_EQ(t->state, 1);
    bench.step();
    EXPECT_FALSE(kept.alive());

    Task* u = missile(0, 0.0f, 3, -5.0f, 200.0f);
    const TaskRef left(u);
    bench.step();
    EXPECT_FALSE(left.alive()) << "past -10";

    Task* v = missile(0, 0.0f, 0, 300.0f, 200.0f);
    // Emptying the counts makes the box of the direct call below the only one, and puts it at
    // index 0.
    for (int c = 0; c < HITBOX_CATEGORY_COUNT; c++)
        hitbox_counts[c] = 0;
    guardian5_missile_post_update(v);
    ASSERT_EQ(hitbox_counts[HITBOX_BLOCKABLE_SHOT], 1);
    EXPECT_FLOAT_EQ(hitbox_arrays[HITBOX_BLOCKABLE_SHOT][0].width, 3.0f);
    EXPECT_FLOAT_EQ(hitbox_arrays[HITBOX_BLOCKABLE_SHOT][0].x, 298.0f);
    EXPECT_EQ(hitbox_arrays[HITBOX_BLOCKABLE_SHOT][0].value, 2);
}

}  // namespace
