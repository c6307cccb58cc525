// Guardian 5's drones: the dash patterns (never the last one), the way back from
// off the area, the laser fired at a player in front, one blow, and the fade
// when the body is spent.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task_ref.h"
#include "guardians/guardian5_fixture.h"

namespace {

// Puts a drone at a chosen spot beside a held Guardian 5 body, moves the player around it, and
// checks which move follows: a dash, a straight return or a laser. start() must run before
// drone(), since the arena and body pointers go into the new task. The dash cases call the drone's
// update directly, while the laser and the fade run over whole bench frames.
struct Guardian5DronesTest : Guardian5Test {
    Task* a = nullptr;
    Task* b = nullptr;
    void start()
    {
        a = fight();
        b = body(a);
        hold(b);
    }
    // A drone at (x, y) that aims on its next update.
    Task* drone(float x, float y)
    {
        Task* d = bench.spawn(12, guardian5_drone_create, {.ints = {15}, .ptrs = {a, b}, .x = x, .y = y});
        d->state = 1;
        d->work[0] = d->ints[1];
        return d;
    }
};

TEST_F(Guardian5DronesTest, APlayerOutsideThirtyDegreesSendsItOnADashNeverInTheLastPattern)
{
    start();
    const struct {
        int32_t last, r, pattern;
    } cases[] = {{3, 0, 1}, {3, 4, 5}, {1, 5, 2}, {2, 5, 1}, {4, 1, 1}, {5, 4, 1}, {9, 2, 3}, {1, 9, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "last " << c.last << " r " << c.r);
        Task* d = drone(400.0f, 240.0f);
        d->work[4] = c.last;
        bench.player_move(400.0f - 20.0f, 40.0f);  // straight above: 90 degrees off
        // Seeded just before a direct update call, so that no other task can use up the roll.
        rng_state = uint32_t(ObjectBench::rng_seed_giving(12, c.r));
        d->update_fn(d);
        EXPECT_EQ(d->state, 2);
        EXPECT_EQ(d->work[4], c.pattern);
        EXPECT_EQ(d->work[2], c.pattern) << "the hold counter";
        const float turns[5] = {270.0f, 90.0f, 0.0f, 40.0f, 320.0f};
        // Patterns count from 1, and each adds its turn to a base heading of 180 degrees. Pattern
        // 1 gives 450, wrapped to 90; pattern 5 gives 500, wrapped to 140.
        float m = 180.0f + turns[c.pattern - 1];
        if (m > 360.0f)
            m -= 360.0f;
        EXPECT_NEAR(d->floats[1], m * 3.14159265358979f / 180.0f, 1e-4f);
        d->update_fn = [](Task*) { return false; };
    }
}

TEST_F(Guardian5DronesTest, OffTheAreaItDashesStraightAtThePlayer)
{
    start();
    Task* d = drone(700.0f, 240.0f);
    bench.player_move(600.0f, 40.0f);  // up and to the left: outside its cone
    // No roll is planted here: pattern 3, the one with a turn of 0, is expected from the position
    // alone.
    d->update_fn(d);
    EXPECT_EQ(d->state, 2);
    EXPECT_EQ(d->work[4], 3);
    EXPECT_NEAR(d->floats[3], d->floats[4], 1e-4f) << "faces the player at once";
    EXPECT_FLOAT_EQ(d->floats[5], 0.0f);
}

TEST_F(Guardian5DronesTest, APlayerInFrontDrawsALaserThatGrowsToTheEdgeIsHeldAndLetGo)
{
    start();
    a->ints[5] = 150;  // held long enough to reach the edge
    Task* d = drone(400.0f, 240.0f);
    bench.player_move(100.0f, 240.0f);  // to the left, along its facing
    bench.sounds.clear();
    bench.step();
    EXPECT_EQ(d->state, 3);
    bench.step();
    EXPECT_EQ(d->state, 4);
    ASSERT_NE(d->ptrs[2], nullptr);
    Task* laser = static_cast<Task*>(d->ptrs[2]);
    EXPECT_EQ(bench.sound_ids().back(), 128);
    const TaskRef kept(laser);
    bench.step(5);
    // Six growths of 5 px: one on the frame that reached state 4, then the five stepped here.
    EXPECT_FLOAT_EQ(laser->floats[1], 30.0f) << "5 px a frame, from its first frame";
    bench.step(120);
    // The tip is the start plus the length times the horizontal direction. Growth comes in 5 px
    // steps, so the stop is checked as a range and not as one value.
    EXPECT_LT(laser->x + laser->floats[1] * laser->floats[2], -4.0f) << "its tip reached the left edge";
    EXPECT_GE(laser->x + laser->floats[1] * laser->floats[2], -10.0f);
    ASSERT_TRUE(run_until([&] { return d->state != 4; }, 100));
    EXPECT_EQ(laser->state, 1) << "let go after p5 frames";
    EXPECT_EQ(d->state, 2);
    EXPECT_TRUE(run_until([&] { return !kept.alive(); }, 600)) << "it flies off the screen";
}

TEST_F(Guardian5DronesTest, OneBlowKillsAndASpentBodyFadesThemAll)
{
    start();
    Task* d = drone(400.0f, 240.0f);
    d->damage = 1;
    guardian5_bit_hit(d);
    EXPECT_EQ(d->state, 5);
    EXPECT_EQ(d->post_update_fn, nullptr);

    std::vector<TaskRef> drones;
    for (Task* x : bench.made_by(guardian5_drone_create))
        if (x != d)
            drones.push_back(TaskRef(x));
    // With no drones to watch, the loop below would end after one frame having proved nothing.
    ASSERT_FALSE(drones.empty());
    b->life = 0;
    int frames = 0;
    bool any = true;
    while (any && frames < 40) {
        bench.step();
        frames++;
        any = false;
        for (const TaskRef& r : drones)
            any = any || r.alive();
    }
    EXPECT_EQ(frames, 17) << "alpha 255 falls by 15 a frame";
}

}  // namespace
