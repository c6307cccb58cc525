// Guardian 5's bombs: speed by class and level, the bursts at the area's limits
// and on obstacles, the blast's growth, drift and fade, and the after-hit.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/task_ref.h"
#include "guardians/guardian5_fixture.h"
#include "world/hitbox.h"

namespace {

// Spawns bombs by hand beside a held arena and follows them from flight to blast. A bomb in state
// 0 flies by its class, level and angle; a limit of the area or an obstacle's box turns it into a
// blast in state 1, which drifts with the arena's speed or stays tied to the obstacle. The box and
// after-hit functions are also called directly, without a step, so the bomb does not move between
// setting and check.
struct Guardian5BombsTest : Guardian5Test {
    Task* a = nullptr;
    void SetUp() override
    {
        Guardian5Test::SetUp();
        a = arena();
        // The blast test reads this speed back as a drift of 20 px to the left in one frame.
        a->floats[GUARDIAN5_ARENA_FLOAT_SPEED] = 20.0f;
        hold(a);
    }
    Task* bomb(int32_t speed_class, int32_t level, float angle, float x, float y)
    {
        // The 3 is the damage of the bomb in flight and the 6 that of its blast, kept different so
        // that the box test can tell them apart.
        return bench.spawn(17, guardian5_bomb_create,
                           {.ints = {speed_class, level, 3, 6}, .floats = {angle}, .ptrs = {a}, .x = x, .y = y});
    }
    // A stand-in obstacle: a 40 x 40 weak-point box about its position, in state 0.
    Task* obstacle(float x, float y)
    {
        Task* o = bench.spawn(6, guardian5_obstacle_create, {.x = x, .y = y});
        o->update_fn = [](Task*) { return true; };
        // The box names the obstacle as its owner, which is how a bomb that touches it can find
        // the task to cling to.
        o->post_update_fn = [](Task* t) {
            hitbox_register(HITBOX_CREATURE_BODY, 0, t->x - 20.0f, t->y - 20.0f, 40.0f, 40.0f, t, 0, 0, 0);
        };
        return o;
    }
};

TEST_F(Guardian5BombsTest, SpeedGoesByClassAndLevel)
{
    // The class speed is multiplied by level + 1, with levels below 0 taken as 0: class 1 at level
    // 2 flies at 3 x 2.35 = 7.05, and class 2 at level -3 keeps 3.85.
    const struct {
        int32_t speed_class, level;
        float speed;
    } cases[] = {{0, 0, 1.95f}, {1, 0, 2.35f}, {2, 0, 3.85f}, {1, 2, 7.05f}, {2, -3, 3.85f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        bench.sounds.clear();
        Task* t = bomb(c.speed_class, c.level, 240.0f, 300.0f, 200.0f);
        EXPECT_FLOAT_EQ(t->floats[1], c.speed);
        EXPECT_FLOAT_EQ(t->floats[2], std::cos(240.0f * 3.14159265358979f / 180.0f) * c.speed);
        EXPECT_EQ(t->layer, 5);
        EXPECT_EQ(bench.sound_ids(), std::vector<int>{51});
    }
}

TEST_F(Guardian5BombsTest, ABombBurstsAtTheLimitsAndItsBlastGrowsDriftsAndFades)
{
    const struct {
        float angle, y;
        float limit, rotation;
    } cases[] = {{270.0f, 45.0f, 40.0f, 180.0f}, {90.0f, 435.0f, 440.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rotation);
        // Class 2 at level 1 moves 7.7 px a frame, so from 45 the bomb would reach 37.3 and from
        // 435 it would reach 442.7. It must be set back on the limit, not left where it overshot.
        Task* t = bomb(2, 1, c.angle, 300.0f, c.y);
        bench.sounds.clear();
        ASSERT_TRUE(run_until([&] { return t->state == 1; }, 20));
        EXPECT_FLOAT_EQ(t->y, c.limit);
        EXPECT_FLOAT_EQ(t->floats[0], c.rotation);
        EXPECT_EQ(bench.sound_ids().back(), 85);
        const float x = t->x;
        bench.step();
        EXPECT_FLOAT_EQ(t->x, x - 20.0f) << "carried with the scene";
        EXPECT_FLOAT_EQ(t->floats[4], 0.6f);
        // The growth check above already used the blast's first frame, so the count starts at 1.
        int frames = 1;
        const TaskRef kept(t);
        while (kept.alive() && frames < 40) {
            bench.step();
            frames++;
        }
        EXPECT_EQ(frames, 10) << "five frames to full size, five of fading";
    }
}

TEST_F(Guardian5BombsTest, ABombOnTwoObstaclesBurstsOnTheLastTestedAndGoesWithIt)
{
    Task* o1 = obstacle(330.0f, 220.0f);
    Task* o2 = obstacle(340.0f, 230.0f);
    // The obstacles need a frame of their own to register their boxes before the bomb comes to
    // test them.
    bench.step();
    // The boxes span 310 to 350 and 320 to 360 across, 200 to 240 and 210 to 250 down, so a bomb
    // near (322, 222) is in both and the choice falls to the order of testing.
    Task* t = bomb(0, 0, 0.0f, 320.0f, 222.0f);
    bench.step();
    ASSERT_EQ(t->state, 1);
    EXPECT_FLOAT_EQ(t->floats[0], 270.0f);
    EXPECT_EQ(t->ptrs[1], o2);
    EXPECT_FLOAT_EQ(t->x, o2->x - 30.0f);
    (void)o1;
    // A frame with the obstacle still in state 0 shows that the blast ends through the knock and
    // not by its age.
    bench.step();
    EXPECT_TRUE(t->active);
    o2->state = 1;  // knocked
    bench.step();
    EXPECT_FALSE(t->active);
}

TEST_F(Guardian5BombsTest, BoxesInFlightAndInTheBlast)
{
    Task* t = bomb(0, 0, 0.0f, 300.0f, 200.0f);
    for (int c = 0; c < HITBOX_CATEGORY_COUNT; c++)
        hitbox_counts[c] = 0;
    guardian5_bomb_post_update(t);
    ASSERT_EQ(hitbox_counts[HITBOX_BLOCKABLE_SHOT], 1);
    ASSERT_EQ(hitbox_counts[HITBOX_WEAPON_TARGET], 1);
    EXPECT_EQ(hitbox_arrays[HITBOX_BLOCKABLE_SHOT][0].value, 3);
    EXPECT_FLOAT_EQ(hitbox_arrays[HITBOX_BLOCKABLE_SHOT][0].height, 9.0f);
    EXPECT_EQ(hitbox_arrays[HITBOX_WEAPON_TARGET][0].value, 1);
    // The counters are not zeroed again. That does no harm, because the flight registered nothing
    // as a creature attack and the blast's box is the first of its category.
    t->state = 1;
    guardian5_bomb_post_update(t);
    ASSERT_EQ(hitbox_counts[HITBOX_CREATURE_ATTACK], 1);
    EXPECT_EQ(hitbox_arrays[HITBOX_CREATURE_ATTACK][0].value, 6);
    EXPECT_FLOAT_EQ(hitbox_arrays[HITBOX_CREATURE_ATTACK][0].x, t->x - 30.0f);
}

TEST_F(Guardian5BombsTest, AfterHitEndsABlockedBombAndKeepsAStruckOne)
{
    Task* t = bomb(0, 0, 0.0f, 300.0f, 200.0f);
    // A hit with damage means the bomb was struck, and it stays with sound 7; a hit without damage
    // means it was blocked, and it ends with sound 6. With no hit the damage is of no account.
    const struct {
        int32_t hit, damage;
        bool keeps;
        std::vector<int> sounds;
    } cases[] = {{0, 0, true, {}}, {1, 2, true, {7}}, {1, 0, false, {6}}};
    for (const auto& c : cases) {
        bench.sounds.clear();
        t->attack_hit = c.hit;
        t->damage = c.damage;
        EXPECT_EQ(guardian5_bomb_hit(t), c.keeps);
        EXPECT_EQ(bench.sound_ids(), c.sounds);
    }
}

TEST_F(Guardian5BombsTest, ABombLeavingTheLeftEdgeInFlightEnds)
{
    // Class 2 at level 3 flies at 4 x 3.85 = 15.4 px a frame, so one step takes it from 10 to
    // -5.4. The height of 200 is far from both limits, so no burst can come first.
    Task* t = bomb(2, 3, 180.0f, 10.0f, 200.0f);
    bench.step();
    EXPECT_FALSE(t->active);
}

}  // namespace
