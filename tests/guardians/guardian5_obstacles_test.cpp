// Guardian 5's obstacles and debris: blows and the knock variants, the touch that
// knocks only a carried obstacle, the hull's armour (not a bomb's), the break on
// the floor line, and the debris' bounces and roll.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task_ref.h"
#include "guardians/guardian5_fixture.h"
#include "world/hitbox.h"

namespace {

// Spawns obstacles and debris against an arena that is held still, so that nothing but the test
// changes the scene speed they read. Blows and touches are given by calling the obstacle's hit
// function directly, while armour, falling and bouncing run through whole bench steps. A knocked
// obstacle goes from state 0 to 1 in flight and to 2 when it breaks on the floor line; the debris
// instead rebounds there.
struct Guardian5ObstaclesTest : Guardian5Test {
    Task* a = nullptr;
    void SetUp() override
    {
        Guardian5Test::SetUp();
        a = arena();
        a->floats[GUARDIAN5_ARENA_FLOAT_SPEED] = 20.0f;
        // The arena and body would otherwise go on with their own states and could change the
        // speed just set. Taking the body's post-update and draw functions away also keeps its
        // boxes and pictures out of the checks.
        hold(a);
        hold(body(a));
        body(a)->post_update_fn = nullptr;
        body(a)->queue_draw_fn = nullptr;
        // The player is parked far from where the obstacles are spawned, so a touch happens only
        // in the test that moves it onto one.
        bench.player_move(40.0f, 440.0f);
    }
    Task* obstacle(float x, float y)
    {
        return bench.spawn(6, guardian5_obstacle_create, {.ints = {2, 4}, .ptrs = {a}, .x = x, .y = y});
    }
};

TEST_F(Guardian5ObstaclesTest, BlowsCostLifeAndTheLastKnocksItByTheRollsVariant)
{
    // Rolls 0, 5 and 7 out of 9 each land on a different variant, which sets both the picture and
    // the x offset.
    const struct {
        int32_t r;
        uint16_t cell;
        float offset_x;
    } cases[] = {{0, 89, 40.0f}, {5, 88, 38.0f}, {7, 90, 39.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.r);
        Task* o = obstacle(500.0f, 200.0f);
        EXPECT_EQ(o->life, 8);
        EXPECT_EQ(o->layer, 2);
        // The life goes 8 - 3 = 5, which only sounds, and then 5 - 5 = 0, which knocks the
        // obstacle away.
        o->damage = 3;
        bench.sounds.clear();
        guardian5_obstacle_hit(o);
        EXPECT_EQ(o->life, 5);
        EXPECT_EQ(bench.sound_ids(), std::vector<int>{21});
        o->damage = 5;
        // Seeded just before the last blow, so that random draws made at creation or by the first
        // blow cannot shift the roll.
        rng_state = uint32_t(ObjectBench::rng_seed_giving(9, c.r));
        guardian5_obstacle_hit(o);
        EXPECT_EQ(o->state, 1);
        EXPECT_FLOAT_EQ(o->floats[0], 24.0f);
        EXPECT_EQ(o->anim_seq, c.cell);
        EXPECT_FLOAT_EQ(o->floats[2], c.offset_x);
        EXPECT_EQ(bench.sound_ids().back(), 44);
        o->update_fn = [](Task*) { return false; };
    }
}

TEST_F(Guardian5ObstaclesTest, OnlyACarriedObstacleIsKnockedByATouch)
{
    Task* o = obstacle(300.0f, 300.0f);
    // This puts the player 20 px left of and 30 px above the obstacle's point, close enough to
    // touch it. The damage of 0 below then leaves the touch as the only cause of the knock.
    bench.player_move(300.0f - 20.0f, 300.0f - 30.0f);
    o->damage = 0;
    guardian5_obstacle_hit(o);
    EXPECT_EQ(o->state, 1);
    EXPECT_FLOAT_EQ(o->floats[0], 15.0f);
    // The 2.0 is a marker: a second knock would write 15 over it.
    o->floats[0] = 2.0f;
    guardian5_obstacle_hit(o);
    EXPECT_FLOAT_EQ(o->floats[0], 2.0f) << "in flight a touch does nothing";
}

TEST_F(Guardian5ObstaclesTest, TheHullsArmourKnocksItButABombsDoesNot)
{
    a->floats[GUARDIAN5_ARENA_FLOAT_SPEED] = 0.0f;  // the scene stands
    Task* o = obstacle(400.0f, 200.0f);
    // A plain task stands in for the hull, with a 20 by 20 target box centred on the obstacle's
    // point: x 390..410, y 190..210.
    Task* hull = bench.spawn(17, [](Task* t) { t->life = 1; }, {.x = 400.0f, .y = 200.0f});
    hull->update_fn = [](Task*) { return true; };
    hull->post_update_fn = [](Task* t) {
        hitbox_register(HITBOX_WEAPON_TARGET, 1, t->x - 10.0f, t->y - 10.0f, 20.0f, 20.0f, t, 0, 0, 0);
    };
    Task* bomb = bench.spawn(17, guardian5_bomb_create,
                             {.ints = {0, 0, 1, 1}, .floats = {0.0f}, .ptrs = {a}, .x = 380.0f, .y = 200.0f});
    hold(bomb);  // its armour box stays over the obstacle
    // The bomb alone: the obstacle stays.
    hull->post_update_fn = nullptr;
    bench.step();
    EXPECT_EQ(o->state, 0);
    hull->post_update_fn = [](Task* t) {
        hitbox_register(HITBOX_WEAPON_TARGET, 1, t->x - 10.0f, t->y - 10.0f, 20.0f, 20.0f, t, 0, 0, 0);
    };
    bench.sounds.clear();
    bench.step();
    EXPECT_EQ(o->state, 1);
    EXPECT_FLOAT_EQ(o->floats[0], 24.0f);
    // back() on an empty list is undefined, so the test must stop here if nothing sounded.
    ASSERT_FALSE(bench.sounds.empty());
    EXPECT_EQ(bench.sounds.back().id, 44);
    EXPECT_FLOAT_EQ(bench.sounds.back().pitch, -300.0f);
}

TEST_F(Guardian5ObstaclesTest, AKnockedObstacleBreaksOnTheFloorLineAndFades)
{
    // The start is 20 px above the floor line at 440, and 50 damage against a life of 8 knocks the
    // obstacle at once.
    Task* o = obstacle(600.0f, 420.0f);
    o->damage = 50;
    guardian5_obstacle_hit(o);
    o->damage = 0;
    const TaskRef kept(o);
    bench.sounds.clear();
    ASSERT_TRUE(run_until([&] { return o->state == 2; }, 60));
    EXPECT_FLOAT_EQ(o->y, 440.0f);
    EXPECT_EQ(bench.sound_ids().back(), 83);
    int frames = 0;
    while (kept.alive() && frames < 40) {
        bench.step();
        frames++;
    }
    EXPECT_EQ(frames, 17);
}

TEST_F(Guardian5ObstaclesTest, DebrisBouncesAtEveryLandingSlowerAndRollsThreeDegreesAStep)
{
    Task* d = bench.spawn(17, guardian5_debris_create, {.ints = {0, 12}, .ptrs = {a}, .x = 500.0f, .y = 400.0f});
    EXPECT_EQ(d->anim_seq, 14);
    EXPECT_FLOAT_EQ(d->y, 405.0f);
    a->floats[GUARDIAN5_ARENA_FLOAT_SPEED] = 4.0f;
    float vy = 0.0f;
    // The speed is sampled before each step while the debris is still in state 0, so vy ends as
    // the speed just before the landing step.
    ASSERT_TRUE(run_until([&] {
        if (d->state == 0)
            vy = d->floats[1];
        return d->state == 1;
    }, 200));
    EXPECT_FLOAT_EQ(d->y, 440.0f);
    // The landing step adds 0.15 of gravity first, then turns the speed round and keeps 85
    // percent. A vy of 3.0 would give -(3.15 * 0.85) = -2.6775.
    EXPECT_NEAR(d->floats[1], -(vy + 0.15f) * 0.85f, 1e-4f);
    // The scene speed is 4, so -3 - 4 / 4 = -4.
    EXPECT_FLOAT_EQ(d->floats[0], -3.0f - 1.0f) << "a quarter of the scene speed lost";
    const float angle = d->floats[3];
    bench.step();
    // The angle wraps at 360, so 358 would become 1 and not 361.
    EXPECT_FLOAT_EQ(d->floats[3], std::fmod(angle + 3.0f, 360.0f)) << "4 px rolled: one step of 3 degrees";
}

}  // namespace
