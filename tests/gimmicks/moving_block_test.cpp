// The extending bars: the start by the trigger, the delays and the accelerating
// motion, the cells written strip by strip, the solid box with its velocity and
// the overshoot on arrival, the placement actions, the end of a bar whose
// conditions fail, the real player carried and pushed, and the damage bar's box
// and pictures.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/game_flags.h"
#include "core/task.h"
#include "gimmicks/moving_block.h"
#include "gimmicks_env.h"
#include "player/player.h"
#include "world/coll.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/player_record.h"
#include "world/solid.h"

namespace {

// Runs extending bars of placement types 17 and 150 on the object bench, frame by frame, and
// compares their state, length, grid cells, boxes, sounds and pictures with worked values. A test
// fills a BarSpec, bar_params lays it out as the placement's parameter list, and BarTest::bar
// places the task; the type 150 tests patch that list and place it themselves. From then on the
// trigger flag drives the bar: 1 sends it out, 0 brings it back. Its value at creation decides
// whether the bar begins at full or at rest length, and a start takes one frame of its own before
// the first motion frame.
constexpr uint16_t TRIGGER = 100;  // the bars' first action's flag

// Units differ by field: thick and full count steps of 20 pixels (full 4 is 80), while rest is in
// pixels. out and back hold start speed, acceleration and top speed in hundredths of a pixel per
// frame, so 100 is one pixel. In the sound fields the first value is the sound id, the second the
// repeat period and the third the volume out of 127.
struct BarSpec {
    int32_t dir = BAR_RIGHT, thick = 1, full = 4, out_delay = 0;
    int32_t out[3] = {100, 0, 100};
    int32_t out_wait = 0, back_delay = 0;
    int32_t back[3] = {100, 0, 100};
    int32_t back_wait = 0, kind = 0, room = 0;
    int32_t src[4] = {0, 0, 80, 20};
    int32_t cell = 0, depth = 0, rest = 20;
    int32_t out_se[4] = {-1, 0, 100, 0}, back_se[4] = {-1, 0, 100, 0};
};

// The order is the contract here, since the bar reads its parameters by index. Type 17 has kind at
// 14, the source rectangle at 16..19 and the rest length at 22; type 150 reads slots 22 to 25
// differently, so its tests overwrite them by number.
std::vector<int32_t> bar_params(const BarSpec& s)
{
    return {0,           s.dir,       s.thick,     s.full,      s.out_delay, s.out[0],    s.out[1],    s.out[2],
            s.out_wait,  s.back_delay, s.back[0],  s.back[1],   s.back[2],   s.back_wait, s.kind,      s.room,
            s.src[0],    s.src[1],    s.src[2],    s.src[3],    s.cell,      s.depth,     s.rest,      s.out_se[0],
            s.out_se[1], s.out_se[2], s.out_se[3], s.back_se[0], s.back_se[1], s.back_se[2], s.back_se[3]};
}

// Actions 0..3 on flags 100..103.
std::vector<PlacementFlagOp> four_actions()
{
    return {{TRIGGER, FLAG_OP_SET, 1}, {101, FLAG_OP_SET, 1}, {102, FLAG_OP_SET, 1}, {103, FLAG_OP_SET, 1}};
}

// Takes room pixels and divides down to 10-pixel cells: (200, 310) reads column 20, row 31.
uint8_t cell(float x, float y)
{
    return coll_dyngrid_cell(int32_t(x) / 10, int32_t(y) / 10);
}

// The default action list matters even when a test checks no action: the flag of the first action
// is the one the bar watches as its trigger.
struct BarTest : GimmickTest {
    Task* bar(const BarSpec& s, float x, float y, uint16_t type = 17,
              std::vector<PlacementFlagOp> actions = {{TRIGGER, FLAG_OP_SET, 1}})
    {
        return bench.place({.type = type, .params = bar_params(s), .actions = actions, .x = x, .y = y});
    }
    // The current length in pixels, which the bar keeps in floats[2].
    static float length(const Task* t) { return t->floats[2]; }
};

// The flag is set before the bar is placed, so the bar takes the matching end state at once
// instead of moving there. The sound id 5 is given only so that a motion started by mistake would
// be heard.
TEST_F(BarTest, ATriggerHoldingAtCreationGivesTheFullBarWithItsCellsAndNoSound)
{
    BarSpec s;
    s.out_se[0] = 5;
    for (uint8_t trigger : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "trigger " << int(trigger));
        restart();
        game_flags[TRIGGER] = trigger;
        Task* t = bar(s, 200, 300);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->state, trigger ? BAR_EXTENDED : BAR_AT_REST);
        EXPECT_EQ(length(t), trigger ? 80.0f : 20.0f);
        // Columns 20 .. 27 at full length, 20 and 21 at rest; rows 30 and 31.
        for (int c = 19; c <= 28; c++) {
            // 80 pixels from x 200 cover columns 20 to 27, 20 pixels only 20 and 21; columns 19
            // and 28 are checked to catch a write one cell too far.
            const bool inside = c >= 20 && c < (trigger ? 28 : 22);
            EXPECT_EQ(coll_dyngrid_cell(c, 30), inside ? COLL_SOLID : 0) << "column " << c;
            EXPECT_EQ(coll_dyngrid_cell(c, 31), inside ? COLL_SOLID : 0) << "column " << c;
        }
        EXPECT_EQ(coll_dyngrid_cell(20, 32), 0);
        bench.step(3);
        EXPECT_EQ(t->state, trigger ? BAR_EXTENDED : BAR_AT_REST);
        EXPECT_TRUE(bench.sounds.empty());
    }
}

// The acceleration is added before the move, so a start speed of 100 with 50 more gives 1.5 pixels
// on the first motion frame: 20 to 21.5, then 23.5, 26 and 29, and from there 3 a frame at the top
// speed. With a negative acceleration the top speed acts as the lower bound.
TEST_F(BarTest, TheMotionStartsAfterTheDelayAndSpeedsUpToItsTopSpeed)
{
    const struct {
        const char* name;
        int32_t delay, start, accel, top, rest, full;
        std::vector<float> lengths;  // from the first frame of the motion
    } cases[] = {
        {"speeding up", 3, 100, 50, 300, 20, 4, {21.5f, 23.5f, 26, 29, 32, 35, 38}},
        {"slowing down", 0, 300, -100, 100, 20, 4, {22, 23, 24, 25}},
        {"acceleration 0 keeps the start speed", 0, 200, 0, 100, 20, 4, {22, 24, 26, 28}},
        {"speed 0 never arrives", 0, 0, 0, 0, 20, 4, {20, 20, 20, 20}},
        {"a full length below the rest length", 0, 100, 0, 100, 60, 2, {40, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        BarSpec s;
        s.out_delay = c.delay;
        s.out[0] = c.start;
        s.out[1] = c.accel;
        s.out[2] = c.top;
        s.rest = c.rest;
        s.full = c.full;
        // A long wait keeps the bar in BAR_EXTENDING after it arrives. The case with rest 60 and
        // full 40 arrives on its first motion frame and would otherwise change state before the
        // last check.
        s.out_wait = 100;
        Task* t = bar(s, 200, 300);
        ASSERT_NE(t, nullptr);
        game_flags[TRIGGER] = 1;
        // With a delay of 3 the bar is still at rest after three frames; the fourth changes the
        // state without moving it, and the fifth is the first to change the length.
        bench.step(c.delay);
        EXPECT_EQ(t->state, BAR_AT_REST) << "the count must exceed the delay";
        bench.step();
        EXPECT_EQ(t->state, BAR_EXTENDING);
        EXPECT_EQ(length(t), float(c.rest));
        std::vector<float> seen;
        for (size_t i = 0; i < c.lengths.size(); i++) {
            bench.step();
            seen.push_back(length(t));
        }
        EXPECT_EQ(seen, c.lengths);
        EXPECT_EQ(t->state, BAR_EXTENDING) << "still moving or waiting at its end";
    }
}

// A strip is one 10-pixel cell along the bar's direction. On the way back a strip the tip only
// partly covers is cleared for a right bar but stays solid for a down bar, which is why both
// directions run through the same lengths.
TEST_F(BarTest, CellsFollowTheTipStripByStripAndADownBarKeepsItsTipStrip)
{
    // Out at 10 px a frame, back at 5: lengths 30, 40 ... 80, then 75, 70 ... 45.
    for (int32_t dir : {BAR_RIGHT, BAR_DOWN}) {
        SCOPED_TRACE(dir == BAR_RIGHT ? "right" : "down");
        restart();
        BarSpec s;
        s.dir = dir;
        s.out[0] = s.out[2] = 1000;
        s.back[0] = s.back[2] = 500;
        Task* t = bar(s, 200, 300);
        ASSERT_NE(t, nullptr);
        // Strip j of the bar anchored at (200, 300).
        auto strip = [&](int j) { return dir == BAR_RIGHT ? cell(200 + 10 * j, 310) : cell(210, 300 + 10 * j); };
        game_flags[TRIGGER] = 1;
        bench.step(2);  // started, first motion frame: L = 30
        EXPECT_EQ(length(t), 30.0f);
        EXPECT_EQ(strip(2), COLL_SOLID);
        EXPECT_EQ(strip(3), 0);
        bench.step(5);  // L = 80
        for (int j = 0; j < 8; j++)
            EXPECT_EQ(strip(j), COLL_SOLID) << "strip " << j;
        EXPECT_EQ(strip(8), 0);
        game_flags[TRIGGER] = 0;
        bench.step(2);  // the wait after arriving, the state change
        ASSERT_EQ(t->state, BAR_EXTENDED);
        bench.step(2);  // started back, first motion frame: L = 75
        ASSERT_EQ(t->state, BAR_RETRACTING);
        EXPECT_EQ(length(t), 75.0f);
        // 70, 65 and so on to 45: four whole strips, 0 to 3, with the tip 5 pixels into strip 4.
        bench.step(6);  // L = 45: n = 4
        EXPECT_EQ(length(t), 45.0f);
        EXPECT_EQ(strip(3), COLL_SOLID);
        EXPECT_EQ(strip(4), dir == BAR_DOWN ? COLL_SOLID : 0) << "the strip holding the tip";
        EXPECT_EQ(strip(5), 0);
        // Reaching 20 exactly does not count as arriving. The bar moves once more, to 15, and is
        // then set back to 20, so five frames of motion are followed by one of arrival.
        bench.step(6);  // 40 .. 20, then 15 arrives at 20
        EXPECT_EQ(length(t), 20.0f);
        EXPECT_EQ(strip(0), COLL_SOLID);
        EXPECT_EQ(strip(1), COLL_SOLID);
        EXPECT_EQ(strip(2), 0) << "cleared on the arrival frame";
    }
}

// The box is larger than the bar. Sideways it starts 10 pixels left of the bar and is 19 wider, so
// a length of 35 gives 54. A left bar has its fixed end at x 220, so its tip is at 185 and its box
// at 175. An up bar's fixed end is at y 320; its box starts at the tip, 285, and is 20 taller than
// the length.
TEST_F(BarTest, TheSolidBoxCarriesTheVelocityAndTheOvershootOnArrival)
{
    const struct {
        int32_t dir;
        float x, y, w, h;  // while extending, anchor (200, 300), L = 35, T = 20
        int32_t kind;
        float vx, vy;      // at 15 a frame; 10 on arrival
    } cases[] = {
        {BAR_RIGHT, 190, 300, 54, 20, SOLIDBOX_KIND_SPECIAL, 1, 0},
        {BAR_LEFT, 175, 300, 54, 20, SOLIDBOX_KIND_SPECIAL, -1, 0},
        {BAR_DOWN, 190, 300, 39, 35, 0, 0, 1},
        {BAR_UP, 190, 285, 39, 55, 0, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << c.dir);
        restart();
        gimmick_toucher(nullptr, 0);
        BarSpec s;
        s.dir = c.dir;
        s.full = 2;  // 40: arrives on the second motion frame, 10 past it
        s.out[0] = s.out[2] = 1500;
        s.out_wait = 5;
        Task* t = bar(s, 200, 300);
        ASSERT_NE(t, nullptr);
        game_flags[TRIGGER] = 1;
        bench.step(2);
        std::vector<SolidBox> boxes = boxes_of(t);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].x, c.x);
        EXPECT_EQ(boxes[0].y, c.y);
        EXPECT_EQ(boxes[0].width, c.w);
        EXPECT_EQ(boxes[0].height, c.h);
        EXPECT_EQ(boxes[0].kind, c.kind);
        EXPECT_EQ(boxes[0].carry_x, 15 * c.vx);
        EXPECT_EQ(boxes[0].carry_y, 15 * c.vy);
        // The length is held at 40, so the tip moves only 5 pixels from 35, yet the box carries by
        // the 10 that the unclamped length went past the end.
        bench.step();  // 50 > 40: arrives with an overshoot of 10
        EXPECT_EQ(length(t), 40.0f);
        boxes = boxes_of(t);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].carry_x, 10 * c.vx);
        EXPECT_EQ(boxes[0].carry_y, 10 * c.vy);
        bench.step();
        EXPECT_TRUE(boxes_of(t).empty()) << "no box while waiting";
    }
}

// The bar is placed with the flag at 1 to begin at 60, and the flag is cleared before the first
// step, so two frames give the start and the move to 45. The box then starts at 300 - 20 = 280.
// Unlike an extending bar, a retracting one registers no box on the frame it arrives.
TEST_F(BarTest, ADownBarComingBackHasItsBox20PixelsHigherAndNoneOnArrival)
{
    gimmick_toucher(nullptr, 0);
    BarSpec s;
    s.dir = BAR_DOWN;
    s.full = 3;
    s.back[0] = s.back[2] = 1500;  // 60 -> 45 -> 30 -> 15: arrives 5 short of 20
    game_flags[TRIGGER] = 1;
    Task* t = bar(s, 200, 300);
    ASSERT_NE(t, nullptr);
    game_flags[TRIGGER] = 0;
    bench.step(2);
    std::vector<SolidBox> boxes = boxes_of(t);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].y, 280.0f);
    EXPECT_EQ(boxes[0].height, 45.0f);
    EXPECT_EQ(boxes[0].carry_y, -15.0f);
    bench.step();
    EXPECT_EQ(boxes_of(t).size(), 1u);
    bench.step();
    EXPECT_EQ(length(t), 20.0f);
    EXPECT_TRUE(boxes_of(t).empty());
}

// Only the box depends on the cell being solid; the grid is still written strip by strip.
TEST_F(BarTest, ANonSolidBarRegistersNoBoxAndWritesItsValue)
{
    gimmick_toucher(nullptr, 0);
    BarSpec s;
    s.cell = 3;  // area code 6
    s.out[0] = s.out[2] = 1000;
    Task* t = bar(s, 200, 300);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(cell(200, 300), 6);
    game_flags[TRIGGER] = 1;
    bench.step(2);
    EXPECT_TRUE(boxes_of(t).empty());
    // Column 22 lies beyond the rest length of 20, so this value was written by the motion and not
    // at creation.
    EXPECT_EQ(cell(220, 300), 6);
}

// Action 0 only names the trigger. Actions 1 and 3 run when the bar has finished its wait at full
// length, action 2 when it has finished its wait back at rest.
TEST_F(BarTest, ActionsFollowTheWaitsAndTheMotionSoundRepeatsByItsPeriod)
{
    BarSpec s;
    s.full = 2;
    // 20 + 21 = 41 passes the full length of 40, and 40 - 21 = 19 passes the rest length of 20. A
    // speed of 2000 would land exactly on the end and need another frame.
    s.out[0] = s.out[2] = 2100;  // arrives on the first motion frame
    s.back[0] = s.back[2] = 2100;
    s.out_wait = 2;
    s.back_wait = 1;
    s.out_se[0] = 30;
    s.out_se[1] = 1;
    s.out_se[2] = 90;
    Task* t = bar(s, 200, 300, 17, four_actions());
    ASSERT_NE(t, nullptr);
    game_flags[TRIGGER] = 1;
    bench.step(4);  // start, arrive, wait 1, wait 2
    EXPECT_EQ(t->state, BAR_EXTENDING);
    EXPECT_EQ(game_flags[101], 0);
    bench.step();  // the wait exceeds 2
    EXPECT_EQ(t->state, BAR_EXTENDED);
    EXPECT_EQ(game_flags[101], 1);
    EXPECT_EQ(game_flags[103], 1);
    EXPECT_EQ(game_flags[102], 0);
    // The sound on motion frames 1 and 3 of 4 (period 1).
    EXPECT_EQ(bench.sound_ids(), (std::vector<int>{30, 30}));
    EXPECT_NEAR(bench.sounds[0].volume, 90.0f / 127.0f, 1e-6);
    game_flags[TRIGGER] = 0;
    // Start back, arrive, one frame of waiting, and the frame in which the count exceeds
    // back_wait.
    bench.step(4);
    EXPECT_EQ(t->state, BAR_AT_REST);
    EXPECT_EQ(game_flags[102], 1);
}

// The condition on flag 104 fails while the bar is moving, but the bar finishes its way back and
// ends only once it is at rest.
TEST_F(BarTest, ABarWhoseConditionsFailEndsFromRestClearingItsFullLength)
{
    BarSpec s;
    s.back[0] = s.back[2] = 1000;
    game_flags[TRIGGER] = 1;
    Task* t = bench.place({.type = 17,
                           .params = bar_params(s),
                           .conds = {{104, FLAG_OP_EQ, 0}},
                           .actions = {{TRIGGER, FLAG_OP_SET, 1}},
                           .x = 200,
                           .y = 300});
    ASSERT_NE(t, nullptr);
    game_flags[TRIGGER] = 0;
    bench.step(2);  // retracting
    ASSERT_EQ(t->state, BAR_RETRACTING);
    game_flags[104] = 1;
    bench.step(5);  // still moving back: 60 .. 20
    EXPECT_EQ(t->state, BAR_RETRACTING);
    // Arrives (10 < 20), waits its one frame, then ends in its first frame at rest.
    EXPECT_EQ(bench.frames_until_end(t, 5), 3);
    // All eight columns of the full length are checked, including 20 and 21, which a bar at rest
    // keeps solid.
    for (int c = 20; c < 28; c++)
        EXPECT_EQ(coll_dyngrid_cell(c, 30), 0) << "column " << c;
    EXPECT_EQ(game_flags[TRIGGER], 0) << "ended with life 1: no actions, the placement stays";
}

// The real player on the room's floor, carried by a right bar under its feet.
TEST_F(BarTest, APlayerStandingOnAnExtendingBarIsCarriedWithIt)
{
    bench.show_room(R"(
................................
................................
)", gimmick_cells, 0, 30);
    BarSpec s;
    s.full = 12;
    s.out[0] = s.out[2] = 200;
    Task* bar17 = bar(s, 100, 300);
    ASSERT_NE(bar17, nullptr);
    Task* p = rider(90, 252);
    ASSERT_NE(until_standing(p), -1);
    const float x0 = p->x;
    game_flags[TRIGGER] = 1;
    // One frame to start and 40 of motion: 20 + 40 * 2 = 100, the length expected below.
    hold({}, 41);  // 40 motion frames of 2 pixels
    EXPECT_EQ(bar17->floats[2], 100.0f);
    EXPECT_EQ(p->state, PLAYER_GROUND);
    EXPECT_EQ(p->y, 252.0f);
    EXPECT_GT(p->x - x0, 60.0f) << "moved along with the bar";
}

// The bar lies at y 320 to 340 and the player's feet are at 302 + 48 = 350, so the tip meets the
// body from the side and not from below.
TEST_F(BarTest, AnExtendingBarPushesAPlayerAheadOfItsTip)
{
    bench.show_room(R"(
################################
)", gimmick_cells, 0, 35);
    BarSpec s;
    s.full = 12;
    s.out[0] = s.out[2] = 300;
    Task* bar17 = bar(s, 100, 320);
    ASSERT_NE(bar17, nullptr);
    Task* p = rider(150, 302);
    ASSERT_NE(until_standing(p), -1);
    game_flags[TRIGGER] = 1;
    hold({}, 30);
    const float tip = 100.0f + bar17->floats[2];
    // Shows that the bar kept extending; had it stopped at the player, the next check could pass
    // without any push.
    EXPECT_GT(bar17->floats[2], 60.0f);
    EXPECT_NEAR(p->x + 10.0f, tip, 3.0f) << "the body's left edge at the tip";
}

// ---- type 150 ----

TEST_F(BarTest, TheDamageBarRegistersItsZoneWithADirectionCode)
{
    const struct {
        const char* name;
        int32_t mode, value, always4;
        bool extending;
        int32_t damage, code;
    } cases[] = {
        {"at rest, half the full life", 0, 50, 0, false, 64, BAR_RIGHT},
        {"extending", 1, 7, 0, true, 7, 4},
        {"at rest with p24", 1, 7, 1, false, 7, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        player_max_life = 4;  // 128 life points
        BarSpec s;
        s.out[0] = s.out[2] = 500;
        std::vector<int32_t> params = bar_params(s);
        // From slot 20 on the type 17 values are replaced by those of type 150: 22 to 24 are the
        // damage mode, value and p24, and 25 is the rest length.
        params[20] = params[21] = -1;
        params[22] = c.mode;
        params[23] = c.value;
        params[24] = c.always4;
        params[25] = 20;
        game_flags[TRIGGER] = 1;
        Task* t = bench.place({.type = 150,
                               .params = params,
                               .actions = {{TRIGGER, FLAG_OP_SET, 1}},
                               .x = 200,
                               .y = 300});
        ASSERT_NE(t, nullptr);
        game_flags[TRIGGER] = c.extending ? 1 : 0;
        // The bar was created at full length because the flag was 1, so it is put back to rest by
        // hand; two steps then give the start and a first move to 25. The other cases take no step
        // and are measured at the full 80.
        if (c.extending) {
            t->state = BAR_AT_REST;
            t->floats[2] = 20.0f;
            bench.step(2);
            ASSERT_EQ(t->state, BAR_EXTENDING);
        }
        // The count is cleared and the post-update called directly, so the one entry found at
        // index 0 comes from this call.
        hitbox_counts[HITBOX_DAMAGE_ZONE] = 0;
        gim_moving_platform_post_update(t);
        ASSERT_EQ(hitbox_counts[HITBOX_DAMAGE_ZONE], 1);
        const HitBox& b = hitbox_arrays[HITBOX_DAMAGE_ZONE][0];
        EXPECT_EQ(b.value, c.damage);
        EXPECT_EQ(b.direction, c.code);
        EXPECT_EQ(b.attribute, 16);
        EXPECT_EQ(b.owner, t);
        EXPECT_EQ(b.x, 205.0f);
        EXPECT_EQ(b.y, 305.0f);
        // The zone is inset by 5 pixels at the left and top and 4 at the far sides: a length of 80
        // gives 71, and the thickness of 20 gives 11.
        EXPECT_EQ(b.width, t->floats[2] - 9.0f);
        EXPECT_EQ(b.height, 11.0f);
    }
}

// The kind in slot 14 chooses the texture; kinds 4 and 6 share one. The bar stays at its rest
// length of 30 because the trigger is never set.
TEST_F(BarTest, PicturesComeFromTheKindsTextureShowingTheTipEnd)
{
    const struct {
        int32_t kind;
        const char* file;
    } cases[] = {
        {0, "map00_1.png"}, {1, "eveg00.png"}, {2, "00prof.png"}, {3, "02comenemy.png"},
        {4, "00item.png"},  {5, "01menu.png"}, {6, "00item.png"}, {7, "01effect.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        restart_drawing();
        BarSpec s;
        s.src[0] = 10;
        s.src[2] = 80;
        std::vector<int32_t> params = bar_params(s);
        params[14] = c.kind;
        params[25] = 30;  // rest length
        Task* t = bench.place({.type = 150, .params = params, .actions = {{TRIGGER, FLAG_OP_SET, 1}}, .x = 200,
                               .y = 300});
        ASSERT_NE(t, nullptr);
        bench.step();
        ASSERT_EQ(bench.draws().size(), 1u);
        const BenchDraw& d = bench.draws()[0];
        EXPECT_EQ(d.texture, c.file);
        ASSERT_EQ(d.quad_count(), 1u);
        EXPECT_NEAR(d.quad(0)[0].x, 200.0f, 0.01f);
        // The quad is drawn 0.4 pixels short of the length: 30 - 0.4 = 29.6.
        EXPECT_NEAR(d.quad(0)[1].x - d.quad(0)[0].x, 29.6f, 0.01f) << "as long as the bar";
    }
}

}  // namespace
