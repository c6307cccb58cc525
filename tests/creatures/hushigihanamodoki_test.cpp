// The hushigihanamodoki: its randomised wait with the single-precision hundredth,
// the burst of shots and its spacing, the fan and arc of a shot, the shot's ends,
// the contact box that hurts by the plant's life, and the defeat.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/hushigihanamodoki.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/fx.h"

namespace {

constexpr int32_t LIFE = 3;

struct HushigiTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_grid(HUSHIGI_SET, 11, 40, 40, 11, 0, 300);
    }
    // p0 facing, p1 drop kind 2, p3 life, p4 exp 9, p5 wait, p6 extra, p7 shots
    // less one, p8 spacing, p9 speed level 1, p10 damage 4.
    Task* make(int32_t wait, int32_t extra, int32_t shots, int32_t spacing)
    {
        return bench.place({.type = 73, .params = {0, 2, 0, LIFE, 9, wait, extra, shots, spacing, 1, 4}, .x = 300,
                            .y = 400});
    }
};

TEST_F(HushigiTest, TheWaitKeepsTheSingleHundredthsProductWholeUntilItIsCut)
{
    const struct {
        int32_t base, extra;
        int r;
        int32_t wait;
    } cases[] = {
        {50, 0, 77, 50}, {50, 1, 100, 50}, {50, 2, 50, 50}, {50, 3, 100, 52},
        {50, 7, 33, 52}, {0, 100, 1, 0},   {10, 50, 100, 59},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hushigihanamodoki_wait(c.base, c.extra, c.r), c.wait) << c.extra << " x " << c.r;
}

TEST_F(HushigiTest, ABurstReleasesItsShotsAtTheirSpacingThenItIdlesAgain)
{
    const struct {
        int32_t shots, spacing;
        std::vector<int> at;  // the frames of the burst a shot leaves on
    } cases[] = {{0, 0, {1}}, {2, 0, {1, 2, 3}}, {2, 3, {4, 8, 12}}};
    for (const auto& c : cases) {
        SCOPED_TRACE("shots " + std::to_string(c.shots) + ", spacing " + std::to_string(c.spacing));
        Task* t = make(5, 0, c.shots, c.spacing);
        ASSERT_NE(t, nullptr);
        const int idle = until_state(t, HUSHIGI_RELEASE, 50);
        EXPECT_EQ(idle, 6) << "a fixed wait of p5 + 1 idle updates";
        EXPECT_EQ(t->anim_seq, HUSHIGI_CELL_RELEASE);
        bench.sounds.clear();
        std::vector<int> at;
        for (int n = 1; n <= 30 && t->state == HUSHIGI_RELEASE; n++) {
            const int before = sound_count(160);
            bench.step();
            if (sound_count(160) > before)
                at.push_back(n);
        }
        EXPECT_EQ(at, c.at);
        EXPECT_EQ(t->state, HUSHIGI_IDLE);
        EXPECT_EQ(t->work[HUSHIGI_WORK_COUNTDOWN], 5);
        EXPECT_EQ(count(hushigihanamodoki_shot_create), c.at.size());
        for (Task* s : ObjectBench::made_by(hushigihanamodoki_shot_create))
            task_kill(s);
        task_kill(t);
    }
}

TEST_F(HushigiTest, AShotFansUpwardRisesSlowingThenSinksToJustOver4AndEndsSidewaysOrBelow)
{
    const struct {
        int r;
        float degrees;
    } fan[] = {{0, 250.0f}, {50, 270.0f}, {100, 290.0f}};
    for (const auto& f : fan) {
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(101, f.r)));
        Task* s = bench.spawn(16, hushigihanamodoki_shot_create, {.ints = {1, 4}, .x = 320, .y = 300});
        const float a = std::atan2(s->floats[HUSHIGI_SHOT_FLOAT_VY], s->floats[HUSHIGI_SHOT_FLOAT_VX]) * 180.0f / 3.14159265f;
        EXPECT_NEAR(a + 360.0f, f.degrees, 0.01f) << f.r;
        EXPECT_NEAR(std::hypot(s->floats[HUSHIGI_SHOT_FLOAT_VX], s->floats[HUSHIGI_SHOT_FLOAT_VY]), 2.94f, 1e-4f);
        task_kill(s);
    }
    // High above the screen, so that it sinks a long way before it goes below.
    bench.seed(uint32_t(ObjectBench::rng_seed_giving(101, 50)));
    Task* s = bench.spawn(16, hushigihanamodoki_shot_create, {.ints = {1, 4}, .x = 320, .y = -700});
    float vy = s->floats[HUSHIGI_SHOT_FLOAT_VY];
    bench.step();
    EXPECT_FLOAT_EQ(s->floats[HUSHIGI_SHOT_FLOAT_VY], vy + 0.075f);
    while (s->active && s->floats[HUSHIGI_SHOT_FLOAT_VY] < 4.0f)
        bench.step();
    ASSERT_TRUE(s->active);
    EXPECT_LT(s->floats[HUSHIGI_SHOT_FLOAT_VY], 4.0f + 0.014f + 1e-4f);
    EXPECT_GT(frames_until_end(s, 400), 0) << "it ends once it has sunk below the screen";

    // Sideways: the first update past the edge ends it.
    Task* side = bench.spawn(16, hushigihanamodoki_shot_create, {.ints = {1, 4}, .x = 639, .y = 300});
    side->floats[HUSHIGI_SHOT_FLOAT_VX] = 2.0f;
    EXPECT_EQ(frames_until_end(side, 5), 1);
    // Shield: sound 6 and the end; hurting the player: the end; struck to 0: sound 21.
    for (int outcome : {1, 2}) {
        Task* o = bench.spawn(16, hushigihanamodoki_shot_create, {.ints = {1, 4}, .x = 320, .y = 300});
        o->attack_hit = outcome;
        EXPECT_FALSE(o->after_hit_fn(o));
        task_kill(o);
    }
    Task* struck = bench.spawn(16, hushigihanamodoki_shot_create, {.ints = {1, 4}, .x = 320, .y = 300});
    struck->damage = 1;
    EXPECT_FALSE(struck->after_hit_fn(struck));
    EXPECT_EQ(sound_count(6), 1);
    EXPECT_EQ(sound_count(21), 1);
}

TEST_F(HushigiTest, ItsContactHurtsByItsLifeAndItsDefeatFadesInPlace)
{
    Task* t = make(500, 0, 0, 0);
    ASSERT_NE(t, nullptr);
    const std::vector<HitBox> contact = post_boxes(t, HITBOX_CREATURE_ATTACK);
    ASSERT_EQ(contact.size(), 1u);
    EXPECT_EQ(contact[0].value, LIFE);
    EXPECT_EQ(contact[0].width, 30.0f);
    weapon(t->x + 5, t->y, 30, 40, LIFE);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->state, HUSHIGI_DYING);
    EXPECT_EQ(count(fx_defeat_effect_create), 1u);
    EXPECT_EQ(frames_until_end(t), 18);
    EXPECT_EQ(t->anim_seq, HUSHIGI_CELL_DEAD);
}

}  // namespace
