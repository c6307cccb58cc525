// The room countdown and stopwatch (type 177) and the timer task (type 197) on
// the object bench: their counting, ticks, warning phase and flags frame by
// frame, the intro, the fading, and the digits on the recording executor.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "data/extra_pack.h"
#include "gimmicks/timers.h"
#include "gimmicks/zones_env.h"
#include "player/game_start.h"
#include "render/fade.h"
#include "world/flags.h"
#include "world/slot.h"
#include "world/world.h"

namespace {

// Places a timer on the object bench, steps it a counted number of frames and reads the result
// back from the task's work words, sprite colours, recorded sounds and game flags. The first
// fixture builds both kinds of timer and reads their display; the drawing fixture derives from it
// and checks the recorded quads instead. Timers count 60 frames to a second, so the step counts
// are exact: one frame more or less gives another reading. Flags set between steps take effect in
// the next update.
constexpr int32_t TICK = 30, WARNING_TICK = 31, LAST_TICK = 32;
constexpr int32_t HOLD_FLAG = 320, TIME_UP_FLAG = 321, STOP_FLAG = 322;

struct TimerTest : ZonesTest {
    // A type-177 timer placed with the parameters: display at (100, 50).
    Task* room_timer(std::vector<int32_t> params, std::vector<PlacementFlagOp> conds = {})
    {
        // The display position goes in front, so a caller's list starts at the third parameter:
        // minutes, seconds, mode (0 counts down, 1 counts up), warning seconds, then the three
        // tick sounds.
        params.insert(params.begin(), {100, 50});
        // The action adds 1 to flag 310 instead of setting it, so a value of 1 proves that the
        // actions ran exactly once and 0 that they never ran.
        return bench.place({.type = 177,
                            .params = params,
                            .conds = conds,
                            .actions = {{310, FLAG_OP_ADD, 1}},
                            .x = 0.0f,
                            .y = 0.0f});
    }
    // A type-197 timer: the placed object hands over to the task on list 59.
    Task* timer_task(std::vector<int32_t> params)
    {
        params.insert(params.begin(), {100, 50});
        // The flags go in the order hold, time up, stop. After a caller's seven values they land
        // at indices 9, 10 and 11, the same places that the test of flags past the table fills by
        // hand.
        params.insert(params.end(), {HOLD_FLAG, TIME_UP_FLAG, STOP_FLAG});
        bench.place({.type = 197, .params = params});
        return bench.only(gim_timer_task_init);
    }
    static std::vector<int32_t> shown(const Task* t)
    {
        return {t->work[GIM_TIMER_WORK_MINUTES], t->work[GIM_TIMER_WORK_SECONDS], t->work[GIM_TIMER_WORK_HUNDREDTHS]};
    }
    // The first corner stands for the whole sprite: component 0 is red, which is 0 normally and
    // 200 in the warning phase, and component 3 is alpha.
    static uint8_t red(const Task* t) { return t->sprite.corner_colours[0][0]; }
    static uint8_t alpha(const Task* t) { return t->sprite.corner_colours[0][3]; }
};

using V = std::vector<int32_t>;

// ---------------------------------------------------------------- room countdown

TEST_F(TimerTest, RoomCountdownOfOneMinuteTicksAtOnceTurnsRedUnderTenSecondsAndRunsOut)
{
    Task* t = room_timer({1, 0, 0, 10, TICK, WARNING_TICK, LAST_TICK});
    bench.step();
    EXPECT_EQ(shown(t), (V{0, 59, 0}));
    // The seconds move at each tick, the hundredths in between.
    bench.step();
    EXPECT_EQ(shown(t), (V{0, 59, 98})) << "59 x 1.666";
    // This makes 3000 updates. The first one showed the full 3600 frames as a tick, so this one
    // shows 3600 - 2999 = 601 frames: 10 seconds and one frame, which is 1 hundredth after cutting
    // 1.666.
    bench.step(2998);
    EXPECT_EQ(red(t), 0);
    EXPECT_EQ(shown(t), (V{0, 10, 1}));
    // The first tick with fewer than 600 frames left.
    bench.step();
    EXPECT_EQ(red(t), 200);
    EXPECT_EQ(shown(t), (V{0, 9, 0}));
    bench.step(599);
    EXPECT_EQ(shown(t), (V{0, 0, 1}));
    EXPECT_EQ(game_flags[310], 0);
    EXPECT_EQ(t->life, 1);

    // 3600 frames counted, the next update finds none left.
    bench.step();
    EXPECT_EQ(game_flags[310], 1);
    EXPECT_EQ(bench.placement(0)->spawnable, 0);
    EXPECT_EQ(shown(t), (V{0, 0, 0}));
    // One tick falls on each of the 60 seconds. Those at 3600 down to 660 frames are the 50 plain
    // ones, those at 600 down to 60 the 10 warning ones. LAST_TICK is passed too but is not heard
    // from a room countdown.
    std::vector<int> ticks(50, TICK);
    ticks.insert(ticks.end(), 10, WARNING_TICK);
    EXPECT_EQ(bench.sound_ids(), ticks);

    // It fades out from full alpha, five a frame, the actions run once.
    EXPECT_EQ(bench.frames_until_end(t), 51);
    EXPECT_EQ(game_flags[310], 1);
}

TEST_F(TimerTest, RoomCountdownGrowsInFromTheMiddleThenSlidesHome)
{
    Task* t = room_timer({0, 30, 0, 0, -1, -1, -1});
    EXPECT_FLOAT_EQ(t->floats[GIM_TIMER_FLOAT_X], 264.0f);
    EXPECT_FLOAT_EQ(t->floats[GIM_TIMER_FLOAT_Y], 120.0f);
    EXPECT_FLOAT_EQ(t->floats[GIM_TIMER_FLOAT_SCALE], 2.0f);
    EXPECT_EQ(alpha(t), 0);
    bench.step();
    EXPECT_EQ(alpha(t), 5);
    // Each frame covers 7.5% of the way that is left: 2 + (1 - 2) x 0.075 = 1.925. The slide home
    // later uses the same factor.
    EXPECT_FLOAT_EQ(t->floats[GIM_TIMER_FLOAT_SCALE], 1.925f);

    // Starts at 1 because the step above already ran one frame of growth. The limit of 1000 makes
    // a stuck intro fail the checks below instead of hanging the test.
    int grow = 1;
    while (t->work[GIM_TIMER_WORK_INTRO] == 1 && grow < 1000) {
        EXPECT_FLOAT_EQ(t->floats[GIM_TIMER_FLOAT_X], 264.0f);
        bench.step();
        grow++;
    }
    EXPECT_GT(grow, 60) << "the intro counter runs 60 frames at least";
    EXPECT_EQ(t->floats[GIM_TIMER_FLOAT_SCALE], 1.0f);
    EXPECT_EQ(alpha(t), 255);
    bench.step();
    EXPECT_FLOAT_EQ(t->floats[GIM_TIMER_FLOAT_X], 264.0f + (100.0f - 264.0f) * 0.075f);
    int slide = 0;
    while (t->work[GIM_TIMER_WORK_INTRO] == 2 && slide < 1000) {
        bench.step();
        slide++;
    }
    EXPECT_EQ(t->work[GIM_TIMER_WORK_INTRO], 0);
    // Compared exactly on purpose: closing 7.5% of the gap each frame only approaches the target,
    // so the slide has to snap to it before the intro word may return to 0.
    EXPECT_EQ(t->floats[GIM_TIMER_FLOAT_X], 100.0f);
    EXPECT_EQ(t->floats[GIM_TIMER_FLOAT_Y], 50.0f);
    EXPECT_TRUE(bench.sound_ids().empty()) << "negative sounds play nothing";
}

TEST_F(TimerTest, RoomCountdownWhoseConditionsFailFadesOutWithoutItsActions)
{
    // The condition holds while flag 311 is 0. Ten frames later the fade-in has reached 10 x 5 =
    // 50, so the fade-out starts from there and not from 255.
    Task* t = room_timer({0, 5, 0, 0, TICK, -1, -1}, {{311, FLAG_OP_EQ, 0}});
    bench.step(10);
    EXPECT_EQ(alpha(t), 50);
    game_flags[311] = 1;
    EXPECT_EQ(bench.frames_until_end(t), 11) << "one update to notice, ten to fade from 50";
    EXPECT_EQ(game_flags[310], 0);
    // The placement stays spawnable, unlike after a countdown that ran out, so the timer can be
    // made again.
    EXPECT_EQ(bench.placement(0)->spawnable, 1);
}

// ---------------------------------------------------------------- room stopwatch

TEST_F(TimerTest, RoomStopwatchCountsUpToItsLimitThenStandsStillInRed)
{
    // Mode 1 counts up, here to a limit of 2 seconds or 120 frames. It has no intro: before the
    // first step it is already at its own place with full alpha.
    Task* t = room_timer({0, 2, 1, 0, TICK, -1, -1});
    EXPECT_FLOAT_EQ(t->floats[GIM_TIMER_FLOAT_X], 100.0f);
    EXPECT_EQ(alpha(t), 255);
    bench.step(59);
    EXPECT_EQ(shown(t), (V{0, 0, 98}));
    bench.step();
    EXPECT_EQ(shown(t), (V{0, 1, 0}));
    bench.step(59);
    EXPECT_EQ(red(t), 0);
    bench.step();
    EXPECT_EQ(shown(t), (V{0, 2, 0}));
    EXPECT_EQ(red(t), 200);
    bench.step(30);
    EXPECT_EQ(shown(t), (V{0, 2, 0}));
    // The count itself stops at 2 x 60 = 120, not just the digits, although 150 frames have
    // passed.
    EXPECT_EQ(t->work[GIM_TIMER_WORK_ELAPSED], 120);
    EXPECT_TRUE(bench.sound_ids().empty()) << "a stopwatch does not tick";
}

TEST_F(TimerTest, RoomStopwatchHeldByTheWordBitAndStoppedForGoodByFailingConditions)
{
    Task* t = room_timer({1, 0, 1, 0, -1, -1, -1}, {{311, FLAG_OP_EQ, 0}});
    bench.step(30);
    // This bit holds the count without losing it: 30 frames counted, 30 held, then 30 more make
    // 60, or exactly one second. The reading of 49 in between is 30 x 1.666 cut down.
    flag_words[1] |= 0x100;
    bench.step(30);
    EXPECT_EQ(shown(t), (V{0, 0, 49}));
    flag_words[1] &= ~0x100u;
    bench.step(30);
    EXPECT_EQ(shown(t), (V{0, 1, 0}));
    // The conditions fail for a single frame and then hold again. That one frame is enough: the
    // state has changed for good and the next 100 frames add nothing.
    game_flags[311] = 1;
    bench.step();
    game_flags[311] = 0;
    bench.step(100);
    EXPECT_EQ(shown(t), (V{0, 1, 0}));
    EXPECT_EQ(t->state, GIM_TIMER_FADING);
    EXPECT_EQ(alpha(t), 255) << "a stopped stopwatch stays on the screen";
}

// ---------------------------------------------------------------- timer task

TEST_F(TimerTest, TimerTaskOutlivesItsPlacementAndItsScreen)
{
    Task* t = timer_task({0, 5, 0});
    EXPECT_EQ(t->list, GIM_TIMER_LIST);
    EXPECT_EQ(t->depth, -12);
    EXPECT_EQ(t->slot, nullptr);
    bench.step();
    EXPECT_EQ(bench.placed(0), nullptr) << "the placed object ends after one update";
    // The task has no slot, so ending the screen's and the room's lists does not reach it. It must
    // still be the same task and go on counting: 60 updates in all take 5 seconds to 4.
    slot_kill_screen_list(screen_list_index);
    slot_kill_room_list(view_index);
    bench.step(59);
    EXPECT_EQ(bench.only(gim_timer_task_init), t);
    EXPECT_EQ(shown(t), (V{0, 4, 0}));
}

TEST_F(TimerTest, TimerTaskCountdownHoldsOnItsFlagRaisesItsFlagAtTimeUpAndFadesOnItsStopFlag)
{
    // Two seconds with a warning time of 2. The seconds change just at a tick, so after 30 frames
    // the display still reads 2 while the hundredths already run; the first tick, at 60 counted
    // frames, is then within the warning time.
    Task* t = timer_task({0, 2, 0, 2, TICK, WARNING_TICK, LAST_TICK});
    bench.step(30);
    EXPECT_EQ(shown(t), (V{0, 2, 49})) << "its first tick comes after a whole second";
    game_flags[HOLD_FLAG] = 1;
    bench.step(100);
    EXPECT_EQ(shown(t), (V{0, 2, 49}));
    game_flags[HOLD_FLAG] = 0;
    bench.step(30);
    EXPECT_EQ(shown(t), (V{0, 1, 0}));
    EXPECT_EQ(red(t), 200);
    // All 120 frames are counted here and the display is at zero, but time is up one update later.
    // The flag is checked on both sides of that step.
    bench.step(60);
    EXPECT_EQ(shown(t), (V{0, 0, 0}));
    EXPECT_EQ(game_flags[TIME_UP_FLAG], 0);
    bench.step();
    EXPECT_EQ(game_flags[TIME_UP_FLAG], 1);
    EXPECT_EQ(t->state, GIM_TIMER_TIME_UP);
    // The warning tick, then the tick of the last frame.
    EXPECT_EQ(bench.sound_ids(), (std::vector<int>{WARNING_TICK, LAST_TICK}));

    bench.step(200);
    EXPECT_EQ(alpha(t), 255) << "time up, it waits for its stop flag";
    game_flags[STOP_FLAG] = 1;
    // One update to notice the stop flag, then 255 / 5 = 51 to fade.
    EXPECT_EQ(bench.frames_until_end(t), 52);
}

TEST_F(TimerTest, TimerTasksNeitherCountNorFadeWhileTheWordBitHoldsThem)
{
    Task* countdown = timer_task({0, 2, 0, 0, -1, -1, -1});
    bench.step(10);
    const V before = shown(countdown);
    flag_words[0] |= 0x2000;
    // The stop flag is raised while the bit holds the task, and it has to wait: alpha stays at the
    // 50 reached in ten frames. Once released, one update notices the flag and ten fade it out.
    game_flags[STOP_FLAG] = 1;
    bench.step(100);
    EXPECT_EQ(shown(countdown), before);
    EXPECT_EQ(alpha(countdown), 50);
    flag_words[0] &= ~0x2000u;
    EXPECT_EQ(bench.frames_until_end(countdown), 11);
}

TEST_F(TimerTest, RecordStopwatchRacesTheBestTimeOrOneHundredMinutesAndKeepsItsResult)
{
    // A best time of 0 means that none is set, so the stopwatch races the maximum instead.
    exstage_best_frames = 0;
    Task* t = timer_task({0, 0, 2, 0, -1, -1, -1});
    EXPECT_EQ(t->work[GIM_TIMER_WORK_LEFT], GIM_STOPWATCH_MAX_FRAMES);
    EXPECT_NE(flag_words[4] & 0x800, 0u);
    // Near the end of the hundred minutes, the elapsed count stops at its maximum.
    t->work[GIM_TIMER_WORK_ELAPSED] = GIM_STOPWATCH_MAX_FRAMES - 5;
    t->work[GIM_TIMER_WORK_LEFT] = 5;
    bench.step(10);
    EXPECT_EQ(t->work[GIM_TIMER_WORK_ELAPSED], GIM_STOPWATCH_MAX_FRAMES);
    EXPECT_EQ(game_flags[TIME_UP_FLAG], 1);
    EXPECT_EQ(red(t), 200);
    game_flags[STOP_FLAG] = 1;
    bench.step();
    // The result is stored in the very update that notices the stop flag, before the 51 frames of
    // fading.
    EXPECT_EQ(exstage_clear_frames, GIM_STOPWATCH_MAX_FRAMES);
    EXPECT_EQ(bench.frames_until_end(t), 51);

    exstage_best_frames = 600;
    // The first task has ended by now, so the lookup finds the new one. Its word is read before
    // any update, because the stop flag is still raised. Mode 3 takes the best time as its limit
    // as well.
    EXPECT_EQ(timer_task({0, 0, 3, 0, -1, -1, -1})->work[GIM_TIMER_WORK_LEFT], 600);
}

TEST_F(TimerTest, LimitedStopwatchTaskTurnsRedRaisesItsFlagAndCountsOn)
{
    // A marker value that no count here reaches: the stopwatch stops after about 90 frames, so a
    // stored result would show.
    exstage_clear_frames = 77;
    Task* t = timer_task({0, 1, 1, 0, -1, -1, -1});
    bench.step(59);
    EXPECT_EQ(game_flags[TIME_UP_FLAG], 0);
    bench.step();
    EXPECT_EQ(game_flags[TIME_UP_FLAG], 1);
    EXPECT_EQ(red(t), 200);
    bench.step(30);
    EXPECT_EQ(shown(t), (V{0, 1, 49}));
    game_flags[STOP_FLAG] = 1;
    bench.step();
    EXPECT_EQ(exstage_clear_frames, 77) << "only a record stopwatch keeps its result";
}

TEST_F(TimerTest, FlagsPastTheTableReadZeroAndTakeNothing)
{
    // Cut to 16 bits these would name flags 8 (hold), 7 (time up) and 9 (stop).
    game_flags[8] = game_flags[9] = 1;
    // 65544 is 65536 + 8, and likewise for the others. If flag 8 were read, the countdown would be
    // held; if flag 9 were read, it would be fading instead of standing at time up; if flag 7 were
    // written, the last check would see it.
    bench.place({.type = 197, .params = {100, 50, 0, 1, 0, 0, -1, -1, -1, 65544, 65543, 65545}});
    Task* t = bench.only(gim_timer_task_init);
    bench.step(60);
    EXPECT_EQ(shown(t), (V{0, 0, 0}));
    bench.step();
    EXPECT_EQ(t->state, GIM_TIMER_TIME_UP);
    EXPECT_EQ(game_flags[7], 0);
}

TEST_F(TimerTest, ANewGameEndsEveryTimerTask)
{
    bench.place({.type = 197, .params = {100, 50, 0, 5, 0}});
    bench.place({.type = 197, .params = {100, 50, 0, 5, 1}});
    EXPECT_EQ(ObjectBench::made_by(gim_timer_task_init).size(), 2u);
    // The tasks outlive both screen and room, so starting a new game has to end them itself.
    world_new_game();
    EXPECT_TRUE(ObjectBench::made_by(gim_timer_task_init).empty());
}

// ---------------------------------------------------------------- the digits

struct TimerDrawTest : TimerTest {
    void SetUp() override
    {
        // Set ahead of the base SetUp, so that the bench starts with drawing already asked for.
        options.device = true;
        TimerTest::SetUp();
    }
    // A held stopwatch showing the time.
    Task* showing(int32_t minutes, int32_t seconds, int32_t hundredths)
    {
        // With a limit of zero there is nothing left to count, so the words written below are
        // still the ones drawn after the next step.
        Task* t = room_timer({0, 0, 1, 0, -1, -1, -1});
        t->work[GIM_TIMER_WORK_MINUTES] = minutes;
        t->work[GIM_TIMER_WORK_SECONDS] = seconds;
        t->work[GIM_TIMER_WORK_HUNDREDTHS] = hundredths;
        return t;
    }
};

TEST_F(TimerDrawTest, EightQuadsOfTheEffectSheetDigitsAndColons)
{
    showing(12, 34, 56);
    bench.step();
    ASSERT_EQ(bench.draws().size(), 1u);
    const BenchDraw& d = bench.draws()[0];
    EXPECT_EQ(d.texture, "01effect.png");
    EXPECT_EQ(d.blend, 2);
    ASSERT_EQ(d.quad_count(), 8u);
    // A digit's cell starts at u = 48 + 16 x digit, so 1 is at 64 and 6 at 144; the colon is 8
    // wide at u 40. Each dx is the sum of the widths before it, which makes the display 112 wide
    // in all.
    const struct {
        float dx, u, w;
    } cells[8] = {{0, 64, 16}, {16, 80, 16}, {32, 40, 8}, {40, 96, 16}, {56, 112, 16}, {72, 40, 8}, {80, 128, 16},
                  {96, 144, 16}};
    for (size_t i = 0; i < 8; i++) {
        SCOPED_TRACE(i);
        const GpuVertex* q = d.quad(i);
        EXPECT_NEAR(q[0].x, 100.0f + cells[i].dx, 1e-3);
        EXPECT_NEAR(q[0].y, 50.0f, 1e-3);
        EXPECT_NEAR(q[2].x - q[0].x, cells[i].w - 0.4f, 1e-3);
        EXPECT_NEAR(q[2].y - q[0].y, 19.6f, 1e-3);
        // The texture window: the cell at (u, 220) inset by 0.4 texel of the 256-texel bench sheet.
        EXPECT_NEAR(q[0].u * 256.0f, cells[i].u + 0.4f, 1e-2);
        EXPECT_NEAR(q[0].v * 256.0f, 220.4f, 1e-2);
        EXPECT_EQ(q[0].colour >> 24, 255u);
    }
}

TEST_F(TimerDrawTest, TheIntroGrowsAboutTheDisplaysCentre)
{
    Task* t = room_timer({0, 30, 0, 0, -1, -1, -1});
    bench.step();
    // After one frame the scale is 1.925, so the corner lies at 320 - 56 x 1.925 = 212.2 and 130 -
    // 10 x 1.925 = 110.75. The centre comes from half the display's size, 112 x 20.
    const float scale = t->floats[GIM_TIMER_FLOAT_SCALE];
    ASSERT_EQ(bench.draws().size(), 1u);
    const GpuVertex* first = bench.draws()[0].quad(0);
    // The corner (264, 120) scaled about (320, 130).
    EXPECT_NEAR(first[0].x, 320.0f + (264.0f - 320.0f) * scale, 1e-2);
    EXPECT_NEAR(first[0].y, 130.0f + (120.0f - 130.0f) * scale, 1e-2);
    EXPECT_EQ(first[0].colour >> 24, 5u);
}

TEST_F(TimerDrawTest, TheScreenShakeMovesTheDisplay)
{
    showing(0, 0, 0);
    screen_shake_offset = {3.0f, -2.0f};
    bench.step();
    // The offset is global, so it is cleared before the first ASSERT, which could leave the test
    // early. The shake is subtracted: 100 - 3 = 97 and 50 + 2 = 52.
    screen_shake_offset = {0.0f, 0.0f};
    ASSERT_EQ(bench.draws().size(), 1u);
    const GpuVertex* q = bench.draws()[0].quad(0);
    EXPECT_NEAR(q[0].x, 97.0f, 1e-3);
    EXPECT_NEAR(q[0].y, 52.0f, 1e-3);
}

TEST_F(TimerDrawTest, WarningDigitsAreTintedRed)
{
    // Five seconds left with a warning time of ten, so the digits are red from the first update
    // on.
    room_timer({0, 5, 0, 10, -1, -1, -1});
    bench.step();
    ASSERT_EQ(bench.draws().size(), 1u);
    for (const GpuVertex& v : bench.draws()[0].vertices)
        EXPECT_EQ(v.colour >> 16 & 0xFF, 200u);
}

TEST_F(TimerDrawTest, AMinuteCountPastTheDigitsDrawsTheNearestDigit)
{
    // 150 minutes would need a tens digit of 15, which is drawn as 9. The units digit is still 150
    // modulo 10, so 0.
    showing(150, 7, 3);
    bench.step();
    ASSERT_EQ(bench.draws().size(), 1u);
    EXPECT_NEAR(bench.draws()[0].quad(0)[0].u * 256.0f, 48.0f + 16.0f * 9.0f + 0.4f, 1e-2);
    EXPECT_NEAR(bench.draws()[0].quad(1)[0].u * 256.0f, 48.0f + 0.4f, 1e-2);
}

}  // namespace
