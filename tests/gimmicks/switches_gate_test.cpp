// The tile gate: placed shut or open as its condition says, a movement of exactly
// 12 frames that ignores the condition until it ends, its cells of the dynamic
// grid changing only at the finishing step (within its own screen), the effect of
// a finished movement, the one-frame strike of a gate slamming shut, a gate
// without actions, and its picture.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "effects/fx.h"
#include "gimmicks/tile_gate.h"
#include "switches_env.h"
#include "world/slot.h"
#include "world/world.h"

namespace {

// Each gate here is placed through the bench, driven by changing game flags and stepping frames,
// and then judged by its task fields, the dynamic grid cells, the flags its actions count in and
// the sounds heard. A flag set before placing decides the state the gate is placed in, while a
// flag changed afterwards starts a movement at the next step. The fixture's two cell helpers read
// the same 2 x 6 block of the grid for every test, so gates stand at (200, 100) of their screen.
constexpr uint16_t FLAG_OPEN = 112;  // action 0: the gate opens while it is 1
// Actions 1 to 3 add to these flags instead of setting them, so a value of 1 proves that the
// action ran exactly once.
constexpr uint16_t FLAG_A1 = 130, FLAG_A2 = 131, FLAG_A3 = 132;
constexpr uint8_t SOLID = 0x80;

struct TileGateTest : SwitchesTest {
    // A gate 3 cells high at (200, 100) of the room (cells 20..21 x 10..15 of the grid).
    Task* place_gate_with(std::vector<PlacementFlagOp> actions, float x = 200, float y = 100)
    {
        // The second parameter is the height in cells of 20 pixels, the third picks the texture,
        // and the last two are the texel origin of the picture strip.
        return bench.place({.type = 9, .params = {0, 3, 0, 0, 40, 60}, .actions = actions, .x = x, .y = y});
    }
    Task* place_gate(float x = 200, float y = 100)
    {
        // The order of the list gives the action numbers: the first is the condition the gate
        // follows, the others count what a finished movement applies.
        return place_gate_with({{FLAG_OPEN, FLAG_OP_EQ, 1},
                           {FLAG_A1, FLAG_OP_ADD, 1},
                           {FLAG_A2, FLAG_OP_ADD, 1},
                           {FLAG_A3, FLAG_OP_ADD, 1}},
                          x, y);
    }
    // Grid cells are 10 pixels wide and high: x 200 gives column 20, y 100 gives row 10, and three
    // gate cells of 20 pixels cover six rows.
    static bool shut_cells() { return grid_holds(20, 10, 2, 6, SOLID); }
    // This is not the negation of shut_cells: a block written only in part fails both, so a gate
    // that changes some cells early is caught.
    static bool open_cells() { return grid_holds(20, 10, 2, 6, 0); }
};

TEST_F(TileGateTest, APlacedGateStandsAsItsConditionSaysWithoutEffectOrActions)
{
    Task* shut = place_gate();
    ASSERT_NE(shut, nullptr);
    EXPECT_EQ(shut->state, GIM_GATE_CLOSED);
    EXPECT_EQ(shut->anim_seq, 0);
    EXPECT_EQ(shut->depth, TEST_DEPTH_BASE + 9);
    EXPECT_EQ(shut->z, float(TEST_DEPTH_BASE + 9));
    EXPECT_EQ(shut->pause_mask, 3u);
    EXPECT_TRUE(shut_cells());
    // Column 22 and row 16 are the first cells past the gate's block, so a gate written too wide
    // or too tall shows here.
    EXPECT_EQ(coll_dyngrid_cell(22, 10), 0) << "two columns";
    EXPECT_EQ(coll_dyngrid_cell(20, 16), 0) << "two rows a cell";
    // The shut gate is removed first, so that the second one is tested alone on the same cells.
    slot_kill_screen_list(screen_list_index);

    // Set before placing, the condition makes the gate stand open from the start, with no
    // movement.
    game_flags[FLAG_OPEN] = 1;
    Task* open = place_gate();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->state, GIM_GATE_OPEN);
    EXPECT_EQ(open->anim_seq, GIM_GATE_PICTURE_OPEN);
    EXPECT_EQ(open->depth, TEST_DEPTH_BASE + 1);
    EXPECT_TRUE(open_cells());
    bench.step(3);
    // Being placed open does not count as a finished opening, so neither of the two actions an
    // opening applies has run.
    EXPECT_EQ(game_flags[FLAG_A1] + game_flags[FLAG_A3], 0);
    EXPECT_TRUE(bench.sound_ids().empty());
    EXPECT_TRUE(live(fx_burst_particle_create).empty());
}

TEST_F(TileGateTest, OpeningTakesTwelveFramesAndFreesTheCellsOnlyAtTheLast)
{
    Task* t = place_gate();
    ASSERT_NE(t, nullptr);
    game_flags[FLAG_OPEN] = 1;
    // Frames count from the flag's change. The picture advances every three frames (0 up to frame
    // 3, 1 up to 6, 2 up to 9, 3 up to 12), and the depth falls from 9 to 1 along with picture 2.
    // The 13th step ends the movement, and only then do the cells clear.
    const struct {
        int frame, state, picture, depth;
        bool shut;
    } rows[] = {
        {1, 2, 0, 9, true},  {3, 2, 0, 9, true},  {4, 2, 1, 9, true},   {6, 2, 1, 9, true},
        {7, 2, 2, 1, true},  {9, 2, 2, 1, true},  {10, 2, 3, 1, true},  {12, 2, 3, 1, true},
        {13, 1, 3, 1, false},
    };
    int n = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "frame " << r.frame);
        // Rows hold absolute frame numbers, so only the difference is stepped, and they must stay
        // in ascending order.
        bench.step(r.frame - n);
        n = r.frame;
        EXPECT_EQ(t->state, r.state);
        EXPECT_EQ(t->anim_seq, r.picture);
        EXPECT_EQ(t->depth, TEST_DEPTH_BASE + r.depth);
        EXPECT_EQ(t->z, float(TEST_DEPTH_BASE + r.depth));
        EXPECT_EQ(r.shut ? shut_cells() : open_cells(), true);
        const bool done = r.frame == 13;
        EXPECT_EQ(game_flags[FLAG_A1], done ? 1 : 0);
        // Action 2 belongs to closing and stays unused through a whole opening.
        EXPECT_EQ(game_flags[FLAG_A2], 0);
        EXPECT_EQ(game_flags[FLAG_A3], done ? 1 : 0);
        EXPECT_EQ(bench.sound_ids(), done ? std::vector<int>{GIM_GATE_SOUND} : std::vector<int>{});
    }
    // One burst particle per cell from y + 10, 20 pixels apart, and a dust cloud.
    std::vector<Task*> bursts = live(fx_burst_particle_create);
    ASSERT_EQ(bursts.size(), 3u);
    std::vector<float> ys;
    for (Task* b : bursts) {
        // The bursts sit on the middle of the gate: x 200 plus half of its 20 pixels.
        EXPECT_EQ(b->x, 210.0f);
        // Turning by its step, rising and fading in from 60 to 200, growing 80 -> 100.
        const std::vector<int32_t> ints(b->ints + 8, b->ints + 16);
        EXPECT_EQ(b->ints[2], 1);
        EXPECT_EQ(ints, (std::vector<int32_t>{60, 200, 80, 100, 2, 0, 0, 10}));
        ys.push_back(b->y);
    }
    // Sorting keeps the check independent of the order in which the live tasks are listed.
    std::sort(ys.begin(), ys.end());
    for (int i = 0; i < 3; i++)
        EXPECT_NEAR(ys[i], 110.0f + 20.0f * float(i), 0.5f);
    EXPECT_FALSE(live(fx_dust_cloud_create).empty());
}

TEST_F(TileGateTest, AConditionThatFailsMidMovementWaitsForTheMovementToEnd)
{
    Task* t = place_gate();
    ASSERT_NE(t, nullptr);
    game_flags[FLAG_OPEN] = 1;
    bench.step(5);
    game_flags[FLAG_OPEN] = 0;
    // With the 5 steps before, this makes 13, the step that finishes an opening.
    bench.step(8);
    EXPECT_EQ(t->state, GIM_GATE_OPEN) << "finished opening";
    EXPECT_EQ(game_flags[FLAG_A1], 1);
    EXPECT_EQ(game_flags[FLAG_A3], 1);
    bench.step();
    EXPECT_EQ(t->state, GIM_GATE_CLOSING) << "then turned at rest";
    game_flags[FLAG_OPEN] = 1;
    // The step that turned the gate was the first of its closing, so these 11 bring it to 12 and
    // the next one finishes it.
    bench.step(11);
    EXPECT_EQ(t->state, GIM_GATE_CLOSING);
    EXPECT_TRUE(open_cells());
    bench.step();
    EXPECT_EQ(t->state, GIM_GATE_CLOSED);
    EXPECT_EQ(game_flags[FLAG_A2], 1);
    EXPECT_TRUE(shut_cells());
    bench.step();
    EXPECT_EQ(t->state, GIM_GATE_OPENING) << "and at rest it follows the condition again";
}

TEST_F(TileGateTest, AGateSlammingShutStrikesWhatStandsInItInThatFrameOnly)
{
    // The gate has to start open, since only a closing movement strikes.
    game_flags[FLAG_OPEN] = 1;
    Task* t = place_gate();
    ASSERT_NE(t, nullptr);
    // The player's body in the gate's passage.
    bench.player(190, 100);
    // The body covers x 195 to 225 and y 113 to 143, which overlaps the gate's passage of 200 to
    // 220 by 100 to 160.
    bench.player_boxes.push_back({HITBOX_PLAYER_BODY, 5, 13, 30, 30});
    watch_boxes(t);
    game_flags[FLAG_OPEN] = 0;
    // One frame is run past the 13th, to show that the box is gone again.
    for (int f = 1; f <= 14; f++) {
        bench.step();
        const std::vector<SeenBox> boxes = BoxWatch::of(HITBOX_BLOCKABLE_SHOT);
        if (f != 13) {
            EXPECT_TRUE(boxes.empty()) << "frame " << f;
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].x, 200.0f);
        EXPECT_EQ(boxes[0].y, 100.0f);
        EXPECT_EQ(boxes[0].width, 20.0f);
        EXPECT_EQ(boxes[0].height, 60.0f);
        EXPECT_EQ(boxes[0].value, GIM_GATE_STRIKE);
    }
    ASSERT_EQ(bench.strikes.size(), 1u);
    EXPECT_EQ(bench.strikes[0].frame, 13);
    EXPECT_EQ(bench.strikes[0].damage, GIM_GATE_STRIKE);
    EXPECT_EQ(bench.sound_ids(), std::vector<int>{GIM_GATE_SOUND});
}

TEST_F(TileGateTest, AGateWithoutActionsWritesNoCellsAndEndsAtItsFirstUpdate)
{
    // The fill value is neither the solid one nor 0, so any write by the gate, shutting or
    // opening, would show.
    coll_dyngrid_fill(200, 100, 2, 6, 0x33);
    Task* t = place_gate_with({});
    ASSERT_NE(t, nullptr);
    // The task ends during the step, so its fate is read through a reference and not through the
    // bare pointer.
    const TaskRef held(t);
    EXPECT_TRUE(grid_holds(20, 10, 2, 6, 0x33));
    bench.step();
    EXPECT_FALSE(held.alive());
    EXPECT_TRUE(grid_holds(20, 10, 2, 6, 0x33));
    EXPECT_EQ(bench.placement(0)->spawnable, 1) << "it goes with its life: the placement stays";
    EXPECT_TRUE(bench.draws().empty());
}

TEST_F(TileGateTest, AGateOnAnotherScreenWritesItsCellsAtItsPlaceWithinThatScreen)
{
    // The grid covers one screen: a gate at room position (840, 580) lands on the same cells as
    // one at (200, 100) of the first screen.
    bench.scroll_to(640, 480);
    Task* t = place_gate(640 + 200, 480 + 100);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(shut_cells());
    game_flags[FLAG_OPEN] = 1;
    bench.step(13);
    EXPECT_TRUE(open_cells());
}

TEST_F(TileGateTest, TheGateDrawsItsPictureOfTheStripAtItsHeight)
{
    const struct {
        int32_t source;
        const char* texture;
    } sources[] = {{0, "map00_1.png"}, {1, "map00_1.png"}, {2, "eveg00.png"}, {3, "eveg00.png"}, {7, "02comenemy.png"}};
    for (const auto& s : sources) {
        SCOPED_TRACE(s.texture);
        for (bool open : {false, true}) {
            // The flag is set before placing, so the gate is drawn at rest with either the first
            // or the last picture.
            game_flags[FLAG_OPEN] = open ? 1 : 0;
            ASSERT_NE(bench.place({.type = 9,
                                   .params = {0, 3, s.source, 0, 40, 60},
                                   .actions = {{FLAG_OPEN, FLAG_OP_EQ, 1}},
                                   .x = 200,
                                   .y = 100}),
                      nullptr);
            bench.step();
            ASSERT_EQ(bench.draws().size(), 1u);
            const BenchDraw& d = bench.draws()[0];
            EXPECT_EQ(d.texture, s.texture);
            EXPECT_EQ(d.blend, 2);
            ASSERT_EQ(d.quad_count(), 1u);
            const GpuVertex* q = d.quad(0);
            EXPECT_NEAR(q[0].x, 200.0f, 1e-4);
            EXPECT_NEAR(q[0].y, 100.0f, 1e-4);
            // The quad is drawn 0.4 short of its full 20 x 60 pixels, and its texels start 0.4
            // inside the picture.
            EXPECT_NEAR(q[2].x - q[0].x, 19.6f, 1e-4);
            EXPECT_NEAR(q[2].y - q[0].y, 59.6f, 1e-4);
            // The open gate shows picture 3, which starts at 40 + 3 * 20 = 100.
            const float left = 40.0f + (open ? 60.0f : 0.0f);  // pictures 20 texels apart
            EXPECT_NEAR(q[0].u * 256.0f, left + 0.4f, 1e-3);
            EXPECT_NEAR(q[2].u * 256.0f, left + 19.6f, 1e-3);
            EXPECT_NEAR(q[0].v * 256.0f, 60.4f, 1e-3);
            EXPECT_NEAR(q[2].v * 256.0f, 60.0f + 59.6f, 1e-3);
            // Without this the next pass would find two gates drawing, and the count of one draw
            // would fail.
            slot_kill_screen_list(screen_list_index);
        }
    }
}

}  // namespace
