// The axehead: walking speed and cell period by level, the four-update turn at a
// wall, a ledge and the screen's side, the run range with its cry once per
// entry, the speed kept while the player is above or below, and the blow that
// flashes it and the one that fades it out on its dead cell.
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/axehead.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/sparks.h"
#include "world/player_record.h"

namespace {

struct AxeheadTest : CreatureTest {
    size_t made = 0;
    // Standing on the floor; p1 drop kind 3, p3 life 3, p4 contact 4, p5 flag 9.
    Task* make(float x, int32_t facing, int32_t level = 1, std::vector<PlacementFlagOp> actions = {}, float y = 400)
    {
        made++;
        return bench.place({.type = 22, .params = {facing, 3, level, 3, 4, 9}, .actions = actions, .x = x, .y = y});
    }
    int cries() const
    {
        int n = 0;
        for (int id : bench.sound_ids())
            n += id == AXEHEAD_SOUND_CRY;
        return n;
    }
};

TEST_F(AxeheadTest, LevelSetsTheWalkingSpeedAndTheCellPeriod)
{
    const struct {
        int32_t level;
        float speed;
        int cell_updates;
    } cases[] = {
        {0, 0.5f, 8},
        {3, 2.0f, 5},
        {7, 4.0f, 1},
        {9, 5.0f, 1},  // a period below 0 is only compared: a cell every update
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        Task* t = make(500, 0, c.level);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->work[AXEHEAD_WORK_PERIOD], 7 - c.level);
        EXPECT_EQ(t->floats[AXEHEAD_FLOAT_RUN], float(c.level + 1));
        float x = t->x;
        for (int n = 1; n <= 2 * c.cell_updates; n++) {
            bench.step();
            EXPECT_FLOAT_EQ(t->x, x - c.speed) << "update " << n;
            x = t->x;
            EXPECT_EQ(t->anim_seq, n / c.cell_updates % 3) << "update " << n;
        }
        task_kill(t);
    }
}

TEST_F(AxeheadTest, ItTurnsAtAWallALedgeAndTheScreensSideInFourUpdates)
{
    const Obstacle cases[] = {
        {"a wall to the left", 20, 30, 22, 44, 222, 400, 0},
        {"a wall to the right", 40, 30, 42, 44, 358, 400, 1},
        {"the end of a ledge", 10, 30, 31, 32, 104, 260, 0},
        {"the screen's left side", 0, 0, 0, 0, 2, 400, 0},
        {"the screen's right side", 0, 0, 0, 0, 598, 400, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lay(c);
        Task* t = make(c.x, c.facing, 1, {}, c.y);
        ASSERT_NE(t, nullptr);
        int walked = 0;
        while (t->state == AXEHEAD_WALKING && walked < 30) {
            bench.step();
            walked++;
        }
        ASSERT_EQ(t->state, AXEHEAD_TURNING) << "after " << walked << " updates";
        EXPECT_EQ(t->anim_seq, 3);
        const float x = t->x;
        std::vector<uint16_t> cells;
        while (t->state == AXEHEAD_TURNING && cells.size() < 20) {
            bench.step();
            cells.push_back(t->anim_seq);
        }
        EXPECT_EQ(cells, (std::vector<uint16_t>{3, 4, 4, 0})) << "cells 3 and 4 two updates each";
        EXPECT_EQ(t->x, x) << "it stands while it turns";
        EXPECT_EQ(t->work[CREATURE_WORK_FACING], c.facing ? 0 : 1);
        EXPECT_EQ(t->orient, c.facing ? 0 : CREATURE_MIRROR);
        EXPECT_EQ(t->floats[AXEHEAD_FLOAT_SPEED], t->floats[AXEHEAD_FLOAT_WALK]);
        bench.step(2);
        EXPECT_TRUE(c.facing ? t->x < x : t->x > x) << "walks back";
        task_kill(t);
    }
}

TEST_F(AxeheadTest, ThePlayerAheadAtItsHeightMakesItRunWithOneCry)
{
    // Level 1: walk 1, run 2. The walker faces right from x 200 (y 400); after one
    // update it stands at 201 and the speed has moved halfway to its target.
    const struct {
        const char* name;
        float ahead, d;  // the player's x less the walker's, the walker's y less the player's
        float speed;
        int cries;
    } cases[] = {
        {"well ahead", 100, 0, 1.5f, 1},
        {"just within reach", 199, 0, 1.5f, 1},
        {"at 200", 200, 0, 1.0f, 0},
        {"10 ahead", 10, 0, 1.0f, 0},
        {"behind", -60, 0, 1.0f, 0},
        {"39 above", 100, 39, 1.5f, 1},
        {"29 below", 100, -29, 1.5f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bench.sounds.clear();
        Task* t = make(200, 1);
        ASSERT_NE(t, nullptr);
        bench.player_move(201 + c.ahead, 400 - c.d);
        bench.step();
        EXPECT_FLOAT_EQ(t->floats[AXEHEAD_FLOAT_SPEED], c.speed);
        EXPECT_EQ(cries(), c.cries);
        task_kill(t);
    }
}

TEST_F(AxeheadTest, TheCryComesOncePerEntryAndAboveOrBelowTheSpeedStays)
{
    bench.sounds.clear();
    Task* t = make(100, 1);
    ASSERT_NE(t, nullptr);
    bench.player_move(250, 400);
    bench.step(6);
    EXPECT_EQ(cries(), 1) << "once, not every update";
    EXPECT_NEAR(t->floats[AXEHEAD_FLOAT_SPEED], 2.0f - 1.0f / 64.0f, 1e-6);
    bench.player_move(t->x + 60, 400 - 40);  // d 40: out of the height window
    bench.step(4);
    EXPECT_NEAR(t->floats[AXEHEAD_FLOAT_SPEED], 2.0f - 1.0f / 64.0f, 1e-6) << "the run goes on";
    EXPECT_EQ(t->work[AXEHEAD_WORK_IN_RANGE], 1);
    bench.player_move(t->x + 60, 400);
    bench.step();
    EXPECT_EQ(cries(), 1) << "still the same stretch";
    bench.player_move(t->x - 60, 400);  // behind it
    bench.step();
    EXPECT_EQ(t->work[AXEHEAD_WORK_IN_RANGE], 0);
    bench.player_move(t->x + 60, 400);
    bench.step();
    EXPECT_EQ(cries(), 2) << "a new entry cries again";
}

TEST_F(AxeheadTest, WithNoValidPlayerItNeverRuns)
{
    bench.player_move(300, 400);
    Task* t = make(200, 1);
    ASSERT_NE(t, nullptr);
    player_ref_valid = 0;
    bench.sounds.clear();
    bench.step(5);
    EXPECT_EQ(t->floats[AXEHEAD_FLOAT_SPEED], 1.0f);
    EXPECT_EQ(cries(), 0);
}

TEST_F(AxeheadTest, ABlowFlashesItAndTheKillingBlowFadesItOnItsDeadCell)
{
    Task* t = make(300, 0, 1, {{122, FLAG_OP_SET, 1}});
    ASSERT_NE(t, nullptr);
    bench.sounds.clear();
    weapon(t->x, t->y, 40, 40, 1);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->life, 2);
    EXPECT_EQ(colour(t)[0], 255);
    EXPECT_EQ(bench.sound_ids(), std::vector<int>{CREATURE_SOUND_HURT});
    bench.step(17);
    EXPECT_EQ(colour(t)[0], 0) << "the flash fades in 17 updates";

    weapon(t->x, t->y, 40, 40, 5);
    bench.step();
    weapons_away();
    ASSERT_EQ(t->state, AXEHEAD_DYING);
    EXPECT_EQ(count(fx_defeat_effect_create), 1u);
    const float x = t->x;
    for (int n = 0; n < 17; n++) {
        bench.step();
        EXPECT_EQ(t->anim_seq, 5);
        EXPECT_EQ(t->x, x);
    }
    EXPECT_EQ(flag(122), 1) << "the first dying update spends the placement";
    EXPECT_EQ(frames_until_end(t), 1);
}

}  // namespace
