// The di-hong: its walk without gravity (ledges and walls turn it), the take-off
// draws and the top band that refuses them, the rise to 20 px and what ends it,
// the wave of its flight within the screen, its turn in the air, the draws that
// sink it, its landing, the boxes that ride the wave, and its defeat.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/di_hong.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "world/objects.h"

namespace {

struct DiHongTest : CreatureTest {
    // p1 drop kind 3, p3 life 6, p4 contact 4, p5 flag 9.
    Task* make(float x, float y, int32_t right = 0, int32_t level = 0)
    {
        return bench.place({.type = 99, .params = {right, 3, level, 6, 4, 9}, .x = x, .y = y});
    }
    // Call it right before the step that draws: the seed is picked for one draw out of ten, and
    // another draw in between would use it up.
    void seed_draw(int r) { bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, r))); }
    // Flying at the place with its wave at phase 0 and no draw due.
    Task* flyer(float x, float y, int32_t right = 0, int32_t level = 0)
    {
        Task* t = make(x, y, right, level);
        // The null check leaves a failed placement to the caller's ASSERT_NE instead of crashing
        // here.
        if (t) {
            t->state = DI_HONG_FLYING;
            t->anim_seq = 8;
        }
        return t;
    }
};

TEST_F(DiHongTest, ItWalksItsLevelsSpeedAndCellsAndALedgeOrAWallTurnsIt)
{
    const struct {
        int32_t level;
        float speed;
        // Speed is 0.07 * (level + 1) and a cell lasts 17 - 2 * level updates: level 3 gives 0.28
        // and 11, level 8 gives 0.63 and 1. Level -2 walks as level 0 does.
        int frames;  // updates a walking cell is shown
    } levels[] = {{0, 0.07f, 17}, {3, 0.28f, 11}, {8, 0.63f, 1}, {-2, 0.07f, 17}};
    for (const auto& c : levels) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        Task* t = make(300, 400, 1, c.level);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->depth, TEST_DEPTH_BASE + 6);
        bench.step();
        EXPECT_NEAR(t->x, 300.0f + c.speed, 1e-4);
        EXPECT_EQ(t->y, 400.0f) << "no gravity, no fall";
        // The step above already counted one update of this cell; zeroing the timer lets the full
        // length be measured.
        t->work[CREATURE_WORK_TIMER] = 0;
        EXPECT_EQ(frames_in_cell(t), c.frames);
        task_kill(t);
        bench.step();
    }
    // The ledge: the floor left of x 300 taken away (an open block laid over it).
    const Obstacle cases[] = {
        {"a ledge ahead", 0, 44, 30, 48, 300, 400, 0},
        {"a wall ahead", 34, 40, 35, 44, 300, 400, 1},
    };
    for (const Obstacle& o : cases) {
        SCOPED_TRACE(o.name);
        floor_only();
        // Row 44 tells the ledge from the wall. At 10 px a cell it is y 440, the top of the floor,
        // so that block is opened with 0; the wall is solid 0x80 from x 340 to 350.
        fill(o.c0, o.r0, o.c1, o.r1, o.r0 == 44 ? 0 : 0x80);
        Task* t = make(o.x, o.y, o.facing);
        ASSERT_NE(t, nullptr);
        ASSERT_GT(until_state(t, DI_HONG_TURNING, 400), 0);
        EXPECT_EQ(t->anim_seq, 6);
        EXPECT_EQ(until_state(t, DI_HONG_WALKING, 100), 34) << "cells 6 and 7 for 17 updates each";
        EXPECT_EQ(t->orient, o.facing ? 0 : 0x2000);
        EXPECT_EQ(t->work[CREATURE_WORK_FACING], 1 - o.facing);
        EXPECT_EQ(t->anim_seq, 0);
        EXPECT_EQ(t->y, 400.0f);
        task_kill(t);
        bench.step();
    }
}

TEST_F(DiHongTest, After241WalkedUpdatesDrawsTwoAndEightTakeItOffButNotInTheTopFiftyPixels)
{
    for (int r = 0; r < 10; r++) {
        for (bool high : {false, true}) {
            SCOPED_TRACE(testing::Message() << "draw " << r << (high ? " high" : ""));
            floor_only();
            if (high)
                fill(0, 5, 64, 6);  // a floor 50 px down: standing at screen y 10
            Task* t = make(300, high ? 10 : 400);
            ASSERT_NE(t, nullptr);
            t->work[DI_HONG_WORK_TIMER] = 240;
            seed_draw(r);
            bench.step();
            const bool off = (r == 2 || r == 8) && !high;
            EXPECT_EQ(t->state, off ? DI_HONG_RISING : DI_HONG_WALKING);
            // The step takes the timer from 240 to 241 and the draw falls due. A losing draw and a
            // refused take-off both leave 181, not 0, so the next draw comes 60 updates later.
            EXPECT_EQ(t->work[DI_HONG_WORK_TIMER], off ? 0 : 181);
            if (off)
                EXPECT_EQ(t->anim_seq, 8);
            task_kill(t);
            bench.step();
        }
    }
}

TEST_F(DiHongTest, RisingItClimbsATenthAnUpdateToTwentyThenFliesAndACeilingOrTheTopSinksIt)
{
    Task* t = make(300, 300);
    ASSERT_NE(t, nullptr);
    t->state = DI_HONG_RISING;
    t->anim_seq = 8;
    // Climbing in tenths: past 20 after 200 or 201 updates, as the sum rounds.
    EXPECT_NEAR(until_state(t, DI_HONG_FLYING, 400), 200, 1);
    EXPECT_NEAR(t->y, 280.0f, 0.11f);
    // The beat: cells 8..11, three updates each.
    std::vector<uint16_t> cells;
    for (int n = 0; n < 12; n++) {
        bench.step();
        cells.push_back(t->anim_seq);
    }
    // Runs of the same cell collapse to one entry. Twelve updates at three a cell give four runs;
    // a beat that began mid-cell would give five.
    std::vector<uint16_t> distinct;
    for (uint16_t c : cells)
        if (distinct.empty() || distinct.back() != c)
            distinct.push_back(c);
    EXPECT_EQ(distinct.size(), 4u);
    for (uint16_t c : cells)
        EXPECT_TRUE(c >= 8 && c <= 11) << c;

    // One update climbs 0.1. From 0.05 that is -0.05, past the top, and y is held at 0. From
    // 200.05 it is 199.95, where the probe's top, 10 px below y, enters the ceiling ending at 210,
    // and y is pushed back to 200.
    const struct {
        const char* name;
        float y;
        bool ceiling;
        float to_y;
    } cases[] = {{"the screen's top", 0.05f, false, 0.0f}, {"a ceiling", 200.05f, true, 200.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        floor_only();
        if (c.ceiling)
            fill(0, 19, 64, 21);  // its bottom at 210: the probe's top
        Task* u = make(300, c.y);
        ASSERT_NE(u, nullptr);
        u->state = DI_HONG_RISING;
        u->anim_seq = 8;
        bench.step();
        EXPECT_EQ(u->state, DI_HONG_SINKING);
        EXPECT_NEAR(u->y, c.to_y, 1e-4);
        task_kill(u);
        bench.step();
    }
}

TEST_F(DiHongTest, FlyingItRidesATenPixelWaveWithinTheScreenAndItsBoxesRideIt)
{
    Task* t = flyer(300, 200, 1);
    ASSERT_NE(t, nullptr);
    // The phase grows 2 degrees an update, so 45 updates reach 90 degrees, the wave's peak of 10
    // px.
    for (int n = 1; n <= 45; n++) {
        bench.step();
        EXPECT_NEAR(t->floats[DI_HONG_FLOAT_WAVE], 10.0f * std::sin(float(2 * n) * 3.14159265f / 180.0f), 1e-4);
    }
    EXPECT_NEAR(t->x, 300.0f + 45 * 0.1f, 1e-3);
    // The wave is kept in its own float and does not gather in y. The box below adds it: 200 for
    // the place, 10 for the peak and 10 for the box's own offset.
    EXPECT_EQ(t->y, 200.0f);
    const std::vector<HitBox> body = post_boxes(t, HITBOX_CREATURE_BODY);
    ASSERT_EQ(body.size(), 1u);
    EXPECT_NEAR(body[0].y, 200.0f + 10.0f + 10.0f, 1e-3);
    EXPECT_EQ(body[0].width, 30.0f);
    task_kill(t);
    // Near the top and the bottom the wave pushes it back within 0..440.
    const struct {
        float y;
        int32_t phase;
        // Both phases step onto a peak. 268 becomes 270, wave -10: 2 - 10 = -8 is above the
        // screen, so y moves to 10. 88 becomes 90, wave +10: 433 + 10 = 443 passes 440, so y moves
        // to 430.
        float to_y;
    } holds[] = {{2, 268, 10.0f}, {433, 88, 430.0f}};
    // The floor has to go: the creature stands on it at y 400, so at 433 it would land instead of
    // being held by the screen.
    fill(0, 0, 64, 48, 0);
    for (const auto& h : holds) {
        SCOPED_TRACE(testing::Message() << "from y " << h.y);
        Task* u = flyer(300, h.y);
        ASSERT_NE(u, nullptr);
        u->work[DI_HONG_WORK_PHASE] = h.phase;
        bench.step();
        EXPECT_NEAR(u->y + u->floats[DI_HONG_FLOAT_WAVE], h.to_y < 100 ? 0.0f : 440.0f, 1e-3);
        EXPECT_NEAR(u->y, h.to_y, 1e-3);
        task_kill(u);
        bench.step();
    }
}

TEST_F(DiHongTest, AtTheScreensSideOrAWallItTurnsInTheAirThroughCellsTwelveToFifteen)
{
    fill(0, 0, 64, 48, 0);
    const struct {
        const char* name;
        float x;
        int32_t right;
        bool wall;
        // A flyer moves 0.1 an update, so 599.95 passes 600 and 0.05 passes 0, and x is held at
        // the limit. At 251 the probe's right edge, x + 30, is past the wall's face at 280, so x
        // goes back to 250.
        float to_x;
    } cases[] = {
        {"the right side", 599.95f, 1, false, 600},
        {"the left side", 0.05f, 0, false, 0},
        {"a wall on the right", 251, 1, true, 250},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fill(0, 0, 64, 48, 0);
        if (c.wall)
            fill(28, 10, 30, 30);  // its face at x 280: the probe's right edge
        Task* t = flyer(c.x, 200, c.right);
        ASSERT_NE(t, nullptr);
        bench.step();
        ASSERT_EQ(t->state, DI_HONG_AIR_TURNING);
        EXPECT_NEAR(t->x, c.to_x, 1e-3);
        EXPECT_GE(t->anim_seq, 12);
        // Zeroed so that the turn is counted from its start: 17 updates up to the change of
        // facing, then 17 more until it flies again.
        t->work[CREATURE_WORK_TIMER] = 0;
        for (int n = 0; n < 17; n++) {
            bench.step();
            EXPECT_GE(t->anim_seq, 12);
            EXPECT_LE(t->anim_seq, 15);
        }
        EXPECT_EQ(t->work[CREATURE_WORK_FACING], c.right ? 0 : 1) << "the first step turns it";
        EXPECT_EQ(until_state(t, DI_HONG_FLYING, 40), 17);
        EXPECT_GE(t->anim_seq, 8);
        EXPECT_LE(t->anim_seq, 11);
        task_kill(t);
        bench.step();
    }
}

TEST_F(DiHongTest, PastThreeHundredSixtyFlyingUpdatesDrawsTwoAndEightSinkItUnlessItIsLow)
{
    fill(0, 0, 64, 48, 0);
    for (int r = 0; r < 10; r++) {
        for (bool low : {false, true}) {
            SCOPED_TRACE(testing::Message() << "draw " << r << (low ? " low" : ""));
            Task* t = flyer(300, low ? 420 : 200);
            ASSERT_NE(t, nullptr);
            t->work[DI_HONG_WORK_TIMER] = 360;
            seed_draw(r);
            bench.step();
            const bool two_eight = r == 2 || r == 8;
            EXPECT_EQ(t->state, two_eight && !low ? DI_HONG_SINKING : DI_HONG_FLYING);
            // What the timer keeps sets the wait for the next draw: 241 leaves 120 updates after a
            // losing draw, 301 only 60 after a winning one refused for being too low.
            EXPECT_EQ(t->work[DI_HONG_WORK_TIMER], !two_eight ? 241 : low ? 301 : 0);
            if (t->state == DI_HONG_SINKING) {
                // This float holds the distance still to sink: 30 px at 0.1 an update makes the
                // 300 updates counted below.
                EXPECT_EQ(t->floats[DI_HONG_FLOAT_CLIMB], 30.0f);
                EXPECT_EQ(t->floats[DI_HONG_FLOAT_WAVE], 0.0f);
                EXPECT_EQ(t->work[DI_HONG_WORK_PHASE], 0);
                // It sinks 30 px, a tenth an update, then rises again.
                EXPECT_NEAR(until_state(t, DI_HONG_RISING, 400), 300, 1);
            }
            task_kill(t);
            bench.step();
        }
    }
}

TEST_F(DiHongTest, SinkingOrFlyingOntoAFloorItLandsAndWalks)
{
    const struct {
        const char* name;
        int32_t state;
        // Sinking adds 0.1, to 400.05; flying adds a first wave of 10 * sin(2 degrees), about
        // 0.35, to 400.30. Either puts the foot, y + 40, into the floor at 440 on the first
        // update.
        float y;
    } cases[] = {{"sinking", DI_HONG_SINKING, 399.95f}, {"flying", DI_HONG_FLYING, 399.95f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = make(300, c.y);
        ASSERT_NE(t, nullptr);
        t->state = c.state;
        t->anim_seq = 9;
        // With 10 px still to sink, only the floor can end the sinking this early, and the check
        // for 0 below has something to see cleared.
        t->floats[DI_HONG_FLOAT_CLIMB] = 10.0f;
        ASSERT_EQ(until_state(t, DI_HONG_WALKING, 100), 1);
        EXPECT_EQ(t->anim_seq, 0);
        EXPECT_EQ(t->floats[DI_HONG_FLOAT_CLIMB], 0.0f);
        EXPECT_EQ(t->floats[DI_HONG_FLOAT_WAVE], 0.0f);
        EXPECT_NEAR(t->y, 400.0f, 1e-3) << "on the floor";
        task_kill(t);
        bench.step();
    }
}

TEST_F(DiHongTest, DefeatedItShowsItsDeadCellAndFades)
{
    Task* t = make(300, 400);
    ASSERT_NE(t, nullptr);
    bench.step();
    // Six is the whole of its life, p3, so one strike defeats it.
    weapon(t->x + 5, t->y + 10, 30, 30, 6);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->state, DI_HONG_DYING);
    bench.step();
    EXPECT_EQ(t->anim_seq, DI_HONG_CELL_DEAD);
    EXPECT_EQ(frames_until_end(t), 17);
}

}  // namespace
