// Screen wipes on the demo world (their sweeps frame by frame, the one warp
// behind the band, the half-second wait on the clock), their quads, and the
// inactive-window overlay following the window's focus events.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "app/startup.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "player/player.h"
#include "render/recording_device.h"
#include "world/wipe.h"
#include "support/demo_game.h"
#include "support/frame_stepper.h"
#include "world/flags.h"
#include "world/world.h"

namespace {

// Steps wipe tasks and the inactive-window overlay frame by frame and compares their states, flag
// bits and recorded vertices with fixed expectations. The sweep tests run real tasks on the demo
// world with a fake clock, so the wait moves on when a test advances the time. The draw tests call
// create, update and draw directly on a bare Task and read the quads back from the recording
// device. The overlay tests send focus events through the window procedure and watch a probe
// task's update count to see whether tasks are frozen. The two counters here are shared by the
// tests, which reset them before use.
int end_task_destroys = 0;

void end_task_destroy(Task*)
{
    end_task_destroys++;
}

void end_task_create(Task* t)
{
    // Returning true keeps the task alive, so a destroy counted later comes from the wipe and not
    // from the task ending by itself.
    t->update_fn = [](Task*) { return true; };
    t->destroy_fn = end_task_destroy;
}

int probe_updates = 0;

void probe_create(Task* t)
{
    t->update_fn = [](Task*) {
        probe_updates++;
        return true;
    };
}

// The wipe as a creator makes it: direction, warp target, depth -9 and the task
// to end under the band.
Task* make_wipe(int direction, uint8_t screen, Task* end_task)
{
    // The order is what wipe_create relies on: direction, then field 1, room 2 and the screen,
    // then the player's new position 100, 200.
    for (int32_t v : {direction, 1, 2, int32_t(screen), 100, 200})
        task_push_int(v);
    task_push_float(-9.0f);
    task_push_ptr(end_task);
    return task_create(0, wipe_create);
}

struct WipeWorldTest : DemoGameTest {
    void SetUp() override
    {
        DemoGameTest::SetUp();
        // The fake clock goes in after the base setup and holds still at 5000 until a test moves
        // it, which makes the wait's exact end testable.
        clock_use_fake(true);
        clock_fake_set(5000);
    }
    void TearDown() override
    {
        clock_reset();
        DemoGameTest::TearDown();
    }
};

struct SweepCase {
    // Frames are counted in until the state leaves WIPE_SWEEP_IN, and out from the first
    // WIPE_SWEEP_OUT step to the one that ends the task.
    int direction;
    int frames_in, frames_out;
};

TEST_F(WipeWorldTest, SweepsTakeTheirFramesAndWarpOnceWhileTheScreenIsCovered)
{
    const SweepCase cases[] = {{0, 10, 13}, {1, 13, 17}, {2, 13, 13}, {3, 18, 17}};
    start(1, 2, 1, 300.0f, 380.0f);
    // The four directions share one running world, so each pass starts on the screen where the
    // last one ended.
    for (const SweepCase& c : cases) {
        SCOPED_TRACE(c.direction);
        // A creator holds play while its wipe runs.
        flag_words[0] |= WIPE_FW0_PLAY_HELD;
        // Set anew on each pass because a finished wipe leaves them clear, and directions 1 to 3
        // are expected to still hold them after the warp.
        flag_words[3] |= WIPE_FW3_WAIT_BIT;
        flag_words[1] |= WIPE_FW1_WAIT_BIT;
        task_pause_bits |= TASK_PAUSE_TRANSITION;
        end_task_destroys = 0;
        Task* end_task = task_create(3, end_task_create);
        // Its record may go to an object of the new screen once it is freed.
        const TaskRef end_held(end_task);
        // Toggles between screens 1 and 0, so the warp is visible as a change of cur_screen in
        // each pass.
        const uint8_t target = cur_screen == 1 ? 0 : 1;
        Task* w = make_wipe(c.direction, target, end_task);
        ASSERT_NE(w, nullptr);
        const uint32_t serial = w->serial;
        // The active flag alone is not enough: once the wipe ends, its pool record can be taken by
        // another task, which would have a different serial.
        auto alive = [&] { return w->active && w->serial == serial; };
        EXPECT_EQ(w->depth, -9);
        EXPECT_TRUE(flag_words[4] & WIPE_FW4_RUNNING);

        int in = 0;
        // The limit of 100 turns a wipe that never covers the screen into a failed count instead
        // of an endless loop.
        while (w->state == WIPE_SWEEP_IN && in < 100) {
            frame_step();
            in++;
        }
        EXPECT_EQ(in, c.frames_in);
        EXPECT_EQ(w->state, WIPE_COVERED);
        EXPECT_NE(cur_screen, target) << "no warp while the band still moves";
        EXPECT_EQ(end_task_destroys, 0);

        // Taken before the warp to show that the index changes with it, then taken again
        // afterwards so the end of the pass can show that it did not change a second time.
        uint8_t screens = screen_list_index;
        frame_step();
        EXPECT_EQ(w->state, WIPE_WAITING);
        EXPECT_EQ(cur_screen, target);
        EXPECT_NE(screen_list_index, screens);
        screens = screen_list_index;
        EXPECT_EQ(player_task->x, 100.0f);
        EXPECT_EQ(player_task->y, 200.0f);
        EXPECT_EQ(end_task_destroys, 1);
        EXPECT_FALSE(end_held.alive());
        EXPECT_FALSE(task_pause_bits & TASK_PAUSE_TRANSITION);
        // Compares two truths: direction 0 must have cleared the bit by now, while the other three
        // must still hold it until the sweep out starts.
        EXPECT_EQ((flag_words[3] & WIPE_FW3_WAIT_BIT) == 0, c.direction == 0) << "cleared at the warp going up";
        EXPECT_EQ((flag_words[1] & WIPE_FW1_WAIT_BIT) == 0, c.direction == 0);
        if (c.direction == 2) {
            EXPECT_EQ(player_task->state, PLAYER_LADDER) << "coming down from above onto the ladder";
            EXPECT_EQ(player_task->anim_seq, POSE_CLIMB);
        }

        // The wait began at the warp frame with the clock standing still. In the first pass that
        // is 5000, so 5500 still waits and 5501 moves on.
        clock_fake_advance(500);
        frame_step();
        EXPECT_EQ(w->state, WIPE_WAITING) << "half a second exactly is not over yet";
        clock_fake_advance(1);
        frame_step();
        EXPECT_EQ(w->state, WIPE_SWEEP_OUT);
        EXPECT_FALSE(flag_words[3] & WIPE_FW3_WAIT_BIT);
        EXPECT_FALSE(flag_words[1] & WIPE_FW1_WAIT_BIT);
        int out = 0;
        // The step in which the task ends is counted too, because the check for life comes after
        // the increment.
        while (alive() && out < 100) {
            frame_step();
            out++;
        }
        EXPECT_EQ(out, c.frames_out);
        EXPECT_EQ(screen_list_index, screens) << "the warp ran once";
        EXPECT_EQ(flag_words[0] & WIPE_FW0_PLAY_HELD, 0u);
        EXPECT_EQ(flag_words[4] & (WIPE_FW4_RUNNING | WIPE_FW4_STARTED), 0u);
    }
}

TEST_F(WipeWorldTest, AnUnknownDirectionStaysIdleForever)
{
    start(1, 2, 1, 300.0f, 380.0f);
    // Directions 0 to 3 are the known ones. A wipe with 4 is still created, but it never raises
    // the running bit.
    Task* w = make_wipe(4, 0, nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(flag_words[4] & WIPE_FW4_RUNNING);
    // Far beyond the half-second wait, so the idle state cannot be put down to the clock.
    clock_fake_advance(10000);
    frame_step(60);
    EXPECT_TRUE(w->active);
    EXPECT_EQ(w->state, WIPE_SWEEP_IN);
    EXPECT_EQ(cur_screen, 1) << "never warps";
}

// ---- the quads ----

struct WipeDrawTest : RecordingDeviceTest {
    Task task{};
    void TearDown() override
    {
        // The flag words are global and wipe_create sets bits in them, which would otherwise carry
        // over into the next test.
        std::fill(std::begin(flag_words), std::end(flag_words), 0u);
        RecordingDeviceTest::TearDown();
    }
    // Joins the vertices of the draws recorded since the last take, so a second call sees just
    // what was drawn in between.
    std::vector<GpuVertex> drawn()
    {
        std::vector<GpuVertex> v;
        for (const GpuRecordedCommand& c : draws(take()))
            v.insert(v.end(), c.vertices.begin(), c.vertices.end());
        return v;
    }
};

TEST_F(WipeDrawTest, TheSoftEdgeAndTheBandAreBlackQuads)
{
    task.ints[WIPE_INT_DIRECTION] = 1;
    // The fraction is cut off towards zero, giving depth -9; rounding down would give -10.
    task.floats[WIPE_FLOAT_DEPTH] = -9.5f;
    wipe_create(&task);
    EXPECT_EQ(task.depth, -9);
    wipe_update(&task);  // the edge 53.2 pixels in from the left
    wipe_draw(&task);
    const std::vector<GpuVertex> v = drawn();
    ASSERT_EQ(v.size(), 8u);
    // The edge quad is 40 pixels wide and ends at 53.2, so it starts at 13.2. The first four
    // vertices fade from there to 53.2, and the last four fill 0 to 13.2 as the solid band.
    const float edge_x = -40.0f + 53.2f;
    const float xs[8] = {edge_x, edge_x + 40.0f, edge_x + 40.0f, edge_x, 0.0f, edge_x, edge_x, 0.0f};
    const float ys[8] = {0.0f, 0.0f, 480.0f, 480.0f, 0.0f, 0.0f, 480.0f, 480.0f};
    const uint32_t alphas[8] = {255, 0, 0, 255, 255, 255, 255, 255};
    for (int i = 0; i < 8; i++) {
        SCOPED_TRACE(i);
        // Positions are moved by half a pixel, the Direct3D 9 way of lining up pixels with screen
        // coordinates.
        EXPECT_EQ(v[i].x, xs[i] - 0.5f);
        EXPECT_EQ(v[i].y, ys[i] - 0.5f);
        EXPECT_EQ(v[i].colour, alphas[i] << 24) << "black, opaque where the edge meets the band";
    }
    EXPECT_EQ(gx_stage_preset.load(), 2) << "textured again afterwards";

    task = Task{};
    task.ints[WIPE_INT_DIRECTION] = 9;
    wipe_create(&task);
    wipe_draw(&task);
    EXPECT_TRUE(drawn().empty()) << "an unknown direction draws nothing";
}

TEST_F(WipeDrawTest, TheInactiveOverlayDarkensFromItsSecondFrame)
{
    fade_inactive_overlay_create(&task);
    EXPECT_EQ(task.depth, -1);
    fade_inactive_overlay_draw(&task);
    EXPECT_TRUE(drawn().empty()) << "not visible while watching";
    // Alpha per update: the first frame after the focus is lost draws a fully transparent quad,
    // the second one draws 200.
    const uint32_t expected[] = {0u, 200u};
    for (int step = 0; step < 2; step++) {
        if (step == 0) {
            window_active.store(0);
            fade_inactive_overlay_update(&task);
        } else {
            fade_inactive_overlay_update(&task);
        }
        fade_inactive_overlay_draw(&task);
        const std::vector<GpuVertex> v = drawn();
        ASSERT_EQ(v.size(), 4u);
        EXPECT_EQ(v[0].colour, expected[step] << 24);
        EXPECT_EQ(v[2].x, 640.0f - 0.5f);
        EXPECT_EQ(v[2].y, 480.0f - 0.5f);
    }
    // The overlay's updates change the global freeze, and this fixture's teardown clears just the
    // flag words, so both globals are put back here.
    task_freeze = 0;
    window_active.store(1);
}

// ---- the inactive-window overlay ----

struct InactiveOverlayTest : RuntimeTest {
    void SetUp() override
    {
        RuntimeTest::SetUp();
        // The global must point at the overlay as it does in the game, since the overlay's end is
        // expected to clear it.
        inactive_overlay_task = task_create(INACTIVE_OVERLAY_LIST, fade_inactive_overlay_create);
        ASSERT_NE(inactive_overlay_task, nullptr);
        probe_updates = 0;
        ASSERT_NE(task_create(5, probe_create), nullptr);
    }
    void TearDown() override
    {
        // A test may stop while tasks are frozen, and a leftover freeze would hold back the tasks
        // of the next test.
        task_freeze = 0;
        RuntimeTest::TearDown();
    }
    static void focus(bool on)
    {
        WindowEvent e{};
        e.kind = on ? WindowEventKind::activate : WindowEventKind::deactivate;
        app_wnd_proc(e);
    }
};

TEST_F(InactiveOverlayTest, LosingTheFocusFreezesTasksUntilItComesBack)
{
    frame_step(2);
    EXPECT_EQ(probe_updates, 2);
    focus(false);
    frame_step();
    EXPECT_EQ(task_freeze, 1);
    EXPECT_TRUE(flag_words[1] & WIPE_FW1_INACTIVE);
    EXPECT_EQ(probe_updates, 2) << "frozen from the overlay's next update";
    // The overlay itself keeps updating during the freeze; otherwise it could neither reach
    // INACTIVE_DARK nor lift the freeze later.
    frame_step(20);
    EXPECT_EQ(probe_updates, 2);
    EXPECT_EQ(inactive_overlay_task->state, INACTIVE_DARK);

    focus(true);
    frame_step();
    EXPECT_EQ(probe_updates, 2) << "the overlay lets go one update later";
    frame_step();
    EXPECT_EQ(task_freeze, 0);
    EXPECT_FALSE(flag_words[1] & WIPE_FW1_INACTIVE);
    EXPECT_EQ(probe_updates, 3);
    EXPECT_EQ(inactive_overlay_task->state, INACTIVE_WATCHING);

    // Back as soon as it went: the darkening runs its two frames first.
    focus(false);
    // One frame without focus costs the probe four updates: this one and the three after the focus
    // returns. The next frame releases it, taking the count from 3 to 4.
    frame_step();
    focus(true);
    frame_step(3);
    EXPECT_EQ(probe_updates, 3);
    frame_step();
    EXPECT_EQ(probe_updates, 4);
}

TEST_F(InactiveOverlayTest, TheFlagWordSwitchesTheOverlayOffAndItsEndForgetsIt)
{
    flag_words[3] |= WIPE_FW3_OVERLAY_OFF;
    focus(false);
    frame_step(3);
    EXPECT_EQ(task_freeze, 0);
    EXPECT_EQ(probe_updates, 3);
    flag_words[3] = 0;
    focus(true);

    task_kill_with_destroy(inactive_overlay_task);
    EXPECT_EQ(inactive_overlay_task, nullptr);
}

}  // namespace
