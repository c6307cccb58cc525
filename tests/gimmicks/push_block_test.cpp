// The push block and its switch: the push counted from the player's contact and
// facing, the stack that holds the lower block, the real player pushing it, the
// tip over an edge with its landing, the screen edge, the snap onto a raised
// switch and the switch's own sinking and rising.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "core/game_flags.h"
#include "core/task.h"
#include "effects/fx.h"
#include "effects/particles.h"
#include "gimmicks/push_block.h"
#include "gimmicks_env.h"
#include "input/bindings.h"
#include "player/player.h"
#include "world/flags.h"
#include "world/player_record.h"

namespace {

// The switch stands raised while this flag is 0 and lowered while it is 1.
constexpr uint16_t SWITCH_FLAG = 110;

struct PushBlockTest : GimmickTest {
    // A floor from row 36 (y 360) down.
    void floor_room()
    {
        bench.show_room(R"(
################################################################
)", gimmick_cells, 0, 36);
    }
    Task* block(float x, float y) { return bench.place({.type = 169, .params = {5, 7}, .x = x, .y = y}); }
    // A large block of w x h from texel (100, 20) of the picture source, landing
    // after a fall as `landing` says; its placement sets flag 120 when spent.
    Task* large(float x, float y, int32_t w, int32_t h, int32_t landing = 0, int32_t source = 1)
    {
        return bench.place({.type = 185,
                            .params = {source, 100, 20, w, h, 0, 9, landing},
                            .actions = {{120, FLAG_OP_SET, 1}},
                            .x = x,
                            .y = y});
    }
    // The bench's stand-in walking against the block: push flag and facing, with
    // the contact word written every frame by a toucher.
    Task* pusher(Task* target, float base_x, bool facing_right)
    {
        // The player is made before its facing is set. The toucher stands in for real contact, so
        // base_x matters for the side the push comes from and not for an actual collision.
        Task* p = bench.player(base_x, 312);
        p->work[0] = 1;
        bench.player_face(facing_right);
        gimmick_toucher(target, 1);
        return p;
    }
};

TEST_F(PushBlockTest, ThePushStartsAfterItsCountOnlyFromTheFacingSide)
{
    // The block sits at x 300, so 262 is on its left and 338 on its right. The push begins once
    // more than 60 frames of contact have passed. Item 39 cuts that to more than 30 and doubles
    // the speed from 0.5 to 1.
    const struct {
        const char* name;
        float base_x;
        bool facing_right, item;
        int frames;  // contact frames until it moves; 0 never
        float speed;
    } cases[] = {
        {"from the left, facing right", 262, true, false, 61, 0.5f},
        {"with item 39", 262, true, true, 31, 1.0f},
        {"from the right, facing left", 338, false, false, 61, 0.5f},
        {"facing away", 262, false, false, 0, 0},
        {"the wrong side", 338, true, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        floor_room();
        if (c.item)
            bench.own(39);
        Task* b = block(300, 320);
        ASSERT_NE(b, nullptr);
        pusher(b, c.base_x, c.facing_right);
        int moved_at = 0;
        // Stops at the first frame in the pushed state. The 80 frames go well past the longest
        // count of 61, so a moved_at still at 0 means that no push came.
        for (int n = 1; n <= 80 && !moved_at; n++) {
            bench.step();
            if (b->state == PUSH_BLOCK_PUSHED)
                moved_at = n;
        }
        EXPECT_EQ(moved_at, c.frames);
        if (c.frames) {
            EXPECT_EQ(b->floats[0], c.speed);
            // work[4] holds the direction, 1 for right and 0 for left. The sound list must be
            // exactly one 41, so a start sound repeated while pushing would fail.
            EXPECT_EQ(b->work[4], c.facing_right ? 1 : 0);
            EXPECT_EQ(bench.sound_ids(), std::vector<int>{41});
        }
    }
}

TEST_F(PushBlockTest, ABlockWithAnotherOnTopIsNotPushedButTheUpperOneIs)
{
    floor_room();
    Task* lower = block(300, 320);
    Task* upper = block(300, 280);
    ASSERT_NE(lower, nullptr);
    ASSERT_NE(upper, nullptr);
    pusher(lower, 262, true);
    // 70 frames are more than the 61 a free block needs. The lower block's contact count in
    // work[3] must still be 0, so the contact was not even counted.
    bench.step(70);
    EXPECT_EQ(lower->work[5], 1);
    EXPECT_EQ(lower->state, PUSH_BLOCK_RESTING);
    EXPECT_EQ(lower->work[3], 0);
    EXPECT_EQ(upper->y, 280.0f) << "stands on the lower block";
    restart();
    floor_room();
    lower = block(300, 320);
    upper = block(300, 280);
    // The same stack on a fresh bench, now with the contact on the upper block. Nothing lies on
    // that one, so work[5] stays 0 and the usual count applies.
    pusher(upper, 262, true);
    bench.step(70);
    EXPECT_EQ(upper->work[5], 0);
    EXPECT_EQ(upper->state, PUSH_BLOCK_PUSHED);
}

TEST_F(PushBlockTest, TheRealPlayerPushesItAlongTheFloor)
{
    floor_room();
    Task* b = block(300, 320);
    ASSERT_NE(b, nullptr);
    Task* p = rider(240, 312);
    ASSERT_NE(until_standing(p), -1);
    // At least 60 of the 120 frames go into the contact count, so at half a pixel a frame the
    // block can gain no more than about 30 pixels. That is why 340 is a firm upper limit.
    hold({ACTION_RIGHT}, 120);
    EXPECT_GT(b->x, 300.0f) << "walked against it long enough";
    EXPECT_LT(b->x, 340.0f);
    hold({}, 2);
    EXPECT_EQ(b->state, PUSH_BLOCK_RESTING) << "stops when the player stops";
    // Pushing at 0.5 can leave the block between two pixels; once at rest it must be on a whole
    // one.
    EXPECT_EQ(b->x, float(int(b->x)));
}

TEST_F(PushBlockTest, OverAnEdgeItTipsTo15DegreesFallsAndLands)
{
    bench.show_room(R"(
##############################..................................
##############################..................................
##############################..................................
##############################..................................
################################################################
)", gimmick_cells, 0, 32);
    // Its right half hangs over the drop at x 300.
    Task* b = block(285, 280);
    ASSERT_NE(b, nullptr);
    // With no target and a contact word of 0, nothing touches the block and the tipping comes from
    // the missing floor alone.
    gimmick_toucher(nullptr, 0);
    std::vector<int> states;
    float max_tilt = 0;
    for (int n = 0; n < 90; n++) {
        bench.step();
        // A state is noted when it changes, so the list shows the order of the phases whatever
        // their lengths.
        if (states.empty() || states.back() != b->state)
            states.push_back(b->state);
        // Angles of 180 and more are left out, as a single one of them would hide the 15 degrees
        // this looks for.
        if (b->floats[6] < 180.0f)
            max_tilt = std::max(max_tilt, b->floats[6]);
    }
    EXPECT_EQ(states, (std::vector<int>{PUSH_BLOCK_TIPPING, PUSH_BLOCK_FALLING, PUSH_BLOCK_RESTING}));
    EXPECT_EQ(max_tilt, 15.0f);
    EXPECT_EQ(b->y, 320.0f) << "on the lower floor";
    EXPECT_EQ(b->floats[6], 0.0f) << "lands flat";
    const std::vector<int> ids = bench.sound_ids();
    // Other sounds may occur during the fall; the landing's 17 must be among them exactly once.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 17), 1);
}

TEST_F(PushBlockTest, APushedBlockStopsAtTheScreensEdge)
{
    floor_room();
    Task* b = block(6, 320);
    ASSERT_NE(b, nullptr);
    pusher(b, 40, false);
    bench.own(39);
    // With item 39 the push begins at frame 31 and runs at 1 pixel a frame. The remaining frames
    // are far more than the 6 pixels to the edge, so an x of exactly 0 shows that the edge stopped
    // the block.
    bench.step(60);
    EXPECT_EQ(b->x, 0.0f);
}

TEST_F(PushBlockTest, ABlockSnapsOntoARaisedSwitchWithinOneAndAHalfPixels)
{
    // The reach holds on both sides and leaves out its own limit: 1.4 snaps and 1.5 does not. A
    // float holds 1.5 exactly, so the comparison with dx below is reliable.
    for (float dx : {1.4f, -1.4f, 1.5f}) {
        SCOPED_TRACE(dx);
        restart();
        floor_room();
        // Raised while its flag is 0; pressing sets it and counts flag 112 up.
        Task* sw = bench.place({.type = 170,
                                .params = {33, 0, 0},
                                .actions = {{SWITCH_FLAG, FLAG_OP_SET, 0}, {SWITCH_FLAG, FLAG_OP_SET, 1}, {112, FLAG_OP_ADD, 1}},
                                .x = 300,
                                .y = 340});
        ASSERT_NE(sw, nullptr);
        // The switch's y is 340 and the block is 40 high, so at y 300 it stands right on top.
        Task* b = block(300 + dx, 300);
        ASSERT_NE(b, nullptr);
        gimmick_toucher(nullptr, 0);
        bench.step(3);
        if (dx == 1.5f) {
            EXPECT_NE(b->state, PUSH_BLOCK_LOCKED);
            EXPECT_EQ(sw->state, PUSH_SWITCH_RAISED);
            continue;
        }
        EXPECT_EQ(b->state, PUSH_BLOCK_LOCKED);
        EXPECT_EQ(b->x, 300.0f);
        std::vector<float> ys;
        // Fourteen frames are enough for the 5 pixels. The block, locked to the switch, goes from
        // 300 to 305 with it.
        for (int n = 0; n < 14; n++) {
            bench.step();
            ys.push_back(sw->y);
        }
        EXPECT_EQ(ys.back(), 345.0f) << "sunk 5 pixels";
        EXPECT_EQ(sw->state, PUSH_SWITCH_LOWERED);
        EXPECT_EQ(b->y, 305.0f) << "rides down with it";
        EXPECT_EQ(bench.sound_ids(), std::vector<int>{33});
        EXPECT_EQ(game_flags[SWITCH_FLAG], 1);
        EXPECT_EQ(game_flags[112], 1) << "applied once";
    }
}

TEST_F(PushBlockTest, TheBlockDrawsItsCellFlatOrTiltedAboutItsBottomCentre)
{
    for (float tilt : {0.0f, 15.0f}) {
        SCOPED_TRACE(tilt);
        // The drawing variant of restart is used here because the test reads back what was drawn.
        restart_drawing();
        floor_room();
        bench.anim_grid(27, 2, 40, 40, 2);  // cell 1 at texel (40, 0)
        Task* b = block(300, 320);
        ASSERT_NE(b, nullptr);
        bench.step();
        // Written by hand after one ordinary frame, so the next frame draws a tilted block without
        // any fall.
        b->floats[6] = tilt;
        bench.step();
        ASSERT_EQ(bench.draws().size(), 1u);
        const BenchDraw& d = bench.draws()[0];
        EXPECT_EQ(d.texture, "eveg00.png");
        ASSERT_EQ(d.quad_count(), 1u);
        const GpuVertex* q = d.quad(0);
        if (tilt == 0.0f) {
            EXPECT_NEAR(q[0].x, 300.0f, 0.01f);
            EXPECT_NEAR(q[0].y, 320.0f, 0.01f);
            // The drawn cell is 0.4 short of its 40 pixels; the large block further down shows the
            // same 0.4 with 59.6 for 60.
            EXPECT_NEAR(q[2].x - q[0].x, 39.6f, 0.01f);
        } else {
            // Turned clockwise about (320, 360) by 15 degrees: the top left corner
            // swings right, the bottom left one up.
            EXPECT_NEAR(q[0].x, 311.0f, 0.5f);
            // The top left corner lies 20 left of and 40 above the turning point. Turned by 15
            // degrees it is about 9 left and 43.8 above, which gives (311.0, 316.2). The bottom
            // left corner ends about 5 pixels higher than before.
            EXPECT_NEAR(q[0].y, 316.2f, 0.5f);
            EXPECT_NEAR(q[3].y, 354.4f, 0.5f);
        }
    }
}

TEST_F(PushBlockTest, TheSwitchFollowsItsFlagWithoutActionsAndCanStartWithABlock)
{
    floor_room();
    Task* sw = bench.place({.type = 170,
                            .params = {33, 0, 0},
                            .actions = {{SWITCH_FLAG, FLAG_OP_SET, 0}, {112, FLAG_OP_ADD, 1}},
                            .x = 300,
                            .y = 340});
    ASSERT_NE(sw, nullptr);
    EXPECT_EQ(sw->state, PUSH_SWITCH_RAISED);
    game_flags[SWITCH_FLAG] = 1;
    // The flag is changed from outside here and not by a block. The switch sinks all the same, but
    // makes no sound and leaves flag 112 alone, as its actions belong to a press.
    bench.step(12);
    EXPECT_EQ(sw->state, PUSH_SWITCH_LOWERED);
    EXPECT_EQ(sw->y, 345.0f);
    EXPECT_TRUE(bench.sounds.empty());
    EXPECT_EQ(game_flags[112], 0);
    game_flags[SWITCH_FLAG] = 0;
    bench.step(12);
    EXPECT_EQ(sw->state, PUSH_SWITCH_RAISED);
    EXPECT_EQ(sw->y, 340.0f) << "rises the whole 5 pixels";

    restart();
    floor_room();
    // Set before placing, since the switch picks its starting height from the flag. It begins
    // already sunk at 345.
    game_flags[SWITCH_FLAG] = 1;
    Task* with_block = bench.place({.type = 170,
                                    .params = {33, 1, 0},
                                    .actions = {{SWITCH_FLAG, FLAG_OP_SET, 0}},
                                    .x = 300,
                                    .y = 340});
    ASSERT_NE(with_block, nullptr);
    EXPECT_EQ(with_block->y, 345.0f);
    // A p1 of 1 makes the switch bring its own block, already locked and 40 above the sunk switch,
    // at y 305.
    Task* b = ObjectBench::only(gim_push_block_create);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->state, PUSH_BLOCK_LOCKED);
    EXPECT_EQ(b->x, 300.0f);
    EXPECT_EQ(b->y, 305.0f);
}

// ---- the large block ----

TEST_F(PushBlockTest, ALargeBlockIsPushedLikeThePushBlockButItsFirstMovementIsSilent)
{
    for (uint16_t type : {169, 185}) {
        SCOPED_TRACE(type);
        restart();
        floor_room();
        Task* b = type == 169 ? block(300, 320) : large(300, 320, 40, 40);
        ASSERT_NE(b, nullptr);
        Task* p = rider(240, 312);
        ASSERT_NE(until_standing(p), -1);
        // Emptied once the player stands, so sounds from before the push do not mix into the
        // comparison.
        bench.sounds.clear();
        int moved_at = 0;
        for (int n = 1; n <= 120 && !moved_at; n++) {
            hold({ACTION_RIGHT});
            if (b->x > 300.0f)
                moved_at = n;
        }
        EXPECT_GT(moved_at, 60) << "more than 60 frames of contact";
        // Twenty more frames at half a pixel give about 10 pixels, comfortably past 305.
        hold({ACTION_RIGHT}, 20);
        EXPECT_GT(b->x, 305.0f);
        // The start's sound, then for the push block the first movement's.
        const std::vector<int> expected = type == 169 ? std::vector<int>{41, 41} : std::vector<int>{41};
        EXPECT_EQ(bench.sound_ids(), expected);
    }
}

TEST_F(PushBlockTest, ALargeBlockWithAnotherOnTopIsPushedAndPassesOverARaisedSwitch)
{
    floor_room();
    Task* sw = bench.place({.type = 170,
                            .params = {33, 0, 0},
                            .actions = {{SWITCH_FLAG, FLAG_OP_SET, 0}, {SWITCH_FLAG, FLAG_OP_SET, 1}},
                            .x = 301,
                            .y = 340});
    ASSERT_NE(sw, nullptr);
    // On the switch within a pixel, with a push block on top.
    Task* lower = large(300, 300, 40, 40);
    // The lower block is 1 pixel off the switch, inside the 1.5 at which a push block would snap
    // and lock. The large block must do neither, and the block on its back must not hold it still.
    Task* upper = block(300, 260);
    ASSERT_NE(lower, nullptr);
    ASSERT_NE(upper, nullptr);
    pusher(lower, 262, true);
    // Item 39 is needed for the timing: with the ordinary count of more than 60 frames, the 40
    // below would end before the push began.
    bench.own(39);
    bench.step(40);
    EXPECT_EQ(lower->state, PUSH_BLOCK_PUSHED);
    EXPECT_GT(lower->x, 301.0f) << "pushed on past the switch";
    EXPECT_EQ(sw->state, PUSH_SWITCH_RAISED);
    EXPECT_EQ(game_flags[SWITCH_FLAG], 0);
}

TEST_F(PushBlockTest, AWideBlockTipsOverTheEdgeUnderEitherHalf)
{
    // An 80-wide block on a step from x 100 to 300, 10 pixels high.
    const struct {
        float x;
        int tips;  // 1 right, 0 left, -1 stays
    } cases[] = {{255, 1}, {235, -1}, {65, 0}, {85, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        restart();
        bench.show_room(R"(
..........####################..................................
################################################################
)", gimmick_cells, 0, 36);
        // The block may tip before its middle leaves the step. At x 255 the middle is at 295,
        // still over the step that ends at 300, but 35 pixels hang over and it tips right. At 235
        // just 15 pixels hang over and it stays. On the left, 65 and 85 have the same overhangs of
        // 35 and 15.
        Task* b = large(c.x, 320, 80, 40);
        ASSERT_NE(b, nullptr);
        gimmick_toucher(nullptr, 0);
        // One frame is enough to decide between resting and tipping, and the direction is already
        // in work[4] by then.
        bench.step();
        if (c.tips < 0) {
            EXPECT_EQ(b->state, PUSH_BLOCK_RESTING);
            continue;
        }
        EXPECT_EQ(b->state, PUSH_BLOCK_TIPPING);
        EXPECT_EQ(b->work[4], c.tips);
    }
}

TEST_F(PushBlockTest, AFallingLargeBlockLandsVanishesOrShattersByItsParameter)
{
    const struct {
        // 0 lands with sound 17 and stays, 1 disappears in silence, and 2 shatters with sound 83.
        // The 5 shows that a larger value shatters as well.
        int32_t landing;
        bool stays;
        std::vector<int> sounds;
        bool pieces;
    } cases[] = {
        {0, true, {17}, false},
        {1, false, {}, false},
        {2, false, {83}, true},
        {5, false, {83}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.landing);
        restart();
        floor_room();
        Task* b = large(300, 200, 60, 40, c.landing);
        ASSERT_NE(b, nullptr);
        gimmick_toucher(nullptr, 0);
        // The result is -1 when the block is still there after 60 frames. The fall from 200 to 320
        // has to be over within them.
        const int frames = bench.frames_until_end(b, 60);
        EXPECT_EQ(frames == -1, c.stays);
        if (c.stays) {
            EXPECT_EQ(b->state, PUSH_BLOCK_RESTING);
            EXPECT_EQ(b->y, 320.0f);
        }
        EXPECT_EQ(bench.sound_ids(), c.sounds);
        EXPECT_EQ(game_flags[120], c.stays ? 0 : 1) << "spent with its actions";
        // One shatter piece per 20 x 20 cell of its 60 x 40.
        EXPECT_EQ(ObjectBench::made_by(fx_shatter_piece_create).size(), c.pieces ? 6u : 0u);
        // Burst particles come with the shattering and not with a plain landing or a silent end;
        // the pieces number 3 x 2 for 60 x 40.
        EXPECT_EQ(ObjectBench::made_by(fx_burst_particle_create).empty(), !c.pieces);
    }
}

TEST_F(PushBlockTest, TheLargeBlockDrawsItsTexelRectangleFromTheSourcesPicture)
{
    const struct {
        int32_t source;
        const char* file;
    } cases[] = {
        {0, "map00_1.png"}, {1, "eveg00.png"}, {2, "00prof.png"},   {3, "02comenemy.png"}, {4, "00item.png"},
        {5, "01menu.png"},  {6, "00item.png"}, {7, "01effect.png"}, {-1, "01effect.png"},
    };
    // Sources 4 and 6 share a sheet, and -1 draws from the same one as 7, so a value outside the
    // list still gives a picture.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        restart_drawing();
        floor_room();
        Task* b = large(300, 300, 60, 60, 0, c.source);
        ASSERT_NE(b, nullptr);
        bench.step();
        ASSERT_EQ(bench.draws().size(), 1u);
        const BenchDraw& d = bench.draws()[0];
        EXPECT_EQ(d.texture, c.file);
        ASSERT_EQ(d.quad_count(), 1u);
        // The size comes from the w and h parameters, 60 x 60 here and not the push block's fixed
        // 40, again drawn 0.4 short.
        EXPECT_NEAR(d.quad(0)[2].x - d.quad(0)[0].x, 59.6f, 0.01f);
        EXPECT_NEAR(d.quad(0)[2].y - d.quad(0)[0].y, 59.6f, 0.01f);
    }
}

}  // namespace
