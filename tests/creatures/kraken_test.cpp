// The kraken: its numbers by strength, the sinking glide with its two cells, the
// turn of 2|n| degrees after 61 idle updates, the wind-up and the jet, the hold at
// the water's edge and at the view's edges, its core box and a defeat that glides
// on while it fades.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/kraken.h"
#include "creatures/pattern.h"
#include "creatures_env.h"

namespace {

struct KrakenTest : CreatureTest {
    // A pool over x 200..500, y 200..440 (its surface at 200).
    void pool() { fill(20, 20, 50, 44, KRAKEN_WATER); }
    // p0 drop kind 0, p2 life 2, p3 contact 5, p4 value 0.
    Task* make(float x, float y, int32_t level = 1, std::vector<PlacementFlagOp> actions = {})
    {
        return bench.place({.type = 56, .params = {0, level, 2, 5, 0}, .actions = actions, .x = x, .y = y});
    }
    // Straight into the jet on the next update, heading as given.
    static void jet_next(Task* t, float heading)
    {
        t->state = KRAKEN_WINDING_UP;
        t->anim_seq = 2;
        t->work[CREATURE_WORK_TIMER] = 100;
        t->floats[KRAKEN_FLOAT_HEADING] = heading;
    }
};

TEST_F(KrakenTest, StrengthSetsItsJetAndDelaysAndItStartsPointingUp)
{
    const struct {
        int32_t level, glide_delay, wind_delay;
        float jet;
    } cases[] = {{0, 5, 8, 0.34f}, {3, 2, 5, 1.36f}, {-2, 5, 8, 0.34f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        dirty_free_records();
        Task* t = make(300, 300, c.level);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->work[KRAKEN_WORK_GLIDE_DELAY], c.glide_delay);
        EXPECT_EQ(t->work[KRAKEN_WORK_WIND_DELAY], c.wind_delay);
        EXPECT_FLOAT_EQ(t->floats[KRAKEN_FLOAT_JET], c.jet);
        EXPECT_EQ(t->floats[KRAKEN_FLOAT_HEADING], 270.0f);
        EXPECT_EQ(t->floats[KRAKEN_FLOAT_SPEED], 0.0f);
        EXPECT_EQ(t->floats[KRAKEN_FLOAT_SINK], 0.0f);
        EXPECT_EQ(t->work[KRAKEN_WORK_COUNT], 0);
        EXPECT_EQ(t->work[KRAKEN_WORK_ROTATION], 0);
        EXPECT_EQ(t->anim_seq, 0);
        EXPECT_EQ(t->orient, 0);
        EXPECT_EQ(t->life, 2);
        EXPECT_EQ(t->depth, TEST_DEPTH_BASE + 6);
        EXPECT_EQ(t->pause_mask, CREATURE_PAUSE_MASK);
        task_kill(t);
    }
}

TEST_F(KrakenTest, InTheWaterItSinksEverFasterAlternatesCells3And4AndTurnsOnIts61stUpdate)
{
    pool();
    Task* t = make(300, 300, 1);  // glide cells change every 5 updates
    const float x = t->x, y = t->y;
    std::vector<uint16_t> cells;
    double sunk = 0.0;
    for (int n = 1; n <= 60; n++) {
        bench.step();
        sunk += 0.002 * n;
        ASSERT_EQ(t->state, KRAKEN_GLIDING) << "update " << n;
        if (n % 5 == 0)
            cells.push_back(t->anim_seq);
    }
    EXPECT_EQ(t->x, x);
    EXPECT_NEAR(t->y - y, sunk, 1e-3);
    EXPECT_EQ(cells, (std::vector<uint16_t>{3, 4, 3, 4, 3, 4, 3, 4, 3, 4, 3, 4}));
    bench.step();
    EXPECT_EQ(t->state, KRAKEN_TURNING);
}

TEST_F(KrakenTest, ATurnOf2NDegreesInNUpdatesThenTheWindUpAndTheJetAlongTheNewHeading)
{
    const struct {
        int draw;             // rng_below(21)
        float heading;        // after the turn
        int32_t rotation;     // the draw's turn
        int turning_updates;  // updates in the turning state
    } cases[] = {{0, 290, 20, 11}, {10, 270, 0, 1}, {20, 250, 340, 11}, {13, 264, 354, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "draw " << c.draw);
        fill(0, 0, 64, 44, KRAKEN_WATER);
        Task* t = make(300, 100, 1);
        bench.step(60);
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(21, c.draw)));
        bench.step();
        ASSERT_EQ(t->state, KRAKEN_TURNING);
        int turning = 0;
        while (t->state == KRAKEN_TURNING && turning < 30) {
            bench.step();
            turning++;
        }
        EXPECT_EQ(turning, c.turning_updates);
        EXPECT_EQ(t->state, KRAKEN_WINDING_UP);
        EXPECT_EQ(t->floats[KRAKEN_FLOAT_HEADING], c.heading);
        EXPECT_EQ(t->work[KRAKEN_WORK_ROTATION], c.rotation);
        EXPECT_EQ(t->anim_seq, 0);
        // The wind-up: cells 0, 1, 2 each held 8 updates (delay 7), then the jet.
        std::vector<int> changes;
        for (int n = 1; n <= 40 && t->state == KRAKEN_WINDING_UP; n++) {
            const uint16_t cell = t->anim_seq;
            bench.step();
            if (t->anim_seq != cell)
                changes.push_back(n);
        }
        ASSERT_EQ(changes.size(), 3u);
        EXPECT_EQ(changes[2] - changes[1], 8);
        EXPECT_EQ(changes[1] - changes[0], 8);
        EXPECT_EQ(t->state, KRAKEN_GLIDING);
        EXPECT_EQ(t->anim_seq, 3);
        EXPECT_FLOAT_EQ(t->floats[KRAKEN_FLOAT_SPEED], 0.68f);
        EXPECT_EQ(t->floats[KRAKEN_FLOAT_SINK], 0.0f);
        EXPECT_EQ(t->work[KRAKEN_WORK_COUNT], 0);
        // Then it slows by 0.012 an update along the heading.
        const float x = t->x, y = t->y;
        bench.step();
        const float a = c.heading * float(M_PI) / 180.0f;
        EXPECT_NEAR(t->x - x, std::cos(a) * 0.668f, 1e-4f);
        EXPECT_NEAR(t->y - y, std::sin(a) * 0.668f + 0.002f, 1e-4f);
        task_kill(t);
    }
}

TEST_F(KrakenTest, OutsideTheWaterEveryStepIsUndoneByTheSnapToItsLinePlus3)
{
    // In the air it cannot sink or jet: it sits on its 10-pixel lines + 3.
    Task* t = make(205.5f, 200.7f, 7);
    bench.step();
    EXPECT_EQ(t->x, 203.0f);
    EXPECT_EQ(t->y, 203.0f);
    jet_next(t, 315.0f);
    for (int n = 0; n < 20; n++) {
        bench.step();
        ASSERT_EQ(t->x, 203.0f);
        ASSERT_EQ(t->y, 203.0f);
    }
    task_kill(t);
    // Jetting up out of a pool it stops at the surface: 7 px below its top is the
    // first cell it tests, so it is held at the line above + 3.
    pool();
    t = make(300, 330, 7);
    jet_next(t, 270.0f);
    float highest = t->y;
    for (int n = 0; n < 100; n++) {
        bench.step();
        highest = std::min(highest, t->y);
    }
    EXPECT_EQ(highest, 193.0f);
    EXPECT_EQ(t->x, 300.0f);
}

TEST_F(KrakenTest, WallsAndTheViewsEdgesHoldItWhateverTheTerrain)
{
    const struct {
        const char* name;
        bool water_everywhere;
        float x, y, heading, speed;
        float want_x, want_y;  // -1: unchecked
    } cases[] = {
        {"past the right edge", true, 610, 200, 0, 0, 600, -1},
        {"past the left edge", true, 2, 200, 180, 5, 0, -1},
        {"past the top", true, 300, 2, 270, 5, -1, 0},
        {"past the bottom", true, 300, 445, 90, 1, -1, 440},
        {"into the wall on its left", false, 197, 300, 180, 5, 195, -1},
        {"into the wall on its right", false, 463, 300, 0, 5, 466, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.water_everywhere) {
            fill(0, 0, 64, 48, KRAKEN_WATER);
        } else {
            floor_only();
            pool();
            fill(0, 20, 20, 44);  // walls left of x 200 and from x 500
            fill(50, 20, 64, 44);
        }
        Task* t = make(c.x, c.y, 1);
        t->floats[KRAKEN_FLOAT_HEADING] = c.heading;
        t->floats[KRAKEN_FLOAT_SPEED] = c.speed;
        bench.step();
        if (c.want_x >= 0.0f)
            EXPECT_FLOAT_EQ(t->x, c.want_x);
        if (c.want_y >= 0.0f)
            EXPECT_FLOAT_EQ(t->y, c.want_y);
        task_kill(t);
    }
}

TEST_F(KrakenTest, ItsCoreIsStruckAndDefeatedItGlidesAndSinksOnWhileItFades)
{
    pool();
    Task* t = make(300, 300, 1, {{141, FLAG_OP_SET, 1}});
    const TaskRef held(t);
    bench.step();
    post(t);
    for (int category : {HITBOX_CREATURE_BODY, HITBOX_CREATURE_ATTACK}) {
        const HitBox* b = box_of(category, t);
        ASSERT_NE(b, nullptr);
        EXPECT_FLOAT_EQ(b->x, 310.0f);
        EXPECT_FLOAT_EQ(b->y, t->y + 10.0f);
        EXPECT_FLOAT_EQ(b->width, 20.0f);
        EXPECT_FLOAT_EQ(b->height, 20.0f);
        EXPECT_EQ(b->value, category == HITBOX_CREATURE_ATTACK ? 5 : 0);
    }
    // A blow beside the core does not count.
    weapon(t->x, t->y, 8, 40, 1);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->life, 2);
    bench.sounds.clear();
    weapon(t->x + 10, t->y + 10, 20, 20, 1);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->life, 1);
    EXPECT_EQ(colour(t)[0], 255);
    EXPECT_EQ(bench.sound_ids(), std::vector<int>{21});
    EXPECT_EQ(count(fx_hit_spark_create), 1u);
    jet_next(t, 0.0f);
    bench.step();
    weapon(t->x + 10, t->y + 10, 20, 20, 1);
    bench.step();
    weapons_away();
    ASSERT_EQ(t->state, KRAKEN_DEFEATED);
    EXPECT_EQ(count(fx_defeat_effect_create), 1u);
    float x = t->x, y = t->y;
    int n = bench.frames_until_end(t, 40, [&](int) {
        EXPECT_GT(t->x, x) << "still gliding";
        EXPECT_GT(t->y, y) << "and sinking";
        x = t->x;
        y = t->y;
    });
    EXPECT_EQ(n, 18);
    EXPECT_FALSE(held.alive());
    EXPECT_EQ(flag(141), 1);
}

}  // namespace
