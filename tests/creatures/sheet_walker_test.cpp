// The walking sheet creature: half a pixel a frame with six updates a cell, the
// turn at a wall, a ledge and the view's sides (its counter not reset between
// turns), the rests drawn from the shared generator and a rest due in a turn
// skipped for good, the cell it fades with by field, and its draw from the
// creature sheet's top row.
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/sheet_walker.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/sparks.h"
#include "world/world.h"

namespace {

struct Creature1Test : CreatureTest {
    // Standing on the floor: p1 drop kind 3, p3 contact 4.
    Task* make(float x, int32_t facing, float y = FLOOR_Y - 40.0f)
    {
        return bench.place({.type = 1, .params = {facing, 3, 0, 4}, .x = x, .y = y});
    }
    static int32_t rest(const Task* t) { return t->ints[CREATURE1_INT_REST]; }
};

int32_t rest_after(uint32_t state)
{
    return 180 + int32_t((state * 109 + 1021) & 0x7FFF) % 180;
}

TEST_F(Creature1Test, ItWalksHalfAPixelAFrameWithEachCellForSixUpdates)
{
    for (int32_t facing : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "facing " << facing);
        Task* t = make(300, facing);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->state, facing ? CREATURE1_WALK_RIGHT : CREATURE1_WALK_LEFT);
        for (int n = 1; n <= 40; n++) {
            bench.step();
            EXPECT_EQ(t->x, 300.0f + (facing ? 0.5f : -0.5f) * float(n));
            EXPECT_EQ(t->anim_seq, n / 6 % 6) << "update " << n;
            EXPECT_EQ(t->orient, facing ? 0x2000 : 0);
        }
        task_kill(t);
    }
}

TEST_F(Creature1Test, ItTurnsAtAWallALedgeAndTheViewsSidesAndItsTurnCounterRunsOn)
{
    const Obstacle cases[] = {
        {"placed at a wall", 20, 30, 22, 44, 215, 400, 0},
        {"the end of a ledge", 10, 30, 31, 32, 95, 260, 0},
        {"the view's left side", 0, 0, 0, 0, 0, 400, 0},
        {"the view's right side", 0, 0, 0, 0, 600, 400, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lay(c);
        Task* t = make(c.x, c.facing, c.y);
        ASSERT_NE(t, nullptr);
        const int32_t turning = c.facing ? CREATURE1_TURN_LEFT : CREATURE1_TURN_RIGHT;
        const int32_t back = c.facing ? CREATURE1_WALK_LEFT : CREATURE1_WALK_RIGHT;
        bench.step();
        ASSERT_EQ(t->state, turning) << "the first update meets it";
        EXPECT_EQ(t->anim_seq, 6);
        // A counter from 0: cell 7 after 8 updates of the turn, walking 8 later.
        std::vector<uint16_t> cells;
        while (t->state == turning && cells.size() < 40) {
            bench.step();
            cells.push_back(t->anim_seq);
        }
        // Back to walking with cell 0, and the cell counter, which ran on through the
        // turn, moves it to cell 1 in the same update.
        std::vector<uint16_t> want(7, 6);
        want.insert(want.end(), 8, 7);
        want.push_back(1);
        EXPECT_EQ(cells, want);
        EXPECT_EQ(t->state, back);
        EXPECT_EQ(t->orient, c.facing ? 0 : 0x2000);

        // Walked back into the same obstacle, the next turn's first cell change
        // comes when the counter reaches its next multiple of 8.
        t->ints[CREATURE1_INT_TURN_COUNT] = 21;
        t->state = c.facing ? CREATURE1_WALK_RIGHT : CREATURE1_WALK_LEFT;
        t->orient = c.facing ? 0x2000 : 0;
        bench.step();
        ASSERT_EQ(t->state, turning);
        cells.clear();
        while (t->state == turning && cells.size() < 40) {
            bench.step();
            cells.push_back(t->anim_seq);
        }
        want.assign(2, 6);
        want.insert(want.end(), 8, 7);
        want.push_back(1);
        EXPECT_EQ(cells, want) << "counter 21: a change at 24, the next at 32";
        task_kill(t);
    }
}

TEST_F(Creature1Test, ItRestsWhenItsCountdownRunsOutAndWalksOnAfterNinetyTwoUpdates)
{
    bench.seed(4321);
    Task* t = make(600, 0);
    ASSERT_NE(t, nullptr);
    const int32_t first = rest_after(4321);
    EXPECT_EQ(rest(t), first);
    const uint32_t drawn = rng_state;
    bench.step(first - 1);
    EXPECT_EQ(t->state, CREATURE1_WALK_LEFT);
    const float x = t->x;
    bench.step();
    EXPECT_EQ(t->state, CREATURE1_RESTING);
    EXPECT_EQ(t->anim_seq, 1);
    EXPECT_EQ(t->x, x - 0.5f) << "it walked in the update that started the rest";
    for (int n = 1; n <= 91; n++) {
        bench.step();
        ASSERT_EQ(t->state, CREATURE1_RESTING) << "update " << n;
        EXPECT_EQ(t->x, x - 0.5f);
        EXPECT_EQ(rest(t), -n);
    }
    bench.step();
    EXPECT_EQ(t->state, CREATURE1_WALK_LEFT);
    EXPECT_EQ(t->anim_seq, 1) << "cell 0, and at once the next: the cell counter ran on";
    EXPECT_EQ(rest(t), rest_after(drawn) - 1) << "a new countdown from one more draw";
    bench.step();
    EXPECT_EQ(t->x, x - 1.0f);
}

TEST_F(Creature1Test, ARestDueDuringATurnIsSkippedForGood)
{
    fill(20, 30, 22, 44);
    Task* t = make(215, 0);
    ASSERT_NE(t, nullptr);
    t->ints[CREATURE1_INT_REST] = 2;
    bench.step(2);
    EXPECT_EQ(t->state, CREATURE1_TURN_RIGHT);
    EXPECT_EQ(rest(t), 0);
    for (int n = 0; n < 600; n++) {
        bench.step();
        ASSERT_NE(t->state, CREATURE1_RESTING) << "update " << n;
    }
    EXPECT_EQ(rest(t), -600);
}

TEST_F(Creature1Test, DefeatedBeforeField19ItFadesWithCell8AndLaterWithTheCellOfTheMoment)
{
    const uint8_t field = cur_field;
    for (uint8_t f : {uint8_t(18), uint8_t(19), uint8_t(21)}) {
        SCOPED_TRACE(testing::Message() << "field " << int(f));
        cur_field = f;  // stamped into the object at its spawn
        Task* t = make(300, 0);
        cur_field = field;
        ASSERT_NE(t, nullptr);
        bench.step(8);
        const uint16_t cell = t->anim_seq;
        ASSERT_EQ(cell, 1);
        weapon(t->x, t->y, 40, 40, 1);
        bench.step();
        weapons_away();
        ASSERT_EQ(t->state, CREATURE1_DEFEATED);
        EXPECT_EQ(t->anim_seq, f < 19 ? 8 : cell);
        bench.step(5);
        EXPECT_EQ(t->anim_seq, f < 19 ? 8 : cell);
        task_kill(t);
        for (Task* e : ObjectBench::made_by(fx_defeat_effect_create))
            task_kill(e);
    }
}

struct Creature1DrawTest : Creature1Test {
    Creature1DrawTest() { with_device = true; }
};

TEST_F(Creature1DrawTest, ItDrawsA40PixelCellOfTheSheetsTopRowMirroredWhenWalkingRight)
{
    for (int32_t facing : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "facing " << facing);
        bench.scroll_to(0, 0);
        Task* t = make(300, facing);
        ASSERT_NE(t, nullptr);
        bench.step(13);  // cell 2
        ASSERT_EQ(t->anim_seq, 2);
        const BenchDraw* drawn = nullptr;
        for (const BenchDraw& d : bench.draws())
            if (d.texture == "eveg00.png")
                drawn = &d;
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->blend, 2);
        ASSERT_EQ(drawn->quad_count(), 1u);
        const GpuVertex* q = drawn->quad(0);
        EXPECT_EQ(q[0].x, float(int(t->x)));
        EXPECT_EQ(q[0].y, 400.0f);
        EXPECT_NEAR(q[2].x - q[0].x, 39.6f, 1e-4);
        EXPECT_NEAR(q[2].y - q[0].y, 39.6f, 1e-4);
        const float left = 80.4f / 256.0f, right = 119.6f / 256.0f;
        EXPECT_NEAR(q[0].u, facing ? right : left, 1e-6);
        EXPECT_NEAR(q[1].u, facing ? left : right, 1e-6);
        EXPECT_NEAR(q[0].v, 0.4f / 256.0f, 1e-6);
        EXPECT_NEAR(q[3].v, 39.6f / 256.0f, 1e-6);
        task_kill(t);
    }
}

}  // namespace
