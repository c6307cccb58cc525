// The black dog: speed and cell pace by strength, easing up to speed, the stop
// that leaps or skids (gaps, walls, low ceilings, the screen's sides), the skid
// with its one turn of the picture and its restart, the leap with its crouch,
// its arc, its landing and its limits, the fall out of the screen that ends it
// undefeated, the cell it fades with, and its draw.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/blackdog.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/dust.h"
#include "effects/sparks.h"

namespace {

constexpr float DOG_Y = 400.0f;  // standing on the floor: the body is y + 20 .. y + 40

// The fixture lays out the cells the dog is drawn from and counts the dogs it places, so a test
// can look up the placement of the latest one. Steps go through the bench, one frame each.
struct BlackdogTest : CreatureTest {
    // Counts calls of make, so made - 1 is the index of the latest placement in the bench.
    size_t made = 0;

    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_grid(BLACKDOG_SET, 9, 48, 32, 9, 0, 60);
    }
    // p1 drop kind 3, p3 life 3, p4 contact 4, p5 flag 9.
    Task* make(float x, int32_t right, int32_t level = 0, std::vector<PlacementFlagOp> actions = {})
    {
        made++;
        // The first parameter is the facing, 1 for right and 0 for left, and the third is the
        // strength level; the tests vary these two and leave the rest fixed.
        return bench.place(
            {.type = 115, .params = {right, 3, level, 3, 4, 9}, .actions = actions, .x = x, .y = DOG_Y});
    }
    static float speed(const Task* t) { return t->floats[BLACKDOG_FLOAT_SPEED]; }
    static float top(const Task* t) { return t->floats[BLACKDOG_FLOAT_TOP]; }
    // Steps until the state leaves `state`; the frames it took, or -1.
    int until_not(Task* t, int32_t state, int limit = 300)
    {
        // Counting from 1 includes the frame in which the state changes, so the -1 for a timeout
        // fails the callers' check for a result above 0.
        for (int n = 1; n <= limit; n++) {
            bench.step();
            if (t->state != state)
                return n;
        }
        return -1;
    }
};

// The top speed is 1.75 times (level + 1), so level 3 gives 1.75 * 4 = 7. The period is 7 - level
// but at least 1. These speeds are multiples of 0.25, which floats hold exactly, so the moves are
// compared without a tolerance.
TEST_F(BlackdogTest, StrengthSetsTheTopSpeedAndHowOftenTheRunningCellChanges)
{
    const struct {
        int32_t level;
        float top;
        int period;  // frames a running cell shows
    } cases[] = {{0, 1.75f, 7}, {3, 7.0f, 4}, {6, 12.25f, 1}, {8, 15.75f, 1}, {-2, 1.75f, 7}};  // below 0: as 0
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        Task* t = make(60, 1, c.level);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(top(t), c.top);
        EXPECT_EQ(speed(t), c.top) << "it starts at its top speed";
        // The delay has no lower bound: level 8 gives 6 - 8 = -2, and the cell still changes once
        // a frame, as at level 6 with a delay of 0.
        EXPECT_EQ(t->work[BLACKDOG_WORK_DELAY], 6 - std::max(c.level, 0));
        float x = t->x;
        for (int n = 1; n <= 3 * c.period && t->x < 400.0f; n++) {
            bench.step();
            ASSERT_EQ(t->state, BLACKDOG_RUNNING);
            EXPECT_EQ(t->x - x, c.top) << "frame " << n;
            x = t->x;
            // At level 0 the cell stays 0 for frames 1 to 6 and becomes 1 on frame 7, since the
            // count has to pass the delay of 6.
            EXPECT_EQ(t->anim_seq, n / c.period % 4) << "frame " << n;
        }
        task_kill(t);
    }
}

TEST_F(BlackdogTest, AfterARestartItEasesUpByAQuarterOfWhatIsMissing)
{
    Task* t = make(300, 0, 3);
    ASSERT_NE(t, nullptr);
    // A quarter of the top speed is what a skid leaves at its restart; setting it by hand avoids
    // having to run a whole skid first.
    t->floats[BLACKDOG_FLOAT_SPEED] = 0.25f * 7.0f;
    float s = 1.75f;
    for (int n = 1; n <= 6; n++) {
        const float x = t->x;
        bench.step();
        EXPECT_EQ(x - t->x, s) << "it moves at the speed it had, frame " << n;
        // The easing comes after the move, so a new speed first shows in the next frame: 1.75,
        // then 1.75 + 5.25 / 4 = 3.0625, then 4.046875.
        s += (7.0f - s) * 0.25f;
        EXPECT_EQ(speed(t), s);
    }
}

// Cells are 10 pixels and the end column is not included, so clearing columns 20 to 26 opens x 200
// to 260, while 20 to 40 opens 200 pixels, too wide to leap.
TEST_F(BlackdogTest, AStopLeapsOnlyOverAnOpenSpanWithFloorBeyondOtherwiseItSkids)
{
    const struct {
        Obstacle where;
        bool leaps;
    } cases[] = {
        {{"a gap with floor 60 pixels on, to the right", 20, 44, 26, 48, 60, DOG_Y, 1}, true},
        {{"a gap with floor 60 pixels on, to the left", 20, 44, 26, 48, 340, DOG_Y, 0}, true},
        {{"a gap too wide", 20, 44, 40, 48, 60, DOG_Y, 1}, false},
        {{"the right side of the screen", 0, 0, 0, 0, 560, DOG_Y, 1}, false},
        {{"the left side of the screen", 0, 0, 0, 0, 30, DOG_Y, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where.name);
        floor_only();
        // For the two screen side cases the rectangle is empty, so the floor stays whole and the
        // side itself causes the stop.
        fill(c.where.c0, c.where.r0, c.where.c1, c.where.r1, 0);
        Task* t = make(c.where.x, c.where.facing);
        ASSERT_NE(t, nullptr);
        // Discards dust made so far, so that the check after the stop sees just the dust of the
        // leap (1) or the skid (3 to the right, 4 to the left).
        take_dust();
        ASSERT_GT(until_not(t, BLACKDOG_RUNNING), 0);
        const bool right = c.where.facing != 0;
        if (c.leaps) {
            EXPECT_EQ(t->state, BLACKDOG_LEAPING);
            EXPECT_EQ(t->anim_seq, BLACKDOG_CELL_CROUCH);
            EXPECT_EQ(t->floats[BLACKDOG_FLOAT_VY], -2.5f);
            EXPECT_EQ(take_dust(), std::vector<int>{1});
        } else {
            EXPECT_EQ(t->state, BLACKDOG_SKIDDING);
            EXPECT_EQ(t->anim_seq, BLACKDOG_CELL_SKID);
            EXPECT_EQ(take_dust(), std::vector<int>{right ? 3 : 4});
        }
        task_kill(t);
    }
}

// The gap, start and level are those of the first case of the test above, which leaps, so the
// added solid cells alone turn the leap into a skid.
TEST_F(BlackdogTest, AWallOrALowCeilingOverTheGapMakesItSkid)
{
    const struct {
        const char* name;
        int c0, r0, c1, r1;  // solid cells laid on the floor with a gap at columns 20..25
    } cases[] = {
        {"a wall ahead", 30, 30, 33, 44},
        {"a block over the gap, 30 pixels above the floor", 21, 40, 24, 42},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        floor_only();
        fill(20, 44, 26, 48, 0);
        // Laid after the gap is cleared, so that clearing cannot remove any of these cells.
        fill(c.c0, c.r0, c.c1, c.r1);
        Task* t = make(60, 1);
        ASSERT_NE(t, nullptr);
        ASSERT_GT(until_not(t, BLACKDOG_RUNNING), 0);
        EXPECT_EQ(t->state, BLACKDOG_SKIDDING);
        task_kill(t);
    }
}

// From 1.75 the speed falls by a quarter each frame: 1.3125 after frame 1, which is not yet below
// the turning limit, then 0.984 on frame 2, where the picture turns. After 17 frames it is about
// 0.013 and after 18 about 0.0099, below 0.01, so the run starts again.
TEST_F(BlackdogTest, ASkidBrakesTurnsThePictureOnceAndRestartsTheOtherWayAtAQuarterSpeed)
{
    for (int32_t right : {1, 0}) {
        SCOPED_TRACE(right ? "running right" : "running left");
        Task* t = make(right ? 560.0f : 30.0f, right);
        ASSERT_NE(t, nullptr);
        ASSERT_GT(until_not(t, BLACKDOG_RUNNING), 0);
        ASSERT_EQ(t->state, BLACKDOG_SKIDDING);
        take_dust();
        const uint16_t orient = t->orient;
        float s = speed(t);
        int turns = 0, frames = 0;
        uint16_t last = orient;
        while (t->state == BLACKDOG_SKIDDING && frames < 100) {
            bench.step();
            frames++;
            s *= 0.75f;
            // Checked on the restart frame too, so a second flip when running resumes would be
            // counted and fail the test.
            if (t->orient != last)
                turns++;
            last = t->orient;
            if (t->state == BLACKDOG_SKIDDING) {
                EXPECT_EQ(speed(t), s);
                EXPECT_EQ(t->orient, s < 0.75f * 1.75f ? orient ^ 0x2000 : orient) << "frame " << frames;
            }
        }
        EXPECT_EQ(turns, 1);
        EXPECT_EQ(frames, 18) << "until the speed is below 0.01";
        EXPECT_EQ(t->state, BLACKDOG_RUNNING);
        EXPECT_EQ(t->work[CREATURE_WORK_FACING], right ? 0 : 1);
        EXPECT_EQ(t->anim_seq, 0);
        EXPECT_EQ(speed(t), 0.25f * 1.75f);
        EXPECT_EQ(take_dust(), std::vector<int>{right ? 4 : 3}) << "dust on the side it now runs to";
        const float x = t->x;
        bench.step();
        EXPECT_TRUE(right ? t->x < x : t->x > x);
        task_kill(t);
    }
}

// The arc is followed with a copy of its arithmetic: move by the present vy, then add 0.25.
// Starting from -2.5 the dog rises 13.75 pixels in ten frames and is back at its starting height
// after 21, having gone 21 * 7 = 147 pixels across.
TEST_F(BlackdogTest, ALeapCrouchesArcsAtTopSpeedAndLandsAtHalfSpeedWithDust)
{
    fill(20, 44, 30, 48, 0);  // a gap of 100 pixels: floor again at x 300
    Task* t = make(60, 1, 3);
    ASSERT_NE(t, nullptr);
    ASSERT_GT(until_not(t, BLACKDOG_RUNNING), 0);
    ASSERT_EQ(t->state, BLACKDOG_LEAPING);
    take_dust();
    // The crouch counter goes on from the running cycle's count.
    const int crouch = t->work[BLACKDOG_WORK_DELAY] - t->work[BLACKDOG_WORK_COUNT];
    const float x0 = t->x, y0 = t->y;
    for (int n = 1; n <= crouch; n++) {
        bench.step();
        EXPECT_EQ(t->anim_seq, BLACKDOG_CELL_CROUCH);
        EXPECT_EQ(t->x, x0);
        EXPECT_EQ(t->y, y0);
    }
    float vy = -2.5f, x = x0, y = y0;
    int frames = 0;
    while (t->state == BLACKDOG_LEAPING && frames < 100) {
        bench.step();
        frames++;
        x += 7.0f;
        y += vy;
        // Landing puts y on the floor and resets the cell, count and speed, so that frame is left
        // out of the arc checks and tested after the loop.
        if (t->state != BLACKDOG_LEAPING)
            break;
        EXPECT_EQ(t->x, x) << "frame " << frames;
        EXPECT_EQ(t->y, y) << "frame " << frames;
        // A vy of exactly 0, at the top of the arc, still shows the rising cell.
        EXPECT_EQ(t->anim_seq, vy > 0.0f ? BLACKDOG_CELL_FALL : BLACKDOG_CELL_RISE);
        vy = std::min(vy + 0.25f, 7.25f);
        EXPECT_EQ(t->floats[BLACKDOG_FLOAT_VY], vy);
    }
    ASSERT_EQ(t->state, BLACKDOG_RUNNING);
    EXPECT_EQ(t->y, DOG_Y) << "landed on the floor";
    // The picture starts 4 pixels left of x and is 48 wide, so the dog can stand on the floor's
    // edge at 300 with its x up to 40 pixels short of it.
    EXPECT_GE(t->x, 300.0f - 40.0f);
    EXPECT_EQ(t->anim_seq, 0);
    EXPECT_EQ(t->work[BLACKDOG_WORK_COUNT], 0);
    EXPECT_EQ(speed(t), 3.5f);
    EXPECT_EQ(take_dust(), std::vector<int>{0});
}

// At level 6 a step is 12.25 pixels, and no whole number of steps leads from 500 to 592 or from 80
// to 4. Meeting those values exactly therefore shows that x is held at the limit.
TEST_F(BlackdogTest, ALeapKeepsToTheScreenAcrossAndUpward)
{
    const struct {
        const char* name;
        Obstacle where;
        float min_x, max_x, min_y;
    } cases[] = {
        {"toward the right side", {"", 58, 44, 60, 48, 500, DOG_Y, 1}, 0, 592, 0},
        {"toward the left side", {"", 2, 44, 4, 48, 80, DOG_Y, 0}, 4, 640, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        floor_only();
        fill(c.where.c0, c.where.r0, c.where.c1, c.where.r1, 0);
        Task* t = make(c.where.x, c.where.facing, 6);
        ASSERT_NE(t, nullptr);
        ASSERT_GT(until_not(t, BLACKDOG_RUNNING), 0);
        ASSERT_EQ(t->state, BLACKDOG_LEAPING);
        bool reached = false;
        for (int n = 0; n < 60 && t->state == BLACKDOG_LEAPING; n++) {
            bench.step();
            EXPECT_GE(t->x, c.min_x);
            EXPECT_LE(t->x, c.max_x);
            reached |= t->x == (c.where.facing ? 592.0f : 4.0f);
        }
        EXPECT_TRUE(reached);
        EXPECT_EQ(t->state, BLACKDOG_RUNNING) << "and it lands";
        task_kill(t);
    }
    // Thrown up against the top of the screen it stays at 0.
    floor_only();
    Task* t = make(300, 1, 0);
    ASSERT_NE(t, nullptr);
    // Set by hand with the rising cell, past the crouch, so the next step moves at once: 1 - 2.5 =
    // -1.5, which is held at 0. Had the frame gone on to the fall's 0.25, vy would be -2.25.
    t->state = BLACKDOG_LEAPING;
    t->anim_seq = BLACKDOG_CELL_RISE;
    t->y = 1.0f;
    t->floats[BLACKDOG_FLOAT_VY] = -2.5f;
    bench.step();
    EXPECT_EQ(t->y, 0.0f);
    EXPECT_EQ(t->floats[BLACKDOG_FLOAT_VY], -2.5f) << "that frame's work ends there";
}

// The choice to leap looks at the floor beyond, not at whether the dog's speed can reach it. At
// 1.75 a frame it covers 21 * 1.75 = 36.75 pixels before it is back at floor height, so it drops
// into the gap.
TEST_F(BlackdogTest, ALeapThatFallsBelowTheScreenEndsItUndefeated)
{
    fill(20, 44, 30, 48, 0);  // floor again within 100 pixels, but too far for the slowest dog
    Task* t = make(60, 1, 0, {{122, FLAG_OP_SET, 1}});
    ASSERT_NE(t, nullptr);
    ASSERT_GT(until_not(t, BLACKDOG_RUNNING), 0);
    ASSERT_EQ(t->state, BLACKDOG_LEAPING);
    // The task ends during the loop, so its life is asked of this reference and t is not read once
    // it is gone.
    const TaskRef held(t);
    float last_y = t->y;
    for (int n = 0; n < 200 && held.alive(); n++) {
        // Taken before each step, so it keeps the last height seen while the task was still alive.
        last_y = t->y;
        bench.step();
    }
    EXPECT_FALSE(held.alive());
    EXPECT_LE(last_y, 460.0f);
    // The placement's action would set flag 122 on a defeat; still 0, it shows that the fall did
    // not count as one.
    EXPECT_EQ(flag(122), 0);
    EXPECT_EQ(bench.placement(made - 1)->spawnable, 1) << "it comes back";
}

TEST_F(BlackdogTest, DefeatedItFadesWithCell8WhereItWasStruck)
{
    for (int32_t state : {BLACKDOG_RUNNING, BLACKDOG_LEAPING}) {
        SCOPED_TRACE(testing::Message() << "struck in state " << state);
        floor_only();
        if (state == BLACKDOG_LEAPING)
            fill(20, 44, 30, 48, 0);
        // The leaping case starts short of the gap at x 200, the running case on unbroken floor
        // with room to run.
        Task* t = make(state == BLACKDOG_LEAPING ? 100.0f : 300.0f, 1, 3);
        ASSERT_NE(t, nullptr);
        while (t->state != state)
            bench.step();
        bench.step(5);
        // The box covers the body's height, y + 20 to y + 40, and its 5 points exceed the life of
        // 3, so one blow is enough.
        weapon(t->x, t->y + 20, 60, 20, 5);
        bench.step();
        weapons_away();
        ASSERT_EQ(t->state, BLACKDOG_DYING);
        const float x = t->x, y = t->y;
        // A dog struck in the air also stays where it was: neither its speed nor its fall carries
        // on while it fades.
        for (int n = 1; n <= 17; n++) {
            bench.step();
            EXPECT_EQ(t->anim_seq, BLACKDOG_CELL_DEAD);
            EXPECT_EQ(t->x, x);
            EXPECT_EQ(t->y, y);
        }
        EXPECT_EQ(frames_until_end(t), 1);
        // Removes the defeat effects so that none is left over for the next state's run.
        for (Task* e : ObjectBench::made_by(fx_defeat_effect_create))
            task_kill(e);
    }
}

struct BlackdogDrawTest : BlackdogTest {
    // Set in the constructor because gtest runs it before SetUp, where the bench is prepared.
    BlackdogDrawTest() { with_device = true; }
};

TEST_F(BlackdogDrawTest, ItDrawsItsCellFromSet73OffsetAndMirroredWhenRunningRight)
{
    for (int32_t right : {0, 1}) {
        SCOPED_TRACE(right ? "right" : "left");
        Task* t = make(300, right);
        ASSERT_NE(t, nullptr);
        bench.step();
        const BenchDraw* drawn = nullptr;
        for (const BenchDraw& d : bench.draws())
            if (d.texture == "eveg00.png")
                drawn = &d;
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->blend, 2);
        ASSERT_EQ(drawn->quad_count(), 1u);
        const GpuVertex* q = drawn->quad(0);
        EXPECT_NEAR(q[0].x, t->x - 4.0f, 0.5);
        EXPECT_NEAR(q[0].y, DOG_Y + 14.0f, 0.5);
        // Cell 0 of the grid lies at texel (0, 60) of the 256-texel sheet.
        const float left = 0.4f / 256.0f, right_u = 47.6f / 256.0f;
        EXPECT_NEAR(q[0].u, right ? right_u : left, 1e-6);
        EXPECT_NEAR(q[0].v, 60.4f / 256.0f, 1e-6);
        task_kill(t);
    }
}

}  // namespace
