// The moving panel: its velocity cut to whole pixels, its horizontal limits,
// its vertical bounces and rests with the screen-edge hold, wrapping around the
// room, the real player riding it, landing on it hard or softly, squeezed
// against terrain and pushed aside by it, its end when its spawn conditions
// fail, and its picture.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "gimmicks/gimmick.h"
#include "gimmicks/moving_panel.h"
#include "gimmicks_env.h"
#include "player/player.h"
#include "world/flags.h"
#include "world/solid.h"

namespace {

// Placement parameters by name: a picture of 80 x 20 texels, a box as wide as
// the picture from x (p5 = 10 makes up the box's 10 to the left), wide limits.
struct PanelSpec {
    int32_t texture = 0, u = 20, v = 20, w = 80, h = 20;
    int32_t box_x = 10, box_y = 0, box_w = 60, box_h = 20;
    int32_t left = 0, top = 0, range_x = 1280, range_y = 960;
    int32_t direction = 0, turns = 0, speed = 0;
};

std::vector<int32_t> panel_params(const PanelSpec& s)
{
    return {s.texture, s.u,     s.v,       s.w,       s.h,         s.box_x, s.box_y, s.box_w, s.box_h,
            s.left,    s.top,   s.range_x, s.range_y, s.direction, s.turns, 0,       0,       s.speed};
}

bool edges_held()
{
    return (flag_words[0] & GIM_FW0_EDGES_HELD) != 0;
}

struct PanelTest : GimmickTest {
    Task* panel(const PanelSpec& s, float x, float y)
    {
        return bench.place({.type = 12, .params = panel_params(s), .x = x, .y = y});
    }
    // The y of the panel over n frames, one per frame.
    std::vector<float> ys(Task* t, int n)
    {
        std::vector<float> out;
        for (int i = 0; i < n; i++) {
            bench.step();
            out.push_back(t->y);
        }
        return out;
    }
};

TEST_F(PanelTest, ItsVelocityIsCutToWholePixelsAfterTheFactor)
{
    const struct {
        int32_t direction, speed;
        float vx, vy;
    } cases[] = {
        {45, 100, 0, 0},    // 0.71 x 1.005 x 100 = 71 hundredths
        {0, 200, 2, 0},     // 201 hundredths
        {0, 99, 0, 0},      // 99.5
        {270, 100, 0, -1},  // upward, exactly one
        {90, 199, 0, 1},    // 199.995: the hundredths are cut first
        {180, 250, -2, 0},  // toward zero
        {135, 300, -2, 2},  // 213.2 each way
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.direction << " degrees at " << c.speed);
        PanelSpec s;
        s.direction = c.direction;
        s.speed = c.speed;
        Task* t = panel(s, 400, 400);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->floats[0], c.vx);
        EXPECT_EQ(t->floats[1], c.vy);
        bench.step();
        EXPECT_EQ(t->x, 400 + c.vx);
        EXPECT_EQ(t->y, 400 + c.vy);
        task_kill(t);
    }
}

TEST_F(PanelTest, AHorizontalLimitHoldsItOrTurnsIt)
{
    // The right limit: p9 + p11 - p7 - p5 = 100 + 270 - 60 - 10 = 300.
    for (int32_t turns : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "p14 " << turns);
        PanelSpec s;
        s.left = 100;
        s.range_x = 270;
        s.speed = 300;
        s.turns = turns;
        Task* t = panel(s, 295, 200);
        ASSERT_NE(t, nullptr);
        std::vector<float> xs;
        for (int i = 0; i < 4; i++) {
            bench.step();
            xs.push_back(t->x);
        }
        if (turns)
            EXPECT_EQ(xs, (std::vector<float>{298, 300, 297, 294}));
        else
            EXPECT_EQ(xs, (std::vector<float>{298, 300, 300, 300}));
        EXPECT_EQ(t->ints[13], turns ? 180 : 0);
        EXPECT_EQ(t->state, 0) << "no bounce sideways";
        EXPECT_FALSE(edges_held());
        task_kill(t);
    }
    EXPECT_TRUE(bench.sounds.empty());
}

TEST_F(PanelTest, AtAVerticalLimitItShakesTwiceHoldingTheEdgesThenRestsAndBouncesAgain)
{
    // Rising one pixel a frame toward the top limit at y 200; the bottom limit
    // is p10 + p12 - p8 - p6 = 200 + 220 - 20 - 0 = 400.
    const struct {
        int32_t direction;
        float start, limit;
        int32_t first_state;
        float shake[4];
    } cases[] = {
        {270, 201, 200, PANEL_TOP_BOUNCE, {-1, 0, 1, 0}},
        {90, 399, 400, PANEL_BOTTOM_BOUNCE, {1, 0, -1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction);
        bench.sounds.clear();
        PanelSpec s;
        s.top = 200;
        s.range_y = 220;
        s.direction = c.direction;
        s.speed = 100;
        Task* t = panel(s, 300, c.start);
        ASSERT_NE(t, nullptr);
        bench.step();
        EXPECT_EQ(t->y, c.limit);
        EXPECT_EQ(t->state, 0) << "on the limit, not past it";
        bench.step();
        EXPECT_EQ(t->y, c.limit);
        EXPECT_EQ(t->state, c.first_state);
        EXPECT_TRUE(edges_held());
        ASSERT_EQ(bench.sounds.size(), 1u);
        EXPECT_EQ(bench.sounds[0].id, 16);
        EXPECT_FLOAT_EQ(bench.sounds[0].volume, 122.0f / 127.0f);
        EXPECT_EQ(bench.sounds[0].pitch, -475.0f);

        std::vector<float> expected;
        for (int round = 0; round < 2; round++)
            for (float d : c.shake)
                expected.push_back(c.limit + d);
        std::vector<bool> held;
        std::vector<float> got;
        for (int i = 0; i < 8; i++) {
            bench.step();
            got.push_back(t->y);
            held.push_back(edges_held());
        }
        EXPECT_EQ(got, expected);
        EXPECT_EQ(held, (std::vector<bool>{true, true, true, false, false, false, false, false}))
            << "the hold ends with the first shake";
        EXPECT_EQ(t->state, PANEL_REST);
        for (int i = 0; i < 60; i++)
            bench.step();
        EXPECT_EQ(t->state, PANEL_REST) << "60 frames of rest";
        bench.step();
        EXPECT_EQ(t->state, 0);
        EXPECT_EQ(t->y, c.limit);
        // p14 = 0: it moves into the limit again and bounces again.
        bench.step();
        EXPECT_EQ(t->state, c.first_state);
        EXPECT_EQ(bench.sound_ids(), (std::vector<int>{16, 16}));
        task_kill(t);
        flag_words[0] = 0;
    }
}

TEST_F(PanelTest, ABounceOutOfTheScreenIsSilentAndATurningPanelLeavesTheLimitAfterItsRest)
{
    PanelSpec s;
    s.top = 200;
    s.range_y = 220;
    s.direction = 270;
    s.speed = 100;
    s.turns = 1;
    bench.scroll_to(640, 0);
    Task* t = panel(s, 300, 200);
    ASSERT_NE(t, nullptr);
    bench.step();
    EXPECT_EQ(t->state, PANEL_TOP_BOUNCE);
    EXPECT_TRUE(bench.sounds.empty()) << "left of the scrolled screen";
    EXPECT_EQ(t->ints[13], 90);
    bench.step(8 + 61);
    EXPECT_EQ(t->state, 0);
    EXPECT_EQ(ys(t, 2), (std::vector<float>{201, 202}));
}

TEST_F(PanelTest, WithNegativeLimitsItWrapsAroundTheRoom)
{
    // The bench's room is 1280 x 960 pixels; the picture 80 x 20.
    const struct {
        const char* name;
        int32_t direction;
        float x, y;  // the start, one step before leaving
        float to_x, to_y;
    } cases[] = {
        {"out left by more than its width", 180, -76, 100, 1280, 100},
        {"out right", 0, 1278, 100, -80, 100},
        {"out at the top", 270, 100, -16, 100, 960},
        {"out at the bottom", 90, 100, 958, 100, -20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PanelSpec s;
        s.left = s.top = -1;
        s.direction = c.direction;
        s.speed = 500;
        Task* t = panel(s, c.x, c.y);
        ASSERT_NE(t, nullptr);
        bench.step();
        EXPECT_EQ(t->x, c.to_x);
        EXPECT_EQ(t->y, c.to_y);
        EXPECT_EQ(t->state, 0);
        task_kill(t);
    }
    // Just out by its width is not yet out.
    PanelSpec s;
    s.left = s.top = -1;
    s.direction = 180;
    s.speed = 500;
    Task* t = panel(s, -75, 100);
    bench.step();
    EXPECT_EQ(t->x, -80.0f);
}

TEST_F(PanelTest, ThePlayerRidesARisingPanelThroughItsBounce)
{
    bench.show_room(std::string(64, '#').c_str(), {}, 0, 45);
    PanelSpec s;
    s.top = 200;
    s.range_y = 250;  // the bottom limit 430: the box's top 20 above the floor
    s.direction = 270;
    s.speed = 100;
    Task* t = panel(s, 200, 430);
    Task* p = rider(210, 370);
    ASSERT_GT(until_standing(p), 0);
    EXPECT_EQ(p->ptrs[0], t) << "the player keeps the panel it stands on";
    for (int f = 0; f < 260; f++) {
        bench.step();
        ASSERT_EQ(p->state, PLAYER_GROUND) << f;
        ASSERT_EQ(p->y + 48, t->y) << "standing on the box's top in frame " << f;
        ASSERT_EQ(p->x, 210.0f) << f;
    }
    EXPECT_EQ(t->state, PANEL_REST) << "it rose to its top limit and shook";
}

TEST_F(PanelTest, OnlyALandingAfterAFallOfMoreThan24PixelsJoltsIt)
{
    const struct {
        float drop;  // from the feet to the box's top
        bool jolts;
    } cases[] = {{8, false}, {20, false}, {26, true}, {60, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "a drop of " << c.drop);
        restart();
        bench.show_room(std::string(64, '#').c_str(), {}, 0, 45);
        Task* t = panel({}, 200, 300);
        Task* p = rider(210, 300 - 48 - c.drop);
        ASSERT_GT(until_standing(p), 0);
        ASSERT_EQ(p->ptrs[0], t);
        EXPECT_EQ(c.jolts, t->floats[8] > 24.0f) << "the fall noted: " << t->floats[8];
        if (!c.jolts) {
            EXPECT_EQ(t->state, 0);
            EXPECT_FALSE(edges_held());
        } else {
            EXPECT_EQ(t->state, PANEL_JOLT);
            EXPECT_TRUE(edges_held());
            std::vector<float> offsets, rider_offsets;
            for (int i = 0; i < 8; i++) {
                bench.step();
                offsets.push_back(t->y - 300);
                rider_offsets.push_back(p->y + 48 - 300);
            }
            EXPECT_EQ(offsets, (std::vector<float>{2, 3, 3.5f, 3.5f, 2.5f, 1, 1.5f, 0}));
            EXPECT_EQ(rider_offsets, offsets) << "the rider goes with it";
            EXPECT_EQ(t->state, 0);
            EXPECT_FALSE(edges_held());
        }
        bench.step(20);
        EXPECT_EQ(t->state, 0) << "once per landing";
    }
}

TEST_F(PanelTest, APanelThatWouldSqueezeThePlayerAgainstTerrainShakesOrJoltsInstead)
{
    // Rising with the player on it toward a ceiling whose bottom is at y 100, or
    // coming down onto the player standing on the floor at y 450. Each squeeze
    // starts its shake or jolt where that frame's move left it, so the panel
    // creeps on by a pixel a round at most.
    const struct {
        const char* name;
        int32_t direction;
        float panel_y, player_y;
        int32_t state;   // entered at the squeeze
        float squeezed;  // the panel's y then
        float creep;     // at most this far on in the next 60 frames
    } cases[] = {
        {"rising under a ceiling", 270, 250, 190, PANEL_BOTTOM_BOUNCE, 159, 0},
        {"coming down onto the player", 90, 300, 402, PANEL_SQUEEZE_JOLT, 371, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        bench.show_room((std::string(64, '#') + "\n" + std::string(64, '#')).c_str(), {}, 0, 8);
        bench.show_room(std::string(64, '#').c_str(), {}, 0, 45);
        PanelSpec s;
        s.range_y = 470;
        s.direction = c.direction;
        s.speed = 100;
        Task* t = panel(s, 200, c.panel_y);
        Task* p = rider(210, c.player_y);
        ASSERT_GT(until_standing(p), 0);
        int frames = 0;
        while (t->state != c.state && frames++ < 200)
            bench.step();
        ASSERT_EQ(t->state, c.state);
        EXPECT_EQ(t->y, c.squeezed);
        EXPECT_EQ(t->floats[7], c.squeezed) << "it returns there";
        const float player_y = p->y;
        for (int f = 0; f < 60; f++) {
            bench.step();
            ASSERT_LE(std::abs(t->y - c.squeezed), c.creep + 1.5f) << f;
            ASSERT_EQ(p->state, PLAYER_GROUND) << f;
            if (c.direction == 90)
                ASSERT_EQ(p->y, player_y) << "the player stands where it stood, frame " << f;
            else
                ASSERT_GE(p->y + 12, 100.0f) << "its head stays out of the ceiling, frame " << f;
        }
    }
}

TEST_F(PanelTest, APanelMovingIntoThePlayerPutsItOutOnTheSideItCameFrom)
{
    // A player that does not move by itself, so that only the panel moves it.
    const struct {
        const char* name;
        int32_t direction;
        float panel_x, player_y;
        int32_t contact;  // what the player's collision writes into the panel
        float centre;     // the player's x + 19 after 50 frames: pushed ahead of the box, or left
    } cases[] = {
        {"coming from the left", 0, 100, 402, 0, 281},     // the box ends at 200..280
        {"coming from the right", 180, 300, 402, 0, 199},  // 200..280
        {"under the player's feet row", 0, 100, 300, 0, 219},
        {"ridden", 0, 100, 402, 2, 219},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        Task* p = task_create(PLAYER_LIST, [](Task*) {});
        p->x = 200;
        p->y = c.player_y;
        player_task = player_ref = p;
        player_ref_valid = 1;
        PanelSpec s;
        s.direction = c.direction;
        s.speed = 200;
        Task* t = panel(s, c.panel_x, 430);
        gimmick_toucher(t, c.contact);
        for (int f = 0; f < 50; f++) {
            bench.step();
            const float centre = p->x + 19;
            if (c.centre != 219)
                ASSERT_TRUE(centre < t->x || centre > t->x + 80) << "frame " << f;
        }
        EXPECT_EQ(p->x + 19, c.centre);
        EXPECT_EQ(p->y, c.player_y);
    }
}

TEST_F(PanelTest, ItEndsInTheAfterHitPassWhenItsConditionsFailAndLetsGoOfTheEdges)
{
    PanelSpec s;
    s.top = 200;
    s.direction = 270;
    s.speed = 100;
    Task* t = bench.place({.type = 12, .params = panel_params(s), .conds = {{300, FLAG_OP_EQ, 0}}, .x = 300, .y = 200});
    ASSERT_NE(t, nullptr);
    bench.step();
    ASSERT_TRUE(edges_held()) << "bouncing";
    const TaskRef held(t);
    game_flags[300] = 1;
    bench.step();
    EXPECT_FALSE(held.alive());
    EXPECT_FALSE(edges_held());
}

TEST_F(PanelTest, WithoutAValidPlayerItStillMovesAndCarriesItsBox)
{
    bench.player(200, 402);
    bench.player_forget();
    PanelSpec s;
    s.w = s.h = 0;
    s.box_w = s.box_x = 0;  // the smallest box: 20 wide, starting 10 left of x
    s.direction = 0;
    s.speed = 200;
    Task* t = panel(s, 150, 420);
    gimmick_toucher(t, 2);
    bench.step(30);
    EXPECT_EQ(t->x, 210.0f);
    EXPECT_EQ(bench.player_stand_in()->x, 200.0f) << "not pushed";
    EXPECT_EQ(t->state, 0) << "no landing noted";
    const std::vector<SolidBox> boxes = boxes_of(t);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].x, 200.0f);
    EXPECT_EQ(boxes[0].width, 20.0f);
    EXPECT_EQ(boxes[0].height, 20.0f);
    EXPECT_EQ(boxes[0].kind, 2);
    EXPECT_EQ(boxes[0].carry_x, 2.0f);
    EXPECT_TRUE(bench.draws().empty()) << "a picture of no size";
}

TEST_F(PanelTest, ItDrawsItsPictureFromTheAreaPictureItsFirstParameterNames)
{
    const struct {
        int32_t texture;
        const char* file;
    } cases[] = {{0, "map00_1.png"}, {1, "map00_1.png"}, {2, "eveg00.png"}, {7, "eveg00.png"}};
    restart_drawing();
    bench.scroll_to(0, 480);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        PanelSpec s;
        s.texture = c.texture;
        s.u = 40;
        s.v = 60;
        Task* t = panel(s, 120.5f, 700.75f);
        bench.step();
        ASSERT_EQ(bench.draws().size(), 1u);
        const BenchDraw& d = bench.draws()[0];
        EXPECT_EQ(d.texture, c.file);
        EXPECT_EQ(d.blend, 2);
        ASSERT_EQ(d.quad_count(), 1u);
        const GpuVertex* q = d.quad(0);
        EXPECT_EQ(q[0].x, 120.0f) << "whole pixels";
        EXPECT_EQ(q[0].y, 220.0f);
        EXPECT_FLOAT_EQ(q[2].x - q[0].x, 79.6f);
        EXPECT_FLOAT_EQ(q[2].y - q[0].y, 19.6f);
        EXPECT_FLOAT_EQ(q[0].u, 40.4f / 256.0f);
        EXPECT_FLOAT_EQ(q[0].v, 60.4f / 256.0f);
        task_kill(t);
    }
}

TEST_F(PanelTest, WhileAScrollHoldsTheFieldAPanelUnderAScreenTopMovesClearOfIt)
{
    Task* stand_in = bench.player(300, 400);
    stand_in->state = PLAYER_FALLING;
    const struct {
        float y;
        float to_y;
    } cases[] = {{490, 529}, {527.5f, 529}, {528, 528}, {700, 700}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "y " << c.y);
        flag_words[0] |= FW0_SCROLL_HELD;
        Task* t = panel({}, 300, c.y);
        bench.step();
        EXPECT_EQ(t->y, c.to_y);
        flag_words[0] &= ~FW0_SCROLL_HELD;
        task_kill(t);
    }
}

}  // namespace
