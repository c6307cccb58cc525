// The mortar shot: its launch angle by the roll, its two looks, its fall under
// the gravity level and its end off the screen.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task_ref.h"
#include "guardians/guardian5_fixture.h"
#include "world/hitbox.h"

namespace {

// Fires shots with a chosen roll and look and follows them from launch to their end below the
// screen. Creation turns the roll into a velocity and the look into a picture, depth and starting
// state; each step then adds gravity to the vertical speed. The last test calls the box and
// after-hit functions directly, without stepping.
struct Guardian5ShotTest : Guardian5Test {
    Task* shot(int32_t r, int32_t look, int32_t gravity, float x, float y)
    {
        rng_state = uint32_t(ObjectBench::rng_seed_giving(33, r));
        return bench.spawn(10, guardian5_shot_create, {.ints = {look, gravity, 3, 5}, .ptrs = {nullptr}, .x = x, .y = y});
    }
};

TEST_F(Guardian5ShotTest, TheRollSetsTheAngleFromUpLeftToRightAndTheLookItsPicture)
{
    // The 33 rolls spread over 150 degrees, so the angle is 210 + roll * 150 / 32: roll 8 gives
    // 210 + 37.5 = 247.5. As y grows downwards, 270 is straight up, 210 is up-left and 360 is
    // level to the right. Look 0 has its own picture; the others tried here, -1 included, share
    // the second one.
    const struct {
        int32_t r, look;
        float angle;
        int32_t set, cell, depth;
    } cases[] = {
        {32, 0, 360.0f, 277, 19, DEPTH_BASE + 7},
        {0, 1, 210.0f, 278, 18, FRONT_DEPTH},
        {16, 2, 285.0f, 278, 18, FRONT_DEPTH},
        {8, -1, 247.5f, 278, 18, FRONT_DEPTH},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.r);
        bench.sounds.clear();
        Task* t = shot(c.r, c.look, 0, 300.0f, 300.0f);
        ASSERT_NE(t, nullptr);
        const float a = c.angle * 3.14159265358979f / 180.0f;
        EXPECT_NEAR(t->floats[2], std::cos(a) * 4.75f, 1e-4f);
        EXPECT_NEAR(t->floats[3], std::sin(a) * 4.75f, 1e-4f);
        EXPECT_EQ(t->work[1], c.set);
        EXPECT_EQ(t->work[2], c.cell);
        EXPECT_EQ(t->depth, c.depth);
        EXPECT_EQ(t->state, c.look == 0 ? 0 : 1);
        EXPECT_EQ(bench.sound_ids(), std::vector<int>{52});
    }
}

TEST_F(Guardian5ShotTest, ItFallsByTheGravityLevelUpToEightAndEndsBelowTheScreen)
{
    // Roll 32 launches level, so the fall starts from almost no vertical speed. At 0.076 a step it
    // needs about 106 steps and some 420 px to reach 8, which the height leaves free.
    Task* t = shot(32, 0, 0, 300.0f, -800.0f);  // high above: room to reach the cap
    const float vy = t->floats[3];
    bench.step();
    EXPECT_NEAR(t->floats[3], vy + 0.076f, 1e-5f);
    // Without this the shot would drift 4.75 px a step and leave by the side before it got below
    // the screen.
    t->floats[2] = 0.0f;
    const TaskRef kept(t);
    float top = 0.0f;
    for (int f = 0; f < 400 && kept.alive(); f++) {
        top = std::max(top, t->floats[3]);
        bench.step();
    }
    EXPECT_FALSE(kept.alive());
    // The speed may pass 8 by one step of gravity before it is held, hence the extra 0.076.
    EXPECT_LE(top, 8.0f + 0.076f);
    EXPECT_GT(top, 7.9f);
    EXPECT_GT(t->y, 500.0f) << "it ended below the screen, without a burst";
}

TEST_F(Guardian5ShotTest, BoxesInFlightAndTheSharedAfterHit)
{
    Task* t = shot(32, 0, 0, 300.0f, 100.0f);
    for (int c = 0; c < HITBOX_CATEGORY_COUNT; c++)
        hitbox_counts[c] = 0;
    guardian5_shot_post_update(t);
    ASSERT_EQ(hitbox_counts[HITBOX_BLOCKABLE_SHOT], 1);
    EXPECT_EQ(hitbox_arrays[HITBOX_BLOCKABLE_SHOT][0].value, 3);
    ASSERT_EQ(hitbox_counts[HITBOX_WEAPON_TARGET], 1);
    // The shot has hit something but taken no damage itself. The after-hit function it shares with
    // the bomb then sounds and returns false.
    t->attack_hit = 1;
    t->damage = 0;
    bench.sounds.clear();
    EXPECT_FALSE(guardian5_bomb_hit(t));
    EXPECT_EQ(bench.sound_ids(), std::vector<int>{6});
}

}  // namespace
