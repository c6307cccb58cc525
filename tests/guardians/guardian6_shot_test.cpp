// Guardian 6's spark shots and aimed orbs on their own.
#include <cmath>

#include "core/maths.h"
#include "guardians/guardians.h"
#include "world/player_record.h"
#include "guardian6_fixture.h"

namespace {

using namespace guardian6_test;

// ---- sparks ----

struct SparkCase {
    int32_t speed, heading;
    int frames;  // until it is 60 px past the view
};

TEST_F(Guardian6Test, ASparkFliesStraightWithItsBoxAndEndsSixtyPixelsPastTheView)
{
    const SparkCase cases[] = {{0, 0, 227}, {0, 90, 167}, {0, 180, 61}, {-2, 180, 61}, {2, 0, 76}};
    for (const SparkCase& c : cases) {
        SCOPED_TRACE(c.speed * 1000 + c.heading);
        Task* s = bench.spawn(15, guardian6_spark_create, {.ints = {c.speed, 2, c.heading}, .x = 100, .y = 100});
        EXPECT_EQ(s->layer, 1);
        const float v = float(std::max(c.speed, 0) + 1) * 2.65f;
        const float h = float(c.heading) * PI / 180.0f;
        bench.step();
        EXPECT_FLOAT_EQ(s->x, 100.0f + std::cos(h) * v);
        EXPECT_FLOAT_EQ(s->y, 100.0f + std::sin(h) * v);
        registered(s);
        const std::vector<HitBox> b = boxes(HITBOX_BLOCKABLE_SHOT, s);
        ASSERT_EQ(b.size(), 1u);
        EXPECT_FLOAT_EQ(b[0].x, s->x - 15.0f);
        EXPECT_FLOAT_EQ(b[0].y, s->y - 15.0f);
        EXPECT_FLOAT_EQ(b[0].width, 29.0f);
        EXPECT_FLOAT_EQ(b[0].height, 30.0f);
        EXPECT_EQ(b[0].value, 2);
        EXPECT_EQ(bench.frames_until_end(s, 400) + 1, c.frames);
    }
}

struct AfterHitCase {
    int32_t attack_hit, damage;
    bool kept, sound;
};

TEST_F(Guardian6Test, ASparkEndsOnTheShieldWithItsSoundOnThePlayerSilentlyAndOnABlow)
{
    const AfterHitCase cases[] = {{1, 0, false, true}, {2, 0, false, false}, {0, 1, false, false}, {0, 0, true, false}};
    for (const AfterHitCase& c : cases) {
        SCOPED_TRACE(c.attack_hit * 10 + c.damage);
        Task* s = bench.spawn(15, guardian6_spark_create, {.ints = {0, 2, 0}, .x = 100, .y = 100});
        bench.sounds.clear();
        s->attack_hit = c.attack_hit;
        s->damage = c.damage;
        EXPECT_EQ(guardian6_spark_hit(s), c.kept);
        EXPECT_EQ(heard(bench.sounds, 6), c.sound ? 1 : 0);
        task_kill_with_destroy(s);
    }
}

// ---- orbs ----

TEST_F(Guardian6Test, AnOrbFadesInAcceleratesAndTurnsAtMostSixDegreesEveryFifthFrame)
{
    bench.player_move(100, 400);  // straight below: a heading of 90
    Task* o = bench.spawn(15, guardian6_orb_create, {.ints = {1, 4, 0}, .x = 100, .y = 100});
    EXPECT_EQ(o->layer, 5);
    EXPECT_FLOAT_EQ(o->floats[GUARDIAN6_ORB_FLOAT_TOP], 2.0f * 2.87f);
    EXPECT_FLOAT_EQ(o->floats[GUARDIAN6_ORB_FLOAT_ACCEL], 2.0f * 0.018f);
    for (int f = 1; f <= 17; f++) {
        bench.step();
        EXPECT_EQ(alpha(o), std::min(15 * f, 255));
        registered(o);
        EXPECT_EQ(boxes(HITBOX_BLOCKABLE_SHOT, o).size(), alpha(o) > 100 ? 1u : 0u) << f;
        EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, o).size(), alpha(o) > 100 ? 1u : 0u) << f;
    }
    EXPECT_EQ(o->state, 1);
    EXPECT_FLOAT_EQ(o->x, 100.0f) << "no move while fading in";
    std::vector<float> headings;
    for (int f = 1; f <= 10; f++) {
        bench.step();
        headings.push_back(o->floats[GUARDIAN6_ORB_FLOAT_HEADING]);
    }
    EXPECT_EQ(headings, (std::vector<float>{0, 0, 0, 0, 6, 6, 6, 6, 6, 12}));
    EXPECT_FLOAT_EQ(o->floats[GUARDIAN6_ORB_FLOAT_SPEED], 10 * 2.0f * 0.018f);
    o->floats[GUARDIAN6_ORB_FLOAT_SPEED] = 2.0f * 2.87f - 0.01f;
    bench.step();
    EXPECT_FLOAT_EQ(o->floats[GUARDIAN6_ORB_FLOAT_SPEED], 2.0f * 2.87f) << "capped";
}

TEST_F(Guardian6Test, WithoutAPlayerAnOrbKeepsItsHeadingAndEndsOnLeavingTheView)
{
    bench.player_forget();
    Task* o = bench.spawn(15, guardian6_orb_create, {.ints = {3, 4, 180}, .x = 100, .y = 100});
    const int end = bench.frames_until_end(o, 400, [&](int) { EXPECT_FLOAT_EQ(o->floats[GUARDIAN6_ORB_FLOAT_HEADING], 180.0f); });
    EXPECT_GT(end, 17);
}

TEST_F(Guardian6Test, AnOrbShotDownSoundsFadesAndHarmsNoMore)
{
    Task* o = bench.spawn(15, guardian6_orb_create, {.ints = {0, 4, 0}, .x = 100, .y = 100});
    bench.step(17);
    bench.sounds.clear();
    o->damage = 1;
    EXPECT_TRUE(guardian6_orb_hit(o));
    EXPECT_EQ(heard(bench.sounds, 8), 1);
    EXPECT_EQ(o->state, 2);
    EXPECT_TRUE(o->post_update_fn == nullptr);
    EXPECT_TRUE(o->after_hit_fn == nullptr);
    o->damage = 0;
    EXPECT_EQ(bench.frames_until_end(o, 40), 17);

    // A hit result ends it, result 1 with the clink of sound 6.
    for (int32_t result : {1, 2}) {
        Task* p = bench.spawn(15, guardian6_orb_create, {.ints = {0, 4, 0}, .x = 100, .y = 100});
        bench.sounds.clear();
        p->attack_hit = result;
        EXPECT_FALSE(guardian6_orb_hit(p));
        EXPECT_EQ(heard(bench.sounds, 6), result == 1 ? 1 : 0);
        task_kill_with_destroy(p);
    }
}

}  // namespace
