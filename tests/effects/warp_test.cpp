// The warp effect: what its creation freezes and sets by kind, the turn, darkening
// and shrinking of kinds 0 and 1 to their waiting states, the sink, the menu that
// holds them, the end states that clear its bits and end it, and how it draws
// (the silhouette, the alternative look, the cut picture of the sink).
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "world/objects.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "effects/fx.h"
#include "effects/warp.h"
#include "effects_env.h"
#include "player/player_hazard.h"
#include "world/flags.h"
#include "render/view.h"

namespace {

constexpr uint32_t MENU_OPEN = 0x40000;
constexpr uint32_t FW1_WARP = 0x100, FW2_WARP = 0x1000;

// The player's layer 6 and the base depth 30 are chosen to show in the results: kinds 0 and 1 end
// up at depth 30 on layer 0, the sink at 35 on the player's own layer.
struct WarpTest : EffectsTest {
    Task* player = nullptr;
    void SetUp() override
    {
        EffectsTest::SetUp();
        bench.anim_grid(0, 112, 8, 8, 32);  // the player's body sheet: cells 14, 79 and 80
        object_depth_base = 30;
        player = bench.player(300, 200);
        player->layer = 6;
    }
    // The point lies 20 right of the player and 48 below it, the middle of the lower edge of a 40
    // x 48 cell. The task is looked up by its creator after the spawn.
    Task* warp(uint8_t kind)
    {
        fx_spawn_warp_effect(kind, 320, 248);
        return only(fx_warp_effect_create);
    }
    static uint8_t red(const Task* t) { return t->sprite.corner_colours[0][0]; }
};

TEST_F(WarpTest, ItFreezesAndHidesThePlayerAndSetsItsBitsByKind)
{
    const struct {
        // Kind 5 stands for a kind without a behaviour of its own: it still freezes and hides the
        // player, but gets no update or draw and starts neither pause nor sound.
        uint8_t kind;
        TaskBoolFn update;
        TaskFn draw;
        int32_t depth, layer;
        bool runs;  // pause bit, word 2 bit and sound
    } cases[] = {
        {0, fx_warp_kind0_update, fx_warp_effect_draw, 30, 0, true},
        {1, fx_warp_kind1_update, fx_warp_effect_draw, 30, 0, true},
        {2, fx_warp_sink_update, fx_warp_sink_draw, 35, 6, true},
        {5, nullptr, nullptr, 35, 6, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind));
        // Bit 0x8000 is set beforehand so that its clearing can be seen, and the other words start
        // at 0 for the exact comparisons below.
        flag_words[1] = 0x8000;
        flag_words[2] = 0;
        task_pause_bits = 0;
        bench.sounds.clear();
        Task* t = warp(c.kind);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->list, 16);
        EXPECT_EQ(t->update_fn, c.update);
        EXPECT_EQ(t->draw_fn, c.draw);
        EXPECT_EQ(t->depth, c.depth);
        EXPECT_EQ(t->layer, c.layer);
        EXPECT_EQ(t->pause_mask, 0u) << "it runs while play is held";
        EXPECT_EQ(player->update_fn, player_frozen_update);
        EXPECT_EQ(player->after_hit_fn, player_frozen_after_hit);
        EXPECT_EQ(player->draw_fn, obj_nop_callback);
        EXPECT_EQ(player->queue_draw_fn, obj_nop_callback);
        EXPECT_EQ(player->post_update_fn, obj_nop_callback);
        EXPECT_EQ(flag_words[1], 0x800000u | FW1_WARP) << "frozen, 0x8000 cleared, the warp's bit";
        EXPECT_EQ(flag_words[2] == FW2_WARP, c.runs);
        EXPECT_EQ(task_pause_bits == TASK_PAUSE_TRANSITION, c.runs);
        EXPECT_EQ(bench.sound_ids(), c.runs ? std::vector<int>{63} : std::vector<int>{});
        for (const BenchSound& s : bench.sounds) {
            EXPECT_FLOAT_EQ(s.volume, 100.0f / 127.0f);
            EXPECT_EQ(s.pitch, 0.0f);
        }
        task_kill_with_destroy(t);
    }
}

TEST_F(WarpTest, KindZeroTurnsShrinksAndDarkensToItsWaitingStateAndEndsOnStateTwo)
{
    Task* t = warp(0);
    std::vector<int> cells, mirrored;
    // Multiplied up once per update as the task does it, so that the rounding builds up in the
    // same way. The factor stops with update 71, at about 0.837.
    float scale = 1.0f;
    for (int update = 1; update <= 75; update++) {
        bench.step();
        SCOPED_TRACE(testing::Message() << "update " << update);
        if (update <= 71)
            scale *= 0.9975f;
        EXPECT_FLOAT_EQ(t->floats[0], scale);
        // Black for the first 20 updates, then 5 brighter in the corner colour with each one. 255
        // is reached after 51 more, at update 71, which also brings the waiting state.
        EXPECT_EQ(red(t), update <= 20 ? 0 : update <= 71 ? 5 * (update - 20) : 255);
        EXPECT_EQ(t->sprite.corner_colours[3][2], red(t)) << "all three colours of all corners";
        EXPECT_EQ(t->state, update >= 71 ? 1 : 0);
        // A sample every five updates gives 15 entries, for updates 5 to 75. The last two are from
        // 70 and 75, on either side of the change to waiting.
        if (update % 5 == 0) {
            cells.push_back(t->anim_seq);
            mirrored.push_back(t->orient == 0x2000);
        }
    }
    EXPECT_EQ(std::vector<int>(cells.begin(), cells.begin() + 6), (std::vector<int>{80, 79, 80, 80, 79, 80}));
    EXPECT_EQ(std::vector<int>(mirrored.begin(), mirrored.begin() + 6), (std::vector<int>{0, 1, 1, 1, 0, 0}));
    EXPECT_EQ(cells[14], cells[13]) << "it stops turning while it waits";

    task_pause_bits = TASK_PAUSE_TRANSITION;
    // State 2 is set from outside, as the waiting state does not move on by itself. The reference
    // is taken before the step because the end frees the record.
    t->state = 2;
    const TaskRef held(t);
    bench.step();
    EXPECT_FALSE(held.alive());
    EXPECT_EQ(flag_words[1], 0x800000u) << "the player stays frozen for the warp sequence";
    EXPECT_EQ(flag_words[2], 0u);
    EXPECT_EQ(task_pause_bits, uint32_t(TASK_PAUSE_TRANSITION)) << "the pause stays with the warp sequence";
}

TEST_F(WarpTest, KindOneDarkensThenShrinksFiftyFramesThenWaitsForStateThree)
{
    Task* t = warp(1);
    bench.step(70);
    // This is where kind 1 differs from kind 0: its scale stays at 1 until the darkening is over
    // at update 71, and the shrinking then has a count of its own.
    EXPECT_EQ(t->floats[0], 1.0f) << "no shrinking while it darkens";
    bench.step();
    EXPECT_EQ(t->state, 1);
    EXPECT_EQ(red(t), 255);
    EXPECT_EQ(t->work[2], 0) << "the count starts again";
    bench.step(49);
    EXPECT_EQ(t->state, 1);
    bench.step();
    EXPECT_EQ(t->state, 2) << "after 50 frames of shrinking";
    // Fifty factors of 0.9975 give about 0.882. Update 121 is the last that shrinks, and the scale
    // stays there while it waits.
    EXPECT_FLOAT_EQ(t->floats[0], std::pow(0.9975f, 50.0f));
    const uint16_t cell = t->anim_seq;
    const float scale = t->floats[0];
    bench.step(10);
    EXPECT_EQ(t->anim_seq, cell) << "waiting: no turn";
    EXPECT_EQ(t->floats[0], scale);
    const TaskRef held(t);
    // The value that ends kind 0 is written here on purpose: kind 1 needs 3, so whoever ends a
    // warp has to know its kind.
    t->state = 2;
    bench.step();
    EXPECT_TRUE(held.alive()) << "2 is its waiting state";
    t->state = 3;
    bench.step();
    EXPECT_FALSE(held.alive());
    EXPECT_EQ(flag_words[1] & FW1_WARP, 0u);
    EXPECT_EQ(flag_words[2] & FW2_WARP, 0u);
}

TEST_F(WarpTest, TheSinkGoesDownAPixelAFrameAndIsGoneAtFortyEight)
{
    bench.own(74);  // the alternative look: its picture 360 texels lower
    Task* t = warp(2);
    EXPECT_EQ(t->floats[1], 360.0f);
    for (int update = 1; update <= 48; update++) {
        bench.step();
        SCOPED_TRACE(testing::Message() << "update " << update);
        // floats[0] is how far it has sunk. At 48, the height of the picture, nothing is left to
        // draw, but the task waits on until it is given state 2.
        EXPECT_EQ(t->floats[0], float(update));
        EXPECT_EQ(t->state, update >= 48 ? 1 : 0);
    }
    EXPECT_TRUE(bench.draws().empty()) << "at 48 nothing is drawn";
    const TaskRef held(t);
    bench.step(5);
    EXPECT_TRUE(held.alive());
    t->state = 2;
    bench.step();
    EXPECT_FALSE(held.alive());
}

TEST_F(WarpTest, TheMenuHoldsEveryKind)
{
    for (uint8_t kind : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "kind " << int(kind));
        Task* t = warp(kind);
        // Thirty updates put each kind in the middle of its course, so a hold that failed would
        // show as a change in the values kept below.
        bench.step(30);
        const float f = t->floats[0];
        const uint8_t r = red(t);
        const uint16_t cell = t->anim_seq;
        flag_words[0] |= MENU_OPEN;
        // State 9 is above the end value of every kind. While the menu is open it has no effect,
        // and the first update after closing acts on it.
        t->state = 9;
        bench.step(20);
        EXPECT_TRUE(t->active) << "not even its end";
        EXPECT_EQ(t->floats[0], f);
        EXPECT_EQ(red(t), r);
        EXPECT_EQ(t->anim_seq, cell);
        flag_words[0] &= ~MENU_OPEN;
        bench.step();
        EXPECT_FALSE(t->active);
    }
}

TEST_F(WarpTest, KindsZeroAndOneDrawTheSilhouetteAndTheSinkItsCutPicture)
{
    // Cells of 40 x 48 replace the small ones of the setup, so that the sizes and cuts below can
    // be measured.
    bench.anim_grid(0, 112, 40, 48, 20);
    Task* t = warp(0);
    bench.step(30);
    ASSERT_EQ(bench.draws().size(), 1u) << "the frozen player draws nothing";
    const BenchDraw& d = bench.draws()[0];
    EXPECT_EQ(d.texture, "00prof.png");
    EXPECT_EQ(d.stage, 4) << "the texture minus the corner colour";
    EXPECT_EQ(d.blend, 2);
    const float s = t->floats[0];
    // At update 30 the scale is about 0.928, which makes the width about 37.1. The lower edge
    // stays at 248, so the figure shrinks towards its feet.
    EXPECT_NEAR(d.quad(0)[1].x - d.quad(0)[0].x, 40.0f * s, 1e-3);
    EXPECT_NEAR(d.quad(0)[3].y, 248.0f, 1.0f) << "standing on its point";
    EXPECT_EQ(d.quad(0)[0].colour & 0xFF, uint32_t(red(t))) << "darkened";
    // Ended before the sink is made, because the next check wants exactly one draw in the frame.
    task_kill_with_destroy(t);

    bench.own(74);
    t = warp(2);
    bench.step(10);
    ASSERT_EQ(bench.draws().size(), 1u);
    const BenchDraw& sink = bench.draws()[0];
    EXPECT_EQ(sink.stage, 2);
    EXPECT_EQ(sink.blend, 2);
    EXPECT_FLOAT_EQ(sink.quad(0)[0].x, 300.0f);
    // The upper edge is at 210 and, with the 38 rows that are left less 0.4, the lower one at
    // 247.6. It moves down while its lower part is cut off at the ground.
    EXPECT_FLOAT_EQ(sink.quad(0)[0].y, 248.0f - 48.0f + 10.0f) << "sunk ten pixels";
    EXPECT_NEAR(sink.quad(0)[3].y - sink.quad(0)[0].y, 48.0f - 10.0f - 0.4f, 1e-3) << "cut from below";
    // Cell 14 lies at (560, 0) in the bench's 20-column grid of 40 x 48.
    EXPECT_NEAR(sink.quad(0)[0].v * 256.0f, 360.4f, 1e-2) << "from the cell's top, 360 lower";
    // Multiplying by 256 turns v back into texels: 360.4 at the top and 397.6 at the bottom, so
    // the top of the cell is kept and its last ten rows are dropped.
    EXPECT_NEAR(sink.quad(0)[3].v * 256.0f, 360.0f + 38.0f - 0.4f, 1e-2);
}

}  // namespace
