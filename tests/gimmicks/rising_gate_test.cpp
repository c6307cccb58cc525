// The rising gate: standing at its row from the start when its trigger already
// holds, its shake, rise, settling and the actions it applies then, its solid
// box, its links up to the screen's top, and its end when its conditions fail.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "gimmicks/rising_gate.h"
#include "gimmicks_env.h"
#include "world/flags.h"
#include "world/solid.h"

namespace {

// Its trigger (action 0), the two actions it applies once risen, and a fourth
// that joins the trigger.
const PlacementFlagOp TRIGGER = {320, FLAG_OP_SET, 1};
const PlacementFlagOp RISEN_A = {321, FLAG_OP_SET, 1};
// Sets 7 rather than 1, so a test can tell that the action's own value was written.
const PlacementFlagOp RISEN_B = {322, FLAG_OP_SET, 7};
const PlacementFlagOp FOURTH = {323, FLAG_OP_SET, 1};

// Places gates and supplies the cells they are drawn from. The gate's only parameter is the row it
// rises to, and its first action is read as the trigger rather than applied.
struct GateTest : GimmickTest {
    Task* gate(float x, float y, int32_t row, std::vector<PlacementFlagOp> actions = {TRIGGER, RISEN_A, RISEN_B},
               std::vector<PlacementFlagOp> conds = {})
    {
        return bench.place({.type = 165, .params = {row}, .conds = conds, .actions = actions, .x = x, .y = y});
    }
    // The gate (80 x 60) and one link (20 x 40) of its animation set.
    void gate_cells()
    {
        // The sequence shows only cell 0, the gate; cell 1, the link, starts at texel 80, which
        // the drawing test uses to tell the two apart.
        MddFileDesc desc;
        desc.cells = {{0, 200, 80, 60, {}}, {80, 200, 20, 40, {}}};
        desc.sequences = {{false, {{1, 0, {MddPartSpec{0, 0, 0, 0, 0}}}}}};
        bench.anim_set(RISING_GATE_ANIM_SET, desc);
    }
};

TEST_F(GateTest, AGateWhoseTriggerAlreadyHoldsStandsAtItsRowAndAppliesNothing)
{
    const struct {
        const char* name;
        std::vector<PlacementFlagOp> actions;
        std::vector<uint16_t> set;  // flags holding their values beforehand
        float y;
        int32_t state;
        float to_y;
    } cases[] = {
        {"done", {TRIGGER, RISEN_A, RISEN_B}, {320}, 300, RISING_GATE_RISEN, 100},
        {"done, on the room's second screen row", {TRIGGER, RISEN_A, RISEN_B}, {320}, 700, RISING_GATE_RISEN, 580},
        {"four actions, the fourth not done", {TRIGGER, RISEN_A, RISEN_B, FOURTH}, {320}, 300, 0, 300},
        {"four actions done", {TRIGGER, RISEN_A, RISEN_B, FOURTH}, {320, 323}, 300, RISING_GATE_RISEN, 100},
        {"not done", {TRIGGER, RISEN_A, RISEN_B}, {}, 300, 0, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        for (uint16_t f : c.set)
            game_flags[f] = 1;
        // The row counts from the top of the 480-pixel screen the gate is on. A gate at 700 is on
        // the second screen, so row 100 puts it at 480 + 100 = 580.
        Task* t = gate(200, c.y, 100, c.actions);
        ASSERT_NE(t, nullptr);
        // Checked before any step: the gate is already in place when its creation returns. With
        // four actions, the fourth must hold as well as the trigger, or the gate stays down.
        EXPECT_EQ(t->state, c.state);
        EXPECT_EQ(t->y, c.to_y);
        EXPECT_EQ(t->x, 190.0f) << "10 to the left of its place";
        bench.step(10);
        EXPECT_EQ(t->state, c.state);
        EXPECT_EQ(t->y, c.to_y);
        EXPECT_EQ(game_flags[321], 0);
        EXPECT_EQ(game_flags[322], 0);
        flag_clear_range(320, 324);
    }
}

TEST_F(GateTest, OnceTriggeredItShakesRisesFasterSettlesAndAppliesItsActions)
{
    const struct {
        const char* name;
        std::vector<PlacementFlagOp> actions;
        uint8_t a, b;  // flags 321 and 322 once risen
    } cases[] = {
        {"one action", {TRIGGER}, 0, 0},
        {"two actions", {TRIGGER, RISEN_A}, 1, 0},
        {"three actions", {TRIGGER, RISEN_A, RISEN_B}, 1, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        Task* t = gate(200, 300, 100, c.actions);
        gimmick_toucher(nullptr, 0);
        bench.step(3);
        EXPECT_EQ(t->state, RISING_GATE_WAITING);
        game_flags[320] = 1;
        // This step only notices the trigger and changes state; the gate first moves on the next
        // one.
        bench.step();
        EXPECT_EQ(t->state, RISING_GATE_SHAKING);
        EXPECT_EQ(t->y, 300.0f);

        std::vector<float> shake;
        // Forty frames alternate between 1 and 0 pixels down. The 41st leaves the gate 1 pixel up,
        // so the rise starts from 299 and not from 300.
        for (int f = 0; f < 41; f++) {
            bench.step();
            shake.push_back(t->y - 300);
        }
        std::vector<float> expected;
        for (int f = 1; f <= 40; f++)
            expected.push_back(f % 2 ? 1.0f : 0.0f);
        expected.push_back(-1.0f);
        EXPECT_EQ(shake, expected) << "down, up, ..., and one up at the end";
        EXPECT_EQ(t->state, RISING_GATE_RISING);

        bench.step();
        // The first rising step moves by its new speed at once: 299 - 0.02 = 298.98.
        EXPECT_FLOAT_EQ(t->floats[2], -0.02f);
        EXPECT_FLOAT_EQ(t->y, 298.98f);
        int rising = 1;
        while (t->state == RISING_GATE_RISING && rising < 400) {
            bench.step();
            rising++;
            ASSERT_GE(t->floats[2], -1.0f);
        }
        EXPECT_EQ(t->floats[2], -1.0f);
        // Gaining 0.02 a frame, the speed reaches its limit of 1 after 50 frames and 25.5 pixels.
        // The remaining 173.5 pixels from 299 to 100 take about 174 more, so some 224 in all; the
        // range leaves room for rounding.
        EXPECT_GE(rising, 220) << "about 225 frames for 200 pixels";
        EXPECT_LE(rising, 228);
        ASSERT_EQ(t->state, RISING_GATE_SETTLING);
        // The gate overshoots its row before it stops. It holds that position for five settling
        // frames, and the sixth puts it exactly on the row and applies the actions.
        EXPECT_LT(t->y, 100.0f);
        const float settled_y = t->y;
        bench.step(5);
        EXPECT_EQ(t->state, RISING_GATE_SETTLING);
        EXPECT_EQ(t->y, settled_y);
        EXPECT_EQ(game_flags[321], 0);
        bench.step();
        EXPECT_EQ(t->state, RISING_GATE_RISEN);
        EXPECT_EQ(t->y, 100.0f) << "snapped to its row";
        EXPECT_EQ(game_flags[321], c.a);
        EXPECT_EQ(game_flags[322], c.b);
        const std::vector<SolidBox> boxes = boxes_of(t);
        ASSERT_EQ(boxes.size(), 1u);
        // With the gate at (190, 100), the box begins 10 pixels to its left and 20 below its top.
        // It ends at y 160, level with the bottom of the 60-pixel cell.
        EXPECT_EQ(boxes[0].x, 180.0f);
        EXPECT_EQ(boxes[0].y, 120.0f);
        EXPECT_EQ(boxes[0].width, 99.0f);
        EXPECT_EQ(boxes[0].height, 40.0f);
        EXPECT_EQ(boxes[0].angle, 0.0f);
        EXPECT_EQ(boxes[0].kind, 0);
        flag_clear_range(320, 324);
    }
}

TEST_F(GateTest, AGateAlreadyAboveItsRowSettlesAfterOneStepAndDropsToIt)
{
    Task* t = gate(200, 50, 100);
    game_flags[320] = 1;
    // One step to notice the trigger, 41 to shake and one rising step, which finds the gate
    // already past its row. The snap then moves it down, from about 50 to 100.
    bench.step(1 + 41 + 1);
    EXPECT_EQ(t->state, RISING_GATE_SETTLING);
    bench.step(6);
    EXPECT_EQ(t->state, RISING_GATE_RISEN);
    EXPECT_EQ(t->y, 100.0f);
    EXPECT_EQ(game_flags[322], 7);
}

TEST_F(GateTest, ItHangsOnLinksUpToItsScreensTop)
{
    restart_drawing();
    gate_cells();
    const struct {
        float y;
        int links;
    } cases[] = {{300, 8}, {780, 8}, {20, 1}, {-100, -1}};
    // Links are 40 pixels tall. At y 300 seven reach only up to 20, so an eighth is needed and
    // starts at -20. At 780 the distance to its own screen's top is again 300, hence 8. Above the
    // top the count is negative and no link is drawn.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "y " << c.y);
        game_flags[320] = 1;  // risen: it stays where it was put
        // With the trigger set and the row equal to the gate's own height on its screen, the gate
        // is created risen and does not move.
        Task* t = gate(200, c.y, int32_t(c.y) % 480);
        t->y = c.y;
        bench.step();
        EXPECT_EQ(gim_rising_gate_links(t), c.links);
        ASSERT_EQ(bench.draws().size(), 1u);
        const BenchDraw& d = bench.draws()[0];
        EXPECT_EQ(d.texture, "eveg00.png");
        const size_t links = c.links > 0 ? size_t(c.links) : 0;
        ASSERT_EQ(d.quad_count(), 1 + links) << "the gate, then its links";
        const float sy = c.y;
        EXPECT_FLOAT_EQ(d.quad(0)[0].x, 190.0f);
        EXPECT_FLOAT_EQ(d.quad(0)[0].y, sy);
        // Cells are drawn 0.4 texels short and sampled 0.4 in from their edge: 80 becomes 79.6,
        // and the link's 40 becomes 39.6.
        EXPECT_FLOAT_EQ(d.quad(0)[2].x - d.quad(0)[0].x, 79.6f);
        EXPECT_FLOAT_EQ(d.quad(0)[0].u, 0.4f / 256.0f);
        for (size_t k = 1; k <= links; k++) {
            EXPECT_FLOAT_EQ(d.quad(k)[0].x, 220.0f);
            EXPECT_FLOAT_EQ(d.quad(k)[0].y, sy - 40.0f * float(k));
            EXPECT_NEAR(d.quad(k)[2].y - d.quad(k)[0].y, 39.6f, 0.001f);
            EXPECT_FLOAT_EQ(d.quad(k)[0].u, 80.4f / 256.0f);
        }
        if (c.y == 300)
            EXPECT_FLOAT_EQ(d.quad(8)[0].y, sy - 320) << "the topmost";
        // Removing the gate before the next round keeps the count of draws at one.
        task_kill(t);
        game_flags[320] = 0;
    }
}

TEST_F(GateTest, ItEndsWhenItsConditionsFailAndItsPlacementStays)
{
    Task* t = gate(200, 300, 100, {TRIGGER, RISEN_A, RISEN_B}, {{324, FLAG_OP_EQ, 0}});
    game_flags[320] = 1;
    // 42 steps bring the gate to its rise, so 60 leave it 18 frames into a climb of over 200, well
    // before it could apply its actions.
    bench.step(60);
    ASSERT_EQ(t->state, RISING_GATE_RISING);
    // The end is checked through a reference that can tell whether its task is alive, so the raw
    // pointer is not read afterwards.
    const TaskRef held(t);
    game_flags[324] = 1;
    bench.step();
    EXPECT_FALSE(held.alive());
    EXPECT_EQ(bench.placement(0)->spawnable, 1);
    EXPECT_EQ(game_flags[321], 0);
}

}  // namespace
