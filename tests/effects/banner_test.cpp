// The guardian banner: its opening, its three windows one after the other with
// the closing line chosen by flags 246..255, its removal with the windows it
// opened; and the blinking notice's eight blinks.
#include <vector>

#include <gtest/gtest.h>

#include "core/game_flags.h"
#include "core/task.h"
#include "effects/banner.h"
#include "events/msgwin.h"
#include "guardians/bossroom.h"
#include "support/object_bench.h"

namespace {

// Runs without a device, as these tests read tasks and sounds but no draws. Windows are found by
// their create function, so what counts is which ones exist now.
struct BannerTest : ::testing::Test {
    ObjectBench bench;
    void SetUp() override { ASSERT_TRUE(bench.start({.device = false})); }
    void TearDown() override { bench.stop(); }
    static std::vector<Task*> windows() { return ObjectBench::made_by(msgwin_banner_create); }
    // Finds a window by its line number, so no test relies on the order of the task list. Gives
    // null when no window shows that line.
    static Task* window_of(int32_t line)
    {
        for (Task* w : windows())
            if (w->ints[MSGWIN_INT_LINE] == line)
                return w;
        return nullptr;
    }
};

TEST_F(BannerTest, ItOpensInTenFramesThenShowsItsThreeLinesEachAfterTheLastIsShown)
{
    const struct {
        const char* name;
        uint8_t flags;  // every one of 246..255
        int32_t closing;
    } cases[] = {{"a guardian still waits", 2, 206}, {"all guardians dealt with", 3, 207}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int f = 246; f <= 255; f++)
            game_flags[f] = c.flags;
        bossroom_banner_show(3);
        Task* b = bossroom_banner;
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->depth, -13);
        // Stops one frame short of the full opening; the tenth both completes it and makes the
        // first window.
        bench.step(9);
        EXPECT_EQ(b->state, 0);
        EXPECT_LT(b->floats[0], 1.0f);
        EXPECT_TRUE(windows().empty());
        bench.step();
        EXPECT_FLOAT_EQ(b->floats[0], 1.0f);
        ASSERT_EQ(windows().size(), 1u);
        Task* w = windows()[0];
        EXPECT_EQ(w->ints[MSGWIN_INT_LINE], 205);
        EXPECT_EQ(w->ints[MSGWIN_INT_TEXT], 4);
        EXPECT_EQ(w->ints[MSGWIN_INT_SOUND], -1);
        EXPECT_FLOAT_EQ(w->floats[MSGWIN_FLOAT_Y], 123.0f);
        EXPECT_FLOAT_EQ(w->floats[MSGWIN_FLOAT_DEPTH], -12.0f);
        // The window reports through a pointer into the banner's own work, so it must not outlive
        // the banner.
        EXPECT_EQ(w->ptrs[MSGWIN_PTR_SIGNAL], &b->work[0]);

        // Each window reports its text shown (these lines are empty: at once), and
        // the next one follows in the frame after.
        const int32_t lines[2] = {211, c.closing};
        const float ys[2] = {161.0f, 199.0f};
        for (int n = 0; n < 2; n++) {
            bench.step();
            // Earlier windows stay open: two after the first pass, three after the second.
            ASSERT_EQ(windows().size(), size_t(n + 2));
            Task* next = window_of(lines[n]);
            ASSERT_NE(next, nullptr);
            EXPECT_FLOAT_EQ(next->floats[MSGWIN_FLOAT_Y], ys[n]);
        }
        // One more frame, in which the banner takes in the third window's report.
        bench.step();
        EXPECT_EQ(b->state, 4);
        // Also clears the way for the next case, which shows a new banner.
        bossroom_banner_remove();
        EXPECT_TRUE(windows().empty()) << "the banner takes its windows with it";
        EXPECT_EQ(bossroom_banner, nullptr);
    }
}

TEST_F(BannerTest, RemovedWhileOpeningItLeavesNoWindows)
{
    bossroom_banner_show(0);
    // Halfway through the ten opening frames, before any window is made.
    bench.step(5);
    bossroom_banner_remove();
    // Goes well past the tenth frame, when a banner that had survived would open its first window.
    bench.step(20);
    EXPECT_TRUE(windows().empty());
    EXPECT_EQ(ObjectBench::count_made_by(fx_guardian_banner_create), 0);
}

TEST_F(BannerTest, TheNoticeBlinksEightTimesOverTwoHundredAndEightFramesWithOneSound)
{
    bench.create(3, fx_notice_blink_create);
    Task* n = ObjectBench::only(fx_notice_blink_create);
    // Read before any step, so the sound comes with the making.
    EXPECT_EQ(bench.sound_ids(), std::vector<int>{34});
    std::vector<int32_t> first;
    // One blink is 26 frames: 13 up and 13 down in steps of 20. The thirteenth step would reach
    // 260 and is held at 255; the way down gives 235, 215 and so on to 15, then 0 instead of -5.
    for (int f = 0; f < 26; f++) {
        bench.step();
        first.push_back(n->work[0]);
    }
    EXPECT_EQ(first[0], 20);
    EXPECT_EQ(first[12], 255) << "held at 255";
    EXPECT_EQ(first[13], 235);
    EXPECT_EQ(first[25], 0);
    // The first blink is counted as its last frame reaches 0.
    EXPECT_EQ(n->work[1], 1);
    // Eight blinks of 26 frames make 208, of which the loop above has used one blink, leaving 182.
    EXPECT_EQ(bench.frames_until_end(n, 400), 208 - 26);
}

}  // namespace
