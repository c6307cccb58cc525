// The xingtian: speeds and cell delays by strength and rage, the rage each
// surviving blow raises and the row of cells it draws, the turn at walls, ledges
// and the view's sides, the fall and landing, the fall out of the view that ends
// it undefeated, and the defeat that resets the rage to show cell 15.
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/pattern.h"
#include "creatures/xingtian.h"
#include "creatures_env.h"
#include "effects/fx.h"

namespace {

// Each test places one creature on the bench, steps the bench a counted number of updates and
// reads the task's work slots, cell and position back. Rage and strength are varied separately:
// strength through the placement, rage either by real blows or by writing its slot, so a level can
// be tested without the blows that lead to it.
struct XingtianTest : CreatureTest {
    // Counts the placements made by this test, so that made - 1 is the index of the newest one
    // when its spawnable mark is checked.
    size_t made = 0;
    Task* make(float x, float y, int32_t facing, int32_t strength, int32_t life = 5,
               std::vector<PlacementFlagOp> actions = {})
    {
        made++;
        return bench.place({.type = 87, .params = {facing, 2, strength, life, 4, 7}, .actions = actions, .x = x, .y = y});
    }
    // The weapon is there for exactly one update and is then taken away, so one call lands one
    // blow and the next call counts as a new one.
    void blow(Task* t, int32_t damage)
    {
        weapon(t->x + 5, t->y, 30, 40, damage);
        bench.step();
        weapons_away();
    }
    static int32_t rage(const Task* t) { return t->work[XINGTIAN_WORK_RAGE]; }
};

// The table shows the rule: speed is the rage's base times strength + 1, and the delay is the
// rage's base less the strength. Strength 2 at rage 1 gives 1.11 * 3 and 6 - 2 = 4; strength 4 at
// rage 2 gives 1.81 * 5 and 4 - 4 = 0. A negative strength gives the values of strength 0.
TEST_F(XingtianTest, EachRageLevelWalksAtItsSpeedAndStepsItsCellsEveryDelayPlusOne)
{
    const struct {
        int32_t strength, level;
        float speed;
        int32_t delay;
    } cases[] = {
        {0, 0, 0.51f, 8},           {0, 1, 1.11f, 6},           {0, 2, 1.81f, 4},
        {2, 1, float(1.11 * 3), 4}, {4, 2, float(1.81 * 5), 0}, {-3, 0, 0.51f, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "strength " << c.strength << ", rage " << c.level);
        Task* t = make(300, 400, 1, c.strength);
        ASSERT_NE(t, nullptr);
        // Written directly, as the delays and speeds for all three levels are already in the slots
        // and the rage only selects among them.
        t->work[XINGTIAN_WORK_RAGE] = c.level;
        EXPECT_EQ(t->work[XINGTIAN_WORK_DELAYS + c.level], c.delay);
        EXPECT_EQ(t->floats[XINGTIAN_FLOAT_SPEEDS + c.level], c.speed);
        std::vector<uint16_t> cells;
        float x = t->x;
        // One full cycle of four cells plus one update, which also covers the wrap: 37 updates at
        // delay 8, 5 at delay 0.
        for (int n = 0; n < 4 * (c.delay + 1) + 1; n++) {
            bench.step();
            EXPECT_NEAR(t->x - x, c.speed, 1e-4);
            x = t->x;
            cells.push_back(t->anim_seq);
        }
        // A cell lasts delay + 1 updates. At delay 8 cell 1 first shows on update 9, (8 + 1) / 9 =
        // 1, and update 36 gives 4 % 4 = 0 again; at delay 0 the cell changes on every update.
        for (size_t n = 0; n < cells.size(); n++)
            EXPECT_EQ(cells[n], ((n + 1) / size_t(c.delay + 1)) % 4) << "update " << n + 1;
        task_kill(t);
    }
}

// Life 4 against blows of 1 leaves 3, 2 and 1, so three blows are survived and the fourth defeats
// it. The third surviving blow shows that the rage stops at 2.
TEST_F(XingtianTest, SurvivedBlowsRaiseTheRageToTwoAndItsDefeatShowsCell15)
{
    Task* t = make(300, 400, 0, 0, 4, {{132, FLAG_OP_SET, 1}});
    ASSERT_NE(t, nullptr);
    bench.step();
    const std::vector<int32_t> rages = {1, 2, 2};
    for (int32_t r : rages) {
        blow(t, 1);
        EXPECT_EQ(rage(t), r);
        EXPECT_EQ(colour(t)[0], 255);
    }
    EXPECT_EQ(sound_count(21), 3);
    EXPECT_EQ(count(fx_hit_spark_create), 3u);
    blow(t, 1);
    ASSERT_EQ(t->state, XINGTIAN_DEFEATED);
    // The rage picks a row of five cells, so cell 15, the last of the sixteen, can only be reached
    // with the rage back at 0; at rage 2 the row offset would carry it past the sheet.
    EXPECT_EQ(rage(t), 0);
    EXPECT_EQ(sound_count(21), 3) << "no sound for the killing blow outside a time stop";
    EXPECT_EQ(count(fx_defeat_effect_create), 1u);
    bench.step();
    EXPECT_EQ(t->anim_seq, 15);
    // The placement's action runs on defeat, and the placement is no longer spawnable. The fall
    // out of the view below checks the opposite of both.
    EXPECT_EQ(flag(132), 1);
    EXPECT_EQ(frames_until_end(t), 17);
    EXPECT_EQ(bench.placement(0)->spawnable, 0);
}

// Facing 0 walks left and 1 right. Cells are 10 px, so the ledge of columns 10 to 30 starts at x
// 100, just left of the creature placed at 102.
TEST_F(XingtianTest, ItTurnsAtAWallALedgeAndTheViewsSidesInTwoPhases)
{
    const Obstacle cases[] = {
        {"a wall to the left", 20, 36, 22, 44, 212, 400, 0},
        {"a wall to the right", 40, 36, 42, 44, 368, 400, 1},
        {"the end of a ledge", 10, 30, 31, 32, 102, 260, 0},
        {"the view's left side", 0, 0, 0, 0, 1, 400, 0},
        {"the view's right side", 0, 0, 0, 0, 599, 400, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lay(c);
        // Strength 4 takes the delay from 8 to 4, so each phase of the turn lasts five updates.
        // The facing and the mirror change together at the end of the first phase, and walking
        // resumes at the end of the second.
        Task* t = make(c.x, c.y, c.facing, 4);  // delay 4 at rage 0
        ASSERT_NE(t, nullptr);
        ASSERT_GT(until_state(t, XINGTIAN_TURNING, 60), 0);
        EXPECT_EQ(t->anim_seq, 4);
        bench.step(4);
        EXPECT_EQ(t->work[CREATURE_WORK_FACING], c.facing);
        bench.step();
        EXPECT_EQ(t->work[CREATURE_WORK_FACING], c.facing ? 0 : 1);
        EXPECT_EQ(t->orient, c.facing ? 0 : CREATURE_MIRROR);
        EXPECT_EQ(t->state, XINGTIAN_TURNING);
        bench.step(5);
        EXPECT_EQ(t->state, XINGTIAN_WALKING);
        EXPECT_EQ(t->anim_seq, 0);
        task_kill(t);
    }
}

// The first half removes a ledge from under a standing creature and catches it on the floor; the
// second removes the floor itself, so nothing stops the fall.
TEST_F(XingtianTest, AVanishedFloorDropsItToTheNextFloorOrOutOfTheView)
{
    fill(10, 30, 31, 32);  // a ledge at y 300
    Task* t = make(150, 260, 0, 0);
    ASSERT_NE(t, nullptr);
    bench.step();
    fill(10, 30, 31, 32, 0);
    ASSERT_EQ(until_state(t, XINGTIAN_FALLING, 2), 1);
    // Reaching 7 takes 28 updates and 101.5 px; the other 38.5 px are no whole number of steps of
    // 7, so the exact y of 400 below shows that landing snaps it to the floor.
    EXPECT_EQ(until_state(t, XINGTIAN_LANDED, 100), 33) << "140 px at 0.25, 0.5, ... capped at 7";
    EXPECT_EQ(t->y, 400.0f);
    EXPECT_EQ(until_state(t, XINGTIAN_WALKING, 20), 9) << "delay 8";
    task_kill(t);

    // Opens the floor rows 44 to 47, from y 440 down, across all 64 columns.
    fill(0, 44, 64, 48, 0);
    t = make(300, 100, 0, 0, 5, {{133, FLAG_OP_SET, 1}});
    ASSERT_NE(t, nullptr);
    float last = t->y;
    // The callback keeps the last height seen, so the task is not read after it has ended.
    EXPECT_GT(bench.frames_until_end(t, 200, [&](int) { last = t->y; }), 0);
    EXPECT_LE(last, 440.0f);
    // Leaving the view is no defeat: the action does not run and the placement can spawn again.
    EXPECT_EQ(flag(133), 0);
    EXPECT_EQ(bench.placement(made - 1)->spawnable, 1);
}

struct XingtianDrawTest : XingtianTest {
    // Set in the constructor because the test framework runs SetUp after it, and the bench has to
    // know by then.
    XingtianDrawTest() { with_device = true; }
};

TEST_F(XingtianDrawTest, TheRageChoosesTheRowOfCellsDrawn12PxUp)
{
    // Sixteen cells of 40 x 52 in rows of five from texel (0, 0): cell n's top at 52 * (n / 5).
    bench.anim_grid(XINGTIAN_SET, 16, 40, 52, 5, 0, 0);
    Task* t = make(300, 400, 0, 0, 9);
    ASSERT_NE(t, nullptr);
    for (int32_t r = 0; r <= 2; r++) {
        SCOPED_TRACE(testing::Message() << "rage " << r);
        t->work[XINGTIAN_WORK_RAGE] = r;
        bench.step();
        const auto drawn = sheet_draws();
        ASSERT_EQ(drawn.size(), 1u);
        // The quad's top is 12 px above the creature's y: 400 - 12 = 388.
        EXPECT_EQ(drawn[0]->quad(0)[0].y, 388.0f);
        // Rage 2 starts at texel row 104, and the top edge is sampled 0.4 texel inside it: 104.4 /
        // 256. The walking cells 0 to 3 share one row, so a cell step would not change this value.
        EXPECT_NEAR(drawn[0]->quad(0)[0].v, (52.0f * float(r) + 0.4f) / 256.0f, 1e-6);
    }
}

}  // namespace
