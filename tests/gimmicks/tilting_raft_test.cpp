// The tilting raft: the load of a player standing on it (at its centre, off
// centre, walking on or landing) as it sinks and tilts, its damped swing back to
// level, floating up in water and falling out of it to row 410, the water's
// brakes, the forces held while the field is, its turned solid box, and the
// real player walking onto it and riding it.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "gimmicks/gimmick.h"
#include "gimmicks/tilting_raft.h"
#include "gimmicks_env.h"
#include "player/player.h"
#include "world/flags.h"
#include "world/solid.h"

namespace {

constexpr float PI = 3.14159265f;

struct RaftTest : GimmickTest {
    Task* raft(float x, float y, int32_t threshold, int32_t swing)
    {
        return bench.place({.type = 168, .params = {threshold, swing}, .x = x, .y = y});
    }
    // Water from row 30 (y 300) down, over the whole screen width.
    void pool()
    {
        std::string rows;
        for (int r = 30; r < 48; r++)
            rows += std::string(64, '~') + "\n";
        bench.show_room(rows.c_str(), gimmick_cells, 0, 30);
    }
    // The stand-in player whose centre is dx right of the raft's centre,
    // standing on it: its collision writes 2 into the raft every frame.
    Task* load(Task* r, float dx, float prev_dy = 0.0f)
    {
        Task* p = bench.player(r->x + 30 + dx, r->y - 48);
        player_state.older_dy = prev_dy;
        gimmick_toucher(r, 2);
        return p;
    }
};

TEST_F(RaftTest, APlayerAtItsCentreSinksItWithoutTurningItWhenItWeighsMoreThanItsThreshold)
{
    const struct {
        const char* name;
        int32_t threshold;
        float prev_dy;
        float sink;  // the speed gained each frame; 0: it floats up
    } cases[] = {
        {"standing, threshold 4", 4, 0, 0.014f * 6},
        {"standing, threshold 10", 10, 0, 0},
        {"landing, threshold 10", 10, 2, 0.014f * 20},  // 10 + 10 x 2
        {"landing softly, threshold 12", 12, 0.1f, 0},  // 11
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        pool();
        Task* r = raft(200, 350, c.threshold, 2);
        load(r, 0, c.prev_dy);
        float speed = 0;
        for (int f = 1; f <= 50; f++) {
            bench.step();
            speed = c.sink > 0 ? std::min(speed + c.sink, 3.0f) : std::max(speed - 0.125f, -1.0f);
            ASSERT_NEAR(r->floats[1], speed, 1e-4f) << "frame " << f;
            ASSERT_EQ(r->floats[0], 180.0f) << "level, frame " << f;
            ASSERT_EQ(r->floats[2], 0.0f);
            ASSERT_EQ(r->floats[5], 2.0f) << "the limit stays the largest swing";
        }
        if (c.sink > 0)
            EXPECT_EQ(r->floats[1], 3.0f);
    }
}

TEST_F(RaftTest, APlayerOffCentreTiltsItTowardItsSideAndPressesItLessTowardTheEnd)
{
    const struct {
        float dx;
        float swing;   // after one frame: 0.002 x 10 x dx
        bool sinks;    // 10 - 0.1 x |dx| above the threshold 5
        bool right_down;
    } cases[] = {{20, 0.4f, true, true}, {-20, -0.4f, true, false}, {60, 1.2f, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "dx " << c.dx);
        restart();
        pool();
        Task* r = raft(200, 350, 5, 3);
        load(r, c.dx);
        bench.step();
        // Unloaded swing back toward level only once it has turned.
        EXPECT_FLOAT_EQ(r->floats[2], c.swing);
        EXPECT_FLOAT_EQ(r->floats[5], 3 - c.swing) << "the limit: the largest swing less the swing";
        EXPECT_EQ(r->floats[1] > 0, c.sinks);
        bench.step(30);
        EXPECT_EQ(r->floats[0] > 180, c.right_down);
        // The limit is the largest swing less the swing: wider while it swings back.
        EXPECT_LE(std::fabs(r->floats[0] - 180), 6.0f);
        const std::vector<SolidBox> boxes = boxes_of(r);
        ASSERT_EQ(boxes.size(), 1u);
        const float expected_turn = r->floats[0] > 180 ? r->floats[0] - 180 : r->floats[0] + 180;
        EXPECT_EQ(boxes[0].angle, expected_turn);
        EXPECT_EQ(boxes[0].x, 210.0f);
        EXPECT_EQ(boxes[0].width, 89.0f);
        EXPECT_EQ(boxes[0].height, 22.0f);
        EXPECT_EQ(boxes[0].pivot_x, 40.0f);
        EXPECT_EQ(boxes[0].pivot_y, 1.0f);
        EXPECT_EQ(boxes[0].carry_y, r->floats[6]) << "it carries its rider by its move";
    }
}

TEST_F(RaftTest, LeftAloneItSwingsBackAndEachPassageThroughLevelDampsItsLimitByAQuarter)
{
    Task* r = raft(200, 100, 0, 20);
    Task* p = bench.player(r->x + 230, r->y - 48);  // far out on its right end
    Task* toucher = gimmick_toucher(r, 2);
    bench.step(10);
    EXPECT_EQ(r->floats[5], 20.0f) << "the largest swing, reached";
    EXPECT_EQ(r->floats[0], 200.0f);
    task_kill(toucher);
    bench.player_forget();
    (void)p;
    gimmick_toucher(nullptr, 0);
    std::vector<float> limits = {r->floats[5]};
    for (int f = 0; f < 2000 && limits.size() < 5; f++) {
        bench.step();
        if (r->floats[5] != limits.back())
            limits.push_back(r->floats[5]);
        ASSERT_LE(std::fabs(r->floats[0] - 180), limits.back() + 20.0f);
    }
    EXPECT_EQ(limits, (std::vector<float>{20, 15, 11.25f, 8.4375f, 6.328125f}));
}

TEST_F(RaftTest, OutOfWaterItFallsUpToThreePixelsAFrameAndStopsAtRow410)
{
    bench.scroll_to(0, 480);
    Task* r = raft(200, 480 + 100, 0, 2);
    float y = r->y, fastest = 0;
    for (int f = 0; f < 200; f++) {
        bench.step();
        EXPECT_EQ(r->floats[6], r->y - y) << "the frame's move, frame " << f;
        y = r->y;
        fastest = std::max(fastest, r->floats[6]);
    }
    EXPECT_EQ(fastest, 3.0f);
    EXPECT_EQ(r->y, 480 + 410.0f);
    EXPECT_EQ(r->floats[6], 0.0f);
    EXPECT_EQ(r->work[1], 0);
}

TEST_F(RaftTest, EnteringWaterBrakesItsFallByFifteenPercentAndLeavingItsRiseByAQuarter)
{
    pool();
    Task* r = raft(200, 150, 0, 2);
    float speed = r->floats[1];
    int entered = 0, left = 0;
    for (int f = 0; f < 400 && left == 0; f++) {
        const int in_water = r->work[1];
        bench.step();
        if (r->work[1] != in_water) {
            // The brake comes first, then the frame's buoyancy.
            if (r->work[1]) {
                entered++;
                EXPECT_FLOAT_EQ(r->floats[1], speed * 0.85f - 0.125f);
            } else if (entered) {
                left++;
                EXPECT_FLOAT_EQ(r->floats[1], speed * 0.75f + 0.125f);
            }
        }
        speed = r->floats[1];
    }
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(left, 1) << "it floats up out of the water";
}

TEST_F(RaftTest, WhileTheFieldIsHeldTheForcesWaitButItIsStillDrawn)
{
    restart_drawing();
    for (uint32_t bit : {uint32_t(FW0_SCROLL_HELD), uint32_t(GIM_FW0_MENU_OPEN)}) {
        SCOPED_TRACE(testing::Message() << "flag word 0 bit " << std::hex << bit);
        Task* r = raft(200, 100, 0, 2);
        flag_words[0] |= bit;
        bench.step(5);
        EXPECT_EQ(r->floats[1], 0.0f) << "no buoyancy";
        EXPECT_EQ(r->y, 100.0f);
        ASSERT_EQ(bench.draws().size(), 1u);
        flag_words[0] &= ~bit;
        bench.step();
        EXPECT_EQ(r->floats[1], 0.125f);
        task_kill(r);
    }
}

TEST_F(RaftTest, ItsPlankIsDrawnMirroredAndTurnedByItsAngle)
{
    restart_drawing();
    Task* r = raft(200, 100, 0, 100);
    flag_words[0] |= FW0_SCROLL_HELD;  // it stays where it is
    bench.step();
    ASSERT_EQ(bench.draws().size(), 1u);
    const BenchDraw& d = bench.draws()[0];
    EXPECT_EQ(d.texture, "eveg00.png");
    EXPECT_EQ(d.blend, 2);
    const GpuVertex* q = d.quad(0);
    // Level is a half turn about (x + 50, y + 10): the top left corner lands at
    // the bottom right, and the mirror puts the texture's right edge there.
    EXPECT_NEAR(q[0].x, 200 + 100.0f, 0.5f);
    EXPECT_NEAR(q[0].y, 100 + 20.0f, 0.5f);
    EXPECT_NEAR(q[0].u, 579.6f / 256.0f, 1e-5f);
    EXPECT_NEAR(q[0].v, 40.4f / 256.0f, 1e-5f);
    r->floats[0] = 270;
    bench.step();
    const GpuVertex* turned = bench.draws()[0].quad(0);
    // A three-quarter turn: the top left corner (-50, -10) from the pivot goes to (-10, 50).
    EXPECT_NEAR(turned[0].x, 250 - 10.0f, 0.01f);
    EXPECT_NEAR(turned[0].y, 110 + 50.0f, 0.01f);
    flag_words[0] = 0;
}

TEST_F(RaftTest, ThePlayerWalksOntoItAndRidesItTiltedTowardItsSide)
{
    // A floor at y 400 to x 300, then a pool whose surface is at y 410.
    bench.show_room(std::string(30, '#').c_str(), {}, 0, 40);
    std::string water;
    for (int r = 41; r < 48; r++)
        water += std::string(30, '~') + "\n";
    bench.show_room(water.c_str(), gimmick_cells, 30, 41);
    Task* r = raft(300, 395, 0, 3);
    Task* p = rider(230, 352);
    ASSERT_GT(until_standing(p), 0);
    for (int f = 0; f < 80 && p->x + 19 < 365.0f; f++)
        hold({ACTION_RIGHT});
    hold({}, 1);
    ASSERT_GE(p->x + 19, 365.0f) << "out on the raft's right half";
    int riding = 0;
    for (int f = 0; f < 60; f++) {
        bench.step();
        if (r->box_contact < 2)
            continue;
        riding++;
        ASSERT_EQ(p->state, PLAYER_GROUND) << f;
        // The feet on the turned top edge at the player's centre column.
        const float turn = (r->floats[0] > 180 ? r->floats[0] - 180 : r->floats[0] + 180) * PI / 180.0f;
        const float px = r->x + 50, py = r->y + 1;
        const float cx = p->x + 19;
        const float top = py + (cx - px) * std::tan(turn) - 1.0f / std::cos(turn);
        ASSERT_NEAR(p->y + 48, top, 0.01f) << "frame " << f;
    }
    EXPECT_GT(riding, 50);
    EXPECT_GT(r->floats[0], 181.0f) << "down on the player's side";
}

}  // namespace
