// Guardian 4's ledges: heavy boxes crumbling blocks from the free end inward,
// the crumbling's frames, the solid box over the whole blocks next to the wall
// and where it is left out, and the wrap that makes a ledge whole again.
#include <vector>

#include <gtest/gtest.h>

#include "core/subslot.h"
#include "guardians/guardian4_fixture.h"
#include "world/hitbox.h"

namespace {

struct Guardian4LedgeTest : Guardian4Test {
    Task* shaft_task = nullptr;

    // A waiting shaft (nothing scrolls) with a body that stays out of the way.
    void SetUp() override
    {
        Guardian4Test::SetUp();
        shaft_task = shaft(controller());
        bench.step();
        body()->update_fn = [](Task*) { return true; };
        body()->post_update_fn = nullptr;
    }
    // The ledge of that side whose y is the given one.
    static Task* ledge(int side, float y)
    {
        // The y is compared exactly, which works while the shaft has not scrolled. Without a match
        // the result is null.
        for (Task* l : ObjectBench::made_by(guardian4_ledge_create))
            if (l->ints[GUARDIAN4_LEDGE_INT_SIDE] == side && l->y == y)
                return l;
        return nullptr;
    }
    static SubSlot& block(Task* l, int i) { return static_cast<SubSlotPool*>(l->ptrs[GUARDIAN4_LEDGE_PTR_POOL])->slots[i]; }
    static int32_t state_of(Task* l, int i) { return block(l, i).vars[GUARDIAN4_BLOCK_VAR_STATE].i; }
    // The blocks' states, 0 (near the wall) to 7 (the free end).
    static std::vector<int32_t> states(Task* l)
    {
        std::vector<int32_t> out;
        for (int i = 0; i < GUARDIAN4_LEDGE_BLOCKS; i++)
            out.push_back(state_of(l, i));
        return out;
    }
    // A player-weapon box of the value over screen x0..x1 at the ledge's height,
    // for one frame.
    void strike(const Task* l, float x0, float x1, int32_t value)
    {
        // Player boxes are given relative to the player's base, so the base is taken off the
        // screen position. The box starts 5 below the ledge's y and is 10 high, within the ledge's
        // 20.
        const Task* p = bench.player_stand_in();
        bench.player_boxes = {{HITBOX_PLAYER_ATTACK, x0 - p->base_x, l->y + 5.0f - p->base_y, x1 - x0, 10.0f, value,
                               hitbox_next_id(), 0}};
        bench.step();
        bench.player_boxes.clear();
    }
};

constexpr int32_t W = GUARDIAN4_BLOCK_WHOLE, C = GUARDIAN4_BLOCK_CRUMBLING;

TEST_F(Guardian4LedgeTest, BlocksSitByTheWallWithTheirCellsAndTheLedgeFacesItsWall)
{
    Task* left = ledge(0, 280.0f);
    Task* right = ledge(1, 280.0f);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(left->orient, 8192);
    EXPECT_EQ(right->orient, 0);
    for (int i = 0; i < GUARDIAN4_LEDGE_BLOCKS; i++) {
        // Index 0 is the wall end on both sides, so the right ledge counts its x down: block 0 at
        // 140, block 7 at 0.
        EXPECT_FLOAT_EQ(block(left, i).x, 20.0f * float(i));
        EXPECT_FLOAT_EQ(block(right, i).x, 140.0f - 20.0f * float(i));
        EXPECT_EQ(block(left, i).vars[GUARDIAN4_BLOCK_VAR_FRAME].i, 60 - i);
    }
    EXPECT_EQ(left->work[GUARDIAN4_LEDGE_WORK_WHOLE], 8);
    EXPECT_EQ(left->work[GUARDIAN4_LEDGE_WORK_DRAWN], 8);
}

TEST_F(Guardian4LedgeTest, AHeavyBoxBreaksFromTheFreeEndInwardAndStopsAtTheFirstWholeBlockItMisses)
{
    // Side 0 at x 100: block i covers 100 + 20 i .. + 19; the free end is block 7.
    const struct {
        const char* what;
        float x0, x1;
        int32_t value;
        std::vector<int32_t> before, after;
    } cases[] = {
        {"the free end's three", 205.0f, 262.0f, 100, {W, W, W, W, W, W, W, W}, {W, W, W, W, W, C, C, C}},
        {"the middle only", 145.0f, 190.0f, 500, {W, W, W, W, W, W, W, W}, {W, W, W, W, W, W, W, W}},
        {"an ordinary blow", 100.0f, 262.0f, 99, {W, W, W, W, W, W, W, W}, {W, W, W, W, W, W, W, W}},
        {"the whole ledge", 90.0f, 262.0f, 100, {W, W, W, W, W, W, W, W}, {C, C, C, C, C, C, C, C}},
        {"on past the crumbling", 165.0f, 190.0f, 100, {W, W, W, W, W, C, C, C}, {W, W, W, C, C, C, C, C}},
    };
    // The walk starts at block 7 and ends at the first whole block the box misses. From 205 to 262
    // it takes blocks 7, 6 and 5 and misses block 4, which ends at 199. From 145 to 190 it touches
    // blocks 2 to 4, but the miss at block 7 ends the walk at once. Crumbling blocks are passed
    // over, so 165 to 190 reaches 4 and 3 and stops at 2. The value must be at least 100: 99
    // breaks nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Task* l = ledge(0, 280.0f);
        // One ledge serves the whole table, so each case writes every block's state over what the
        // last one left.
        for (int i = 0; i < GUARDIAN4_LEDGE_BLOCKS; i++)
            block(l, i).vars[GUARDIAN4_BLOCK_VAR_STATE].i = c.before[size_t(i)];
        strike(l, c.x0, c.x1, c.value);
        EXPECT_EQ(states(l), c.after);
        // Its neighbour across the shaft is out of reach.
        EXPECT_EQ(states(ledge(1, 280.0f)), std::vector<int32_t>(8, W));
    }
}

TEST_F(Guardian4LedgeTest, ACrumblingBlockShowsItsCellThen61To63SixFramesEachAndIsGoneAfter24)
{
    Task* l = ledge(0, 280.0f);
    // Only block 7, from 240 to 259, lies under this box.
    strike(l, 245.0f, 262.0f, 100);
    ASSERT_EQ(state_of(l, 7), C);
    std::vector<int32_t> frames;
    float last_y = 0.0f;
    // The cell is noted before each step, so the first entry is the one the strike's own frame
    // left. Four cells of six frames make 24; the limit of 30 stops a block that never goes.
    for (int f = 0; f < 30 && state_of(l, 7) != GUARDIAN4_BLOCK_GONE; f++) {
        frames.push_back(block(l, 7).vars[GUARDIAN4_BLOCK_VAR_FRAME].i);
        bench.step();
        if (state_of(l, 7) == C) {
            EXPECT_LT(block(l, 7).y, last_y) << "it drifts up";
            last_y = block(l, 7).y;
        }
    }
    std::vector<int32_t> expected;
    for (int32_t cell : {53, 61, 62, 63})
        expected.insert(expected.end(), 6, cell);
    EXPECT_EQ(frames, expected);
    EXPECT_EQ(state_of(l, 7), GUARDIAN4_BLOCK_GONE);
    EXPECT_EQ(l->work[GUARDIAN4_LEDGE_WORK_WHOLE], 7);
    EXPECT_EQ(l->work[GUARDIAN4_LEDGE_WORK_DRAWN], 7) << "not counted in the frame it goes";
}

TEST_F(Guardian4LedgeTest, TheSolidBoxCoversTheWholeBlocksNextToTheWall)
{
    const struct {
        int side;
        int whole;
        float x, w;
    } cases[] = {
        {0, 8, 90.0f, 179.0f}, {0, 3, 90.0f, 79.0f}, {1, 3, 370.0f + 100.0f, 79.0f}, {1, 8, 370.0f, 179.0f},
    };
    // A box starts 10 outside the blocks and is 20 wide per whole block plus 19: 3 blocks give 79,
    // 8 give 179. On side 1 the right edge stays by the wall at 549, so the left edge moves: 470 +
    // 79 or 370 + 179.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side * 10 + c.whole);
        Task* l = ledge(c.side, 280.0f);
        for (int i = 0; i < GUARDIAN4_LEDGE_BLOCKS; i++)
            block(l, i).vars[GUARDIAN4_BLOCK_VAR_STATE].i = i < c.whole ? W : GUARDIAN4_BLOCK_GONE;
        step_boxes();
        const std::vector<Box> b = boxes_of(l);
        ASSERT_EQ(b.size(), 1u);
        EXPECT_FLOAT_EQ(b[0].x, c.x);
        EXPECT_FLOAT_EQ(b[0].y, 280.0f);
        EXPECT_FLOAT_EQ(b[0].w, c.w);
        EXPECT_FLOAT_EQ(b[0].h, 20.0f);
        EXPECT_EQ(b[0].kind, 11);
    }
    // No whole block, no box.
    Task* l = ledge(0, 280.0f);
    for (int i = 0; i < GUARDIAN4_LEDGE_BLOCKS; i++)
        block(l, i).vars[GUARDIAN4_BLOCK_VAR_STATE].i = GUARDIAN4_BLOCK_GONE;
    step_boxes();
    EXPECT_TRUE(boxes_of(l).empty());
}

TEST_F(Guardian4LedgeTest, TheBoxIsLeftOutAboveTheScreenAndBelowTheLimit)
{
    const struct {
        float y;
        int32_t shaft_state;
        bool box;
    } cases[] = {
        {-31.0f, GUARDIAN4_SHAFT_WAITING, false}, {-30.0f, GUARDIAN4_SHAFT_WAITING, false},
        {-29.0f, GUARDIAN4_SHAFT_WAITING, true},  {409.0f, GUARDIAN4_SHAFT_WAITING, true},
        {410.0f, GUARDIAN4_SHAFT_WAITING, false}, {410.0f, GUARDIAN4_SHAFT_DEFEAT, true},
        {479.0f, GUARDIAN4_SHAFT_DEFEAT, true},   {470.0f, GUARDIAN4_SHAFT_END, false},
    };
    Task* l = ledge(0, 280.0f);
    // The box needs a y above -30, so -30 itself has none. While waiting it also needs a y below
    // 410: 409 has a box, 410 does not. The defeat keeps it at 410 and even at 479, and the end
    // state has none at 470.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        shaft_task->state = c.shaft_state;
        // With no speed the ledge stays at the y written below.
        shaft_task->floats[GUARDIAN4_SHAFT_FLOAT_SPEED] = 0.0f;
        l->y = c.y;
        step_boxes();
        EXPECT_EQ(boxes_of(l).size(), c.box ? 1u : 0u);
    }
}

TEST_F(Guardian4LedgeTest, ALedgePast480GoesUp640AndIsWholeAgain)
{
    Task* l = ledge(0, 280.0f);
    strike(l, 205.0f, 262.0f, 100);
    // Thirty frames outlast the 24 of the crumbling, so blocks 5 to 7 are gone.
    bench.step(30);
    ASSERT_EQ(l->work[GUARDIAN4_LEDGE_WORK_WHOLE], 5);
    shaft_task->state = GUARDIAN4_SHAFT_FIGHT;
    shaft_task->floats[GUARDIAN4_SHAFT_FLOAT_SPEED] = 3.0f;
    // One frame at speed 3 takes 478 to 481, past 480, and the wrap puts the ledge at -159.
    l->y = 478.0f;
    bench.step();
    EXPECT_FLOAT_EQ(l->y, 481.0f - 640.0f);
    EXPECT_EQ(states(l), std::vector<int32_t>(8, W));
    EXPECT_EQ(l->work[GUARDIAN4_LEDGE_WORK_WHOLE], 8);
    EXPECT_EQ(l->state, GUARDIAN4_LEDGE_STEADY);
    // Blocks that had drifted up must be back at y 0 with their own cells, not just marked whole.
    for (int i = 0; i < GUARDIAN4_LEDGE_BLOCKS; i++) {
        EXPECT_FLOAT_EQ(block(l, i).y, 0.0f);
        EXPECT_EQ(block(l, i).vars[GUARDIAN4_BLOCK_VAR_FRAME].i, 60 - i);
    }
}

}  // namespace
