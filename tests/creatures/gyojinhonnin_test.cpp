// The gyojinhonnin: its bob and cells, hit points of its own while life stays 1,
// the hurt cell and its sounds in and out of the time stop, the fling with its
// drop, turn and drift that ends at the top of the screen, and the one splash
// where it leaves the water.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/gyojinhonnin.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/impact.h"
#include "player/drops.h"

namespace {

constexpr uint8_t WATER = 5;

// The tests place one creature, step the bench and read the task's own slots. Map rows and columns
// are 10 pixels each, so row 30 starts at screen y 300.
struct GyojinhonninTest : CreatureTest {
    // A pool of water over rows 30..44 (screen y 300..440), x 200..500.
    void pool() { fill(20, 30, 50, 44, WATER); }
    // p0 drop kind 0x10C (an orb in the low byte), p1 hit points, p2 contact 4, p3 the orb's value 7.
    Task* make(float x, float y, int32_t hp = 3, std::vector<PlacementFlagOp> actions = {})
    {
        return bench.place({.type = 54, .params = {0x100 | DROP_ORB, hp, 4, 7}, .actions = actions, .x = x, .y = y});
    }
    // Puts a weapon box over the creature, runs one update so the blow is taken, then removes the
    // box so that later updates are not struck again. A strike therefore costs one update of the
    // creature's own time.
    void strike(Task* t, int32_t damage)
    {
        weapon(t->x, t->y + 5, 40, 30, damage);
        bench.step();
        weapons_away();
    }
    // Kills the splash effects on screen so that a later count begins from zero.
    static void clear_splashes()
    {
        for (Task* s : ObjectBench::made_by(fx_impact_quad_create))
            task_kill(s);
    }
};

// Steps 200 updates and compares each change of y with the velocity slot, while the extremes and
// the direction flips are gathered for the checks after the loop.
TEST_F(GyojinhonninTest, ItBobsBetweenAboutMinusAndPlus03AndCyclesItsThreeCells)
{
    pool();
    Task* t = make(300, 340);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->life, 1);
    EXPECT_EQ(t->work[GYOJINHONNIN_WORK_HP], 3);
    EXPECT_EQ(t->pause_mask, uint32_t(TASK_PAUSE_TRANSITION));
    float low = 0.0f, high = 0.0f;
    int flips = 0;
    int32_t bob = t->work[GYOJINHONNIN_WORK_BOB];
    std::vector<uint16_t> cells;
    const float x = t->x;
    for (int n = 1; n <= 200; n++) {
        const float y = t->y;
        bench.step();
        const float vy = t->floats[GYOJINHONNIN_FLOAT_VY];
        // The velocity read after the update is the one that moved the body in it, so the slot is
        // updated before it is applied.
        EXPECT_NEAR(t->y - y, vy, 1e-4f);
        low = std::min(low, vy);
        high = std::max(high, vy);
        // The comparison adds 1 for each change of the bob slot. At least three changes over the
        // run show that it swings both ways and repeats.
        flips += t->work[GYOJINHONNIN_WORK_BOB] != bob;
        bob = t->work[GYOJINHONNIN_WORK_BOB];
        if (n <= 21)
            cells.push_back(t->anim_seq);
    }
    EXPECT_EQ(t->x, x);
    // The margin of 0.011 accepts a turning point a little before or after the limit, from 0.289
    // to 0.311 either way.
    EXPECT_NEAR(low, -0.3f, 0.011f);
    EXPECT_NEAR(high, 0.3f, 0.011f);
    EXPECT_GE(flips, 3);
    // A cell lasts 7 updates: 0, 1, 2, 0, ...
    const std::vector<uint16_t> want = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 0};
    // The first cell shows six times here because sampling starts after update 1 and the change
    // falls on update 7; the next changes fall on 14 and 21.
    EXPECT_EQ(cells, want);
    EXPECT_EQ(count(fx_impact_quad_create), 0u) << "no splash while it stays in the water";
}

// Runs the same blow with and without the time stop. The hurt state must last equally long in
// both, so only the sound list differs between the cases.
TEST_F(GyojinhonninTest, ASurvivingBlowShowsCell3ForTenUpdatesWithSounds29And21OutsideTheTimeStop)
{
    const struct {
        bool stopped;
        std::vector<int> sounds;
    } cases[] = {{false, {29, 21}}, {true, {21}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "time stop " << c.stopped);
        pool();
        Task* t = make(300, 340, 5);
        ASSERT_NE(t, nullptr);
        bench.step(3);
        time_stop(c.stopped);
        // Cleared just before the blow, so the list compared below holds the sounds of that one
        // update.
        bench.sounds.clear();
        strike(t, 2);
        EXPECT_EQ(bench.sound_ids(), c.sounds);
        EXPECT_EQ(t->state, GYOJINHONNIN_HURT);
        // The damage comes off the work slot, 5 - 2 = 3, while life keeps its value of 1.
        EXPECT_EQ(t->work[GYOJINHONNIN_WORK_HP], 3);
        EXPECT_EQ(t->life, 1) << "life stays 1";
        EXPECT_EQ(colour(t)[0], 255);
        EXPECT_EQ(count(fx_hit_spark_create), 1u);
        for (int n = 1; n <= 10; n++) {
            bench.step();
            EXPECT_EQ(t->anim_seq, GYOJINHONNIN_HURT_CELL) << "update " << n;
        }
        // The eleventh update after the blow leaves the hurt state and starts again at cell 0.
        bench.step();
        EXPECT_EQ(t->state, GYOJINHONNIN_FLOATING);
        EXPECT_EQ(t->anim_seq, 0);
        // A second blow while hurt restarts it: no immunity.
        strike(t, 1);
        bench.step();
        strike(t, 1);
        // The two blows take 3 to 2 and then to 1. The second lands one update after the first,
        // while the creature is still hurt, and is counted in full.
        EXPECT_EQ(t->work[GYOJINHONNIN_WORK_HP], 1);
        EXPECT_EQ(t->state, GYOJINHONNIN_HURT);
        time_stop(false);
        task_kill(t);
        for (Task* s : ObjectBench::made_by(fx_hit_spark_create))
            task_kill(s);
    }
}

// Follows the defeated creature update by update, predicting its turn, drift and rise, until the
// task ends itself. Both rounds expect the same motion, so the time stop must not hold it.
TEST_F(GyojinhonninTest, DefeatedItDropsOnceTurnsDriftsRisesThroughTheTimeStopAndEndsAtTheTop)
{
    for (bool stopped : {false, true}) {
        SCOPED_TRACE(testing::Message() << "time stop " << stopped);
        floor_only();
        pool();
        Task* t = make(300, 340, 2, {{140, FLAG_OP_SET, 1}});
        ASSERT_NE(t, nullptr);
        // The task ends itself during the test, so whether it still lives is asked of this
        // reference and not read through the plain pointer.
        const TaskRef held(t);
        bench.step(2);
        time_stop(stopped);
        bench.sounds.clear();
        strike(t, 5);
        EXPECT_EQ(t->state, GYOJINHONNIN_DEFEATED);
        EXPECT_EQ(bench.sound_ids(), stopped ? std::vector<int>{21} : std::vector<int>{});
        // With no post-update callback it registers no more boxes, so the flung body neither hurts
        // nor is struck.
        EXPECT_EQ(t->post_update_fn, nullptr);
        EXPECT_EQ(count(fx_defeat_effect_create), 0u) << "it pays out itself";
        // The blow only changes the state; the drop, the sound and the loss of life come with the
        // next update.
        EXPECT_EQ(count(drop_pickup_create), 0u);
        bench.sounds.clear();
        float y = t->y, x = t->x;
        bench.step();
        EXPECT_EQ(bench.sound_ids(), std::vector<int>{8});
        EXPECT_EQ(t->life, 0);
        EXPECT_EQ(t->anim_seq, GYOJINHONNIN_DEAD_CELL);
        ASSERT_EQ(count(drop_pickup_create), 1u) << "the drop on the first defeated update";
        EXPECT_EQ(ObjectBench::only(drop_pickup_create)->ints[DROP_INT_ID], DROP_ID_ORB);
        EXPECT_EQ(t->y - y, -8.0f);
        // The first defeated update already moves it 8 up and 3.5 to the left.
        EXPECT_EQ(t->x - x, -3.5f);
        int n = 1;
        while (held.alive() && n < 100) {
            const float vx = t->floats[GYOJINHONNIN_FLOAT_VX];
            y = t->y;
            x = t->x;
            // Taken from the position before the step: the creature tests its height first, so the
            // update that starts above screen y 20 is the one that ends it.
            const bool leaves = y - t->draw_y < 20.0f;
            bench.step();
            n++;
            if (leaves) {
                EXPECT_FALSE(held.alive());
                break;
            }
            ASSERT_TRUE(held.alive()) << "update " << n;
            // The turn gains 5 degrees an update and holds at 90 from the eighteenth on.
            EXPECT_EQ(t->work[GYOJINHONNIN_WORK_ANGLE], std::min(5 * n, 90));
            // The drift starts to the left, loses 0.25 an update, passes through zero and settles
            // at 1.5 to the right.
            EXPECT_EQ(t->floats[GYOJINHONNIN_FLOAT_VX], std::min(vx + 0.25f, 1.5f));
            EXPECT_EQ(t->y - y, -8.0f);
        }
        EXPECT_FALSE(held.alive());
        // From about 340, forty rises of 8 cover 320 and bring it to the limit near 20; the next
        // update ends it.
        EXPECT_EQ(n, 41) << "from y 340 + 5 ... at 8 a frame, out once above screen y 20";
        EXPECT_EQ(flag(140), 1) << "the placement's actions ran";
        EXPECT_EQ(count(drop_pickup_create), 1u);
        time_stop(false);
        for (Task* d : ObjectBench::made_by(drop_pickup_create))
            task_kill(d);
        clear_splashes();
    }
}

// Placed at y 10, it is above the limit of 20 before it is struck. The drop must therefore be made
// before the height test, or this creature would end without paying out.
TEST_F(GyojinhonninTest, AlreadyNearTheTopWhenDefeatedItDropsAndEndsOnItsFirstDefeatedUpdate)
{
    Task* t = make(300, 10, 1);
    ASSERT_NE(t, nullptr);
    const TaskRef held(t);
    bench.step();
    clear_splashes();
    strike(t, 1);
    ASSERT_EQ(t->state, GYOJINHONNIN_DEFEATED);
    bench.step();
    EXPECT_FALSE(held.alive());
    EXPECT_EQ(count(drop_pickup_create), 1u);
}

// Each case counts splashes at three moments: on the first update, over five quiet updates, and
// through the flight after a fatal blow.
TEST_F(GyojinhonninTest, LeavingTheWaterItSplashesOnceAtTheSurfaceItLeft)
{
    // With the surface at screen y 300, a creature placed at 150 finds it; with the surface at 400
    // it finds none. In the case with two pools the splash belongs to the upper one: its top row
    // 25 begins at 250, and 250 + 5 = 255.
    const struct {
        const char* name;
        int water_top, water_bottom;  // rows of the pool
        int second_top;               // another pool below (0: none)
        float y;                      // placement
        int splashes_before_blow;
        int splashes_after_blow;  // the blow clears the flag: a flung one searches again
        float splash_y;           // the column's screen y (probe row + 5); 0 unchecked
    } cases[] = {
        {"a pool", 30, 44, 0, 340, 0, 1, 305},
        {"a pool over another", 25, 29, 35, 260, 0, 1, 255},
        {"placed in the air, water 150 below", 30, 44, 0, 150, 1, 1, 0},
        {"placed in the air, water 230 below", 40, 44, 0, 150, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        floor_only();
        fill(20, c.water_top, 50, c.water_bottom, WATER);
        if (c.second_top)
            fill(20, c.second_top, 50, 44, WATER);
        Task* t = make(300, c.y, 1);
        ASSERT_NE(t, nullptr);
        const TaskRef held(t);
        bench.step();
        EXPECT_EQ(count(fx_impact_quad_create), size_t(c.splashes_before_blow)) << "the first update's search";
        clear_splashes();
        bench.step(5);
        EXPECT_EQ(count(fx_impact_quad_create), 0u) << "it searches only once";
        // One hit point makes this blow fatal, which starts the flight out of the water.
        strike(t, 1);
        // Splash columns live a few updates: count those that appear.
        int splashes = 0;
        float splash_y = 0.0f;
        size_t seen = 0;
        for (int n = 1; held.alive() && n < 80; n++) {
            bench.step();
            const size_t now = count(fx_impact_quad_create);
            // Comparing with the last update's count adds newcomers alone: counts of 0, 1, 1, 0
            // add one splash.
            if (now > seen) {
                splashes += int(now - seen);
                splash_y = ObjectBench::made_by(fx_impact_quad_create).back()->y;
            }
            seen = now;
        }
        EXPECT_EQ(splashes, c.splashes_after_blow);
        if (c.splash_y != 0.0f)
            EXPECT_EQ(splash_y, c.splash_y);
        clear_splashes();
        for (Task* d : ObjectBench::made_by(drop_pickup_create))
            task_kill(d);
    }
}

}  // namespace
