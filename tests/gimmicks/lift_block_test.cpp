// The struck wall panel: its cells from the first update, the strike that sets
// its action-2 flag with a spark while it stands closed, the trigger of its
// first (and fourth) action, the opening frame by frame with its sound, glow and
// two swinging panels, the wipe that follows the second panel, the cells cleared
// with action 1 at the end, the real player stopped by it and let through once
// it is gone, and its picture wiped from the left.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "core/game_flags.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "effects/fx.h"
#include "effects/panel.h"
#include "effects/sparks.h"
#include "gimmicks/lift_block.h"
#include "gimmicks_env.h"
#include "world/coll.h"
#include "world/flags.h"
#include "world/hitbox.h"

namespace {

// In the order of the actions: the first holds when the panel is to open, the second is written
// when it has gone, the third is written by a strike. The last belongs to the optional fourth
// action.
constexpr uint16_t TRIGGER = 120, OPENED = 121, STRUCK = 122, SECOND = 123;
// Cells are 10 px wide, so 300 / 10 = 30 is the first column and row, and 120 x 60 px cover 12
// columns and 6 rows.
constexpr float PX = 300.0f, PY = 300.0f;  // cells 30..41 across, 30..35 down

const std::vector<PlacementFlagOp> three_actions = {
    {TRIGGER, FLAG_OP_SET, 1}, {OPENED, FLAG_OP_SET, 1}, {STRUCK, FLAG_OP_SET, 1}};

// True when all 72 cells of the panel hold the value and the neighbours sampled to its left, right
// and below are empty. The second part catches a panel that fills one column or row too many.
bool cells_hold(uint8_t value)
{
    for (int c = 30; c < 42; c++)
        for (int r = 30; r < 36; r++)
            if (coll_dyngrid_cell(c, r) != value)
                return false;
    return coll_dyngrid_cell(29, 30) == 0 && coll_dyngrid_cell(42, 35) == 0 && coll_dyngrid_cell(30, 36) == 0;
}

struct LiftBlockTest : GimmickTest {
    Task* panel(std::vector<PlacementFlagOp> actions = three_actions)
    {
        return bench.place({.type = 45, .actions = actions, .x = PX, .y = PY});
    }
    // The stand-in's sword over the panel's left end for one frame.
    void strike()
    {
        // Static, so the number keeps rising across the cases and tests and no strike repeats an
        // earlier one.
        static int32_t id = 500;
        bench.player_boxes = {{HITBOX_PLAYER_ATTACK, 40, 10, 30, 30, 2, ++id, BENCH_ATTR_MAIN_WEAPON}};
        bench.step();
        bench.player_boxes.clear();
    }
    // Pixels wiped away from the left, from 0 up to the full width of 120.
    static float wiped(const Task* t) { return t->floats[0]; }
    static std::vector<Task*> panels() { return ObjectBench::made_by(fx_quad_effect_create); }
};

TEST_F(LiftBlockTest, AStrikeWhileClosedSparksAndSetsTheFlagOfActionTwo)
{
    const struct {
        const char* name;
        std::vector<PlacementFlagOp> actions;
        bool opening;  // the trigger already holds: the panel is opening when struck
        size_t sparks;
        uint8_t struck_flag;
    } cases[] = {
        {"closed", three_actions, false, 1, 1},
        {"closed, two actions", {three_actions[0], three_actions[1]}, false, 1, 0},
        {"opening", three_actions, true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        // Set before the first update, which then already starts the opening; a strike after that
        // has neither spark nor flag.
        game_flags[TRIGGER] = c.opening;
        Task* t = panel(c.actions);
        ASSERT_NE(t, nullptr);
        bench.player(PX - 50, PY);
        bench.step();
        EXPECT_EQ(t->state, c.opening ? LIFT_BLOCK_OPENING : LIFT_BLOCK_CLOSED);
        strike();
        EXPECT_EQ(ObjectBench::made_by(fx_hit_spark_create).size(), c.sparks);
        EXPECT_EQ(game_flags[STRUCK], c.struck_flag);
        EXPECT_EQ(game_flags[TRIGGER], c.opening) << "the strike writes action 2's flag only";
    }
}

TEST_F(LiftBlockTest, ItOpensOnceItsFirstAndFourthActionsHold)
{
    const struct {
        const char* name;
        size_t actions;
        uint8_t first, fourth;
        bool opens;
    } cases[] = {
        {"three actions, the first holds", 3, 1, 0, true},
        {"three actions, none holds", 3, 0, 1, false},
        {"four actions, only the first holds", 4, 1, 0, false},
        {"four actions, both hold", 4, 1, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        std::vector<PlacementFlagOp> actions = three_actions;
        if (c.actions == 4)
            actions.push_back({SECOND, FLAG_OP_SET, 1});
        Task* t = panel(actions);
        ASSERT_NE(t, nullptr);
        game_flags[TRIGGER] = c.first;
        game_flags[SECOND] = c.fourth;
        // Three frames rather than one, so that an opening sound repeated in later frames would
        // show in the list.
        bench.step(3);
        EXPECT_EQ(t->state, c.opens ? LIFT_BLOCK_OPENING : LIFT_BLOCK_CLOSED);
        EXPECT_EQ(bench.sound_ids(), c.opens ? std::vector<int>{LIFT_BLOCK_OPEN_SOUND} : std::vector<int>{});
    }
}

TEST_F(LiftBlockTest, TheOpeningRunsFrameByFrameFromCellsToWipeToTheEnd)
{
    Task* t = panel();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(cells_hold(0)) << "the cells come with the first update";
    bench.step();
    EXPECT_TRUE(cells_hold(COLL_SOLID));
    bench.step(5);
    EXPECT_EQ(t->state, LIFT_BLOCK_CLOSED);
    EXPECT_TRUE(panels().empty());

    game_flags[TRIGGER] = 1;
    bench.step();
    EXPECT_EQ(t->state, LIFT_BLOCK_OPENING);
    EXPECT_EQ(bench.sound_ids(), std::vector<int>{LIFT_BLOCK_OPEN_SOUND});
    const std::vector<Task*> glows = ObjectBench::made_by(fx_effect_sprite_create);
    ASSERT_EQ(glows.size(), 1u);
    EXPECT_EQ(glows[0]->x, PX - 30.0f);
    EXPECT_EQ(glows[0]->y, PY - 60.0f);
    EXPECT_EQ(glows[0]->view, t->view);
    ASSERT_EQ(panels().size(), 1u);
    const Task* first = panels()[0];
    EXPECT_EQ(first->x, PX);
    EXPECT_EQ(first->y, PY);
    // The last value tells the two panels apart: 0 for the first, 1 for the second.
    EXPECT_EQ((std::vector<int32_t>(first->ints, first->ints + 7)),
              (std::vector<int32_t>{120, 280, 120, -60, 60, 3, 0}));

    // The second panel 11 frames after the first.
    bench.step(10);
    EXPECT_EQ(t->state, LIFT_BLOCK_OPENING);
    EXPECT_EQ(panels().size(), 1u);
    bench.step();
    EXPECT_EQ(t->state, LIFT_BLOCK_WIPING);
    std::vector<Task*> both = panels();
    ASSERT_EQ(both.size(), 2u);
    // Picks the one that is not the first, so nothing rests on the order in which the tasks are
    // listed.
    const Task* second = both[0] == first ? both[1] : both[0];
    EXPECT_EQ(second->ints[6], 1);
    EXPECT_EQ(wiped(t), 0.0f);
    EXPECT_TRUE(cells_hold(COLL_SOLID));

    // The wipe keeps to the second panel's leading edge, 120 px in 61 frames, the
    // cells solid until it is complete.
    const float step = 120.0f / 61.0f;
    int frames = 0;
    while (t->state == LIFT_BLOCK_WIPING && frames < 100) {
        bench.step();
        frames++;
        // Asked again after the step, since the last frame leaves the wiping state and is checked
        // after the loop.
        if (t->state == LIFT_BLOCK_WIPING) {
            EXPECT_NEAR(wiped(t), float(frames) * step, 0.001f) << "frame " << frames;
            EXPECT_TRUE(cells_hold(COLL_SOLID)) << "frame " << frames;
        }
    }
    EXPECT_EQ(t->state, LIFT_BLOCK_GONE);
    EXPECT_EQ(wiped(t), 120.0f);
    EXPECT_EQ(frames, 61);
    // The frame that completes the wipe changes just the state and the width. Clearing the cells,
    // writing this flag and ending the task all wait for the next update.
    EXPECT_EQ(game_flags[OPENED], 0);
    // Taken while the panel is alive, because its pointer must not be used after the next step.
    const TaskRef held(t);
    bench.step();
    EXPECT_FALSE(held.alive());
    EXPECT_TRUE(cells_hold(0));
    EXPECT_EQ(game_flags[OPENED], 1) << "action 1 at the end";
}

TEST_F(LiftBlockTest, ATriggerHoldingAtCreationOpensAtTheFirstUpdateOverItsCells)
{
    game_flags[TRIGGER] = 1;
    Task* t = panel();
    ASSERT_NE(t, nullptr);
    bench.step();
    EXPECT_EQ(t->state, LIFT_BLOCK_OPENING);
    EXPECT_TRUE(cells_hold(COLL_SOLID));
    EXPECT_EQ(panels().size(), 1u);
    // By the timing of the frame-by-frame test, 11 frames to the second panel, 61 of wiping and 1
    // to end make 73.
    EXPECT_GT(bench.frames_until_end(t), 70);
    EXPECT_TRUE(cells_hold(0));
}

TEST_F(LiftBlockTest, TheSecondPanelGoneEndsTheWipeAtOnce)
{
    game_flags[TRIGGER] = 1;
    Task* t = panel();
    ASSERT_NE(t, nullptr);
    // One frame starts the opening and 11 more bring the second panel, so the wipe has just begun.
    bench.step(12);
    ASSERT_EQ(t->state, LIFT_BLOCK_WIPING);
    bench.step(20);
    // Removes the panel whose edge the wipe follows, some 39 px in. The block must then finish by
    // itself instead of waiting for an edge that no longer moves.
    for (Task* p : panels())
        if (p->ints[6] == 1)
            task_kill(p);
    bench.step();
    EXPECT_EQ(t->state, LIFT_BLOCK_GONE);
    EXPECT_EQ(wiped(t), 120.0f);
    // Even when cut short, the end keeps its order: the cells stay solid in this frame and are
    // cleared by the next update.
    EXPECT_TRUE(cells_hold(COLL_SOLID));
    EXPECT_EQ(bench.frames_until_end(t), 1);
    EXPECT_TRUE(cells_hold(0));
}

TEST_F(LiftBlockTest, TheRealPlayerIsStoppedByThePanelAndWalksOnOnceItIsGone)
{
    // The floor is row 36, top at y 360, which is just where the panel ends, so there is no gap to
    // pass under it.
    bench.show_room(R"(
################################################################
)", gimmick_cells, 0, 36);
    Task* t = panel();
    ASSERT_NE(t, nullptr);
    Task* p = rider(200, 312);
    // Lets the player come to rest on the floor before walking.
    hold({}, 10);
    hold({ACTION_RIGHT}, 60);
    // The two limits together place the player's base_x + 40 between 280 and 315, around the
    // panel's left edge at 300. The lower one rules out a player that never walked.
    EXPECT_LT(p->base_x + 40.0f, PX + 15.0f) << "stopped at its cells";
    EXPECT_GT(p->base_x + 40.0f, PX - 20.0f) << "walked up to it";
    game_flags[TRIGGER] = 1;
    hold({}, 1);
    ASSERT_GT(bench.frames_until_end(t), 70);
    hold({ACTION_RIGHT}, 80);
    EXPECT_GT(p->base_x, PX + 120.0f) << "through where it stood";
}

TEST_F(LiftBlockTest, ThePictureIsWipedFromTheLeftOnTheSecondAreaTexture)
{
    // The fixture starts its bench without a recording device, so the draws need a restart with
    // one.
    restart_drawing();
    game_flags[TRIGGER] = 1;
    Task* t = panel();
    ASSERT_NE(t, nullptr);
    bench.step();
    // Searches the current frame's draws by texture, which leaves out the glow and the swinging
    // panels. It is called again after stepping, because the earlier pointer belongs to an older
    // frame's list.
    auto own_quad = [&]() -> const BenchDraw* {
        for (const BenchDraw& d : bench.draws())
            if (d.texture == "eveg00.png")
                return &d;
        return nullptr;
    };
    const BenchDraw* d = own_quad();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->quad_count(), 1u);
    EXPECT_NEAR(d->quad(0)[0].x, PX, 0.01f);
    EXPECT_NEAR(d->quad(0)[0].y, PY, 0.01f);
    EXPECT_NEAR(d->quad(0)[1].x, PX + 119.6f, 0.01f);
    EXPECT_NEAR(d->quad(0)[2].y, PY + 59.6f, 0.01f);
    const float u_left = d->quad(0)[0].u, u_right = d->quad(0)[1].u;  // texels 420.4 and 539.6
    // The ratio of the two ends is compared, which cancels the texture's width.
    EXPECT_NEAR(u_left / u_right, 420.4f / 539.6f, 0.0001f);
    bench.step(40);
    ASSERT_EQ(t->state, LIFT_BLOCK_WIPING);
    const float w = wiped(t);
    // 41 frames in all, 12 of them before the wipe, leave 29 x 120 / 61 = about 57 px, enough to
    // tell a moved edge from a still one.
    ASSERT_GT(w, 40.0f);
    d = own_quad();
    ASSERT_NE(d, nullptr);
    EXPECT_NEAR(d->quad(0)[0].x, PX + w, 0.01f) << "the left part is gone";
    EXPECT_NEAR(d->quad(0)[1].x, PX + 119.6f, 0.01f);
    // The texture window moves with it; its right end stays.
    EXPECT_NEAR(d->quad(0)[1].u, u_right, 0.00001f);
    // Scaling by the known right end turns u back into texels: with 57 px wiped the left end is
    // near 477.4.
    EXPECT_NEAR(d->quad(0)[0].u / u_right * 539.6f, 420.4f + w, 0.01f);
}

}  // namespace
