#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/frame.h"
#include "app/game.h"
#include "app/startup.h"
#include "core/drawq.h"
#include "core/settings.h"
#include "core/task.h"
#include "input/keyboard.h"
#include "input/pad.h"
#include "platform/clock.h"
#include "platform/gpu.h"
#include "render/compose.h"
#include "render/device.h"
#include "render/sysfont.h"
#include "render/texture.h"
#include "support/frame_stepper.h"
#include "world/world.h"

namespace {

// What the counting task saw, frame by frame.
std::vector<uint32_t> update_times;
uint32_t frame_cost_ms = 0;

bool counting_update(Task*)
{
    update_times.push_back(clock_ms());
    clock_fake_advance(frame_cost_ms);
    return true;
}

void counting_create(Task* task)
{
    task->update_fn = counting_update;
    task->queue_draw_fn = drawq_enqueue_self;
    task->draw_fn = [](Task*) {};
}

struct FrameTest : RuntimeTest {
    void SetUp() override
    {
        RuntimeTest::SetUp();
        app_reset();
        clock_reset();
        clock_use_fake(true);
        clock_fake_set(1000);
        update_times.clear();
        frame_cost_ms = 0;
        task_run_first = 0;
        task_run_end = 26;
        ASSERT_NE(task_create(1, counting_create), nullptr);
    }
    void TearDown() override
    {
        clock_reset();
        app_reset();
        sysfont_reset();
        gx_device_reset();
        gx_compose_reset();
        RuntimeTest::TearDown();
    }
};

// ---- frame pacing ----

struct PacingCase {
    const char* label;
    FrameSleepFn sleep;
    uint32_t cost_ms;      // how long the frame's work takes
    uint32_t frame_ms;     // from one frame's start to the next
};

class FramePacingTest : public FrameTest, public ::testing::WithParamInterface<PacingCase> {};

TEST_P(FramePacingTest, PadsTheFrameOnlyWhenTheWaitSaysSo)
{
    const PacingCase& c = GetParam();
    frame_sleep_fn = c.sleep;
    frame_cost_ms = c.cost_ms;
    for (int i = 0; i < 3; i++)
        game_frame_turn();
    ASSERT_EQ(update_times.size(), 3u);
    EXPECT_EQ(update_times[1] - update_times[0], c.frame_ms) << c.label;
    EXPECT_EQ(update_times[2] - update_times[1], c.frame_ms) << c.label;
}

INSTANTIATE_TEST_SUITE_P(
    Waits, FramePacingTest,
    ::testing::Values(PacingCase{"fine, quick frame padded", game_frame_sleep_fine, 5, 16},
                      PacingCase{"fine, exact frame", game_frame_sleep_fine, 16, 16},
                      PacingCase{"fine, late frame followed at once", game_frame_sleep_fine, 20, 20},
                      PacingCase{"coarse, 7 ms frame not padded", game_frame_sleep_coarse, 7, 7},
                      PacingCase{"coarse, 5 ms frame padded", game_frame_sleep_coarse, 5, 16},
                      PacingCase{"coarse, late frame followed at once", game_frame_sleep_coarse, 20, 20}));

TEST_F(FrameTest, CalibrationChoosesTheFineWaitWhenSleepsKeepTime)
{
    frame_sleep_fn = game_frame_sleep_coarse;
    fullscreen.store(0);
    uint32_t before = clock_ms();
    world_calibrate_sleep();
    EXPECT_EQ(clock_ms() - before, 300u);  // 60 sleeps of 5 ms
    EXPECT_EQ(frame_sleep_fn, game_frame_sleep_fine);

    // Full screen decides at once.
    frame_sleep_fn = game_frame_sleep_coarse;
    fullscreen.store(1);
    before = clock_ms();
    world_calibrate_sleep();
    EXPECT_EQ(clock_ms(), before);
    EXPECT_EQ(frame_sleep_fn, game_frame_sleep_fine);
    fullscreen.store(0);
}

// ---- the hand-shake ----

TEST_F(FrameTest, HandShakeTurnsAnswerAndIdleWithoutAFrame)
{
    window_handshake.store(WINDOW_HANDSHAKE_ASKED);
    uint32_t before = clock_ms();
    game_frame_turn();
    EXPECT_EQ(window_handshake.load(), WINDOW_HANDSHAKE_ANSWERED);
    EXPECT_EQ(clock_ms() - before, 16u);
    game_frame_turn();  // still busy: idle again
    EXPECT_EQ(window_handshake.load(), WINDOW_HANDSHAKE_ANSWERED);
    EXPECT_EQ(clock_ms() - before, 32u);
    EXPECT_TRUE(update_times.empty());

    window_handshake.store(WINDOW_HANDSHAKE_IDLE);
    game_frame_turn();
    EXPECT_EQ(update_times.size(), 1u);
}

// ---- slow motion ----

int idle_sleeps = 0;
std::vector<int32_t> sleep_args;

// Stands in for the frame sleep and scribbles over the input state, as presses
// polled during the idle frames would.
void scribbling_sleep(int32_t ms)
{
    sleep_args.push_back(ms);
    idle_sleeps++;
    key_state_table.keys[0][uint8_t('A')][1] = uint8_t(idle_sleeps);
    key_state_table.keys[0][0x25][2] = uint8_t(100 + idle_sleeps);
    pad_state.button_history[6] = uint8_t(idle_sleeps);
    pad_state.direction_counter[2] = uint8_t(200 + idle_sleeps);
    clock_fake_advance(16);
}

TEST_F(FrameTest, SlowMotionRestoresTheKeyboardAndPadStateExactly)
{
    idle_sleeps = 0;
    sleep_args.clear();
    frame_sleep_fn = scribbling_sleep;
    game_slow_motion_count = 3;

    game_frame_turn();

    // One game frame, then three idle frames.
    EXPECT_EQ(update_times.size(), 1u);
    EXPECT_EQ(sleep_args, (std::vector<int32_t>{16, 16, 16, 16}));
    // The state after the game frame's sleep came back; the idle frames left nothing.
    KeyStateTable expected_keys = {};
    expected_keys.keys[0][uint8_t('A')][1] = 1;
    expected_keys.keys[0][0x25][2] = 101;
    EXPECT_EQ(std::memcmp(&key_state_table, &expected_keys, sizeof expected_keys), 0);
    EXPECT_EQ(pad_state.button_history[6], 1);
    EXPECT_EQ(pad_state.direction_counter[2], 201);
    EXPECT_EQ(game_slow_motion_count, 3);  // the loop leaves n alone

    game_slow_motion_count = 0;
    game_frame_turn();
    EXPECT_EQ(update_times.size(), 2u);
    EXPECT_EQ(idle_sleeps, 5);
}

// ---- the device gate ----

// A device on the recording executor, as start-up makes it.
void make_device()
{
    fullscreen.store(0);
    cfg_resolution = 0;
    gx_mode_index = 0;
    device_state.store(0);
    ASSERT_EQ(gx_init_device(), GPU_OK);
    ASSERT_EQ(device_state.load(), GX_DEVICE_READY);
}

TEST_F(FrameTest, GateFollowsALostDeviceBackWithARecoveryRequest)
{
    make_device();
    frame_sleep_fn = game_frame_sleep_fine;
    window_active.store(0);

    // The present fails: the frame's draw step releases everything, the game's
    // own pictures too (through the callback the game installs).
    tex_create_screen_target(&fog_targets[0]);
    ASSERT_NE(fog_targets[0].d3d_texture, nullptr);
    gpu_recording_set_lost(true);
    game_frame_turn();
    ASSERT_EQ(update_times.size(), 1u);
    EXPECT_EQ(device_state.load(), 4);
    EXPECT_EQ(device_lost.load(), 1);
    EXPECT_EQ(fog_targets[0].d3d_texture, nullptr);

    // Gated turns: no frame runs, each idles 16 ms; without the focus nothing is asked for.
    uint32_t before = clock_ms();
    for (int i = 0; i < 100; i++)
        game_frame_turn();
    EXPECT_EQ(clock_ms() - before, 1600u);
    EXPECT_EQ(update_times.size(), 1u);
    EXPECT_EQ(game_device_wait_count, 60);
    EXPECT_EQ(window_request.load(), WINDOW_REQUEST_NONE);

    // With the focus the next gated turn asks the window thread to recover.
    window_active.store(1);
    game_frame_turn();
    EXPECT_EQ(window_request.load(), WINDOW_REQUEST_RECOVER);

    // The window thread's side, as its message loop does it.
    gpu_recording_set_lost(false);
    game_recover_device();
    window_request.store(WINDOW_REQUEST_NONE);
    EXPECT_EQ(device_lost.load(), 0);
    gx_check_device();
    ASSERT_TRUE(device_state.load() & GX_DEVICE_USABLE);
    gx_apply_window_style();
    EXPECT_EQ(device_state.load(), 5);

    // The gate reloads the resources and creates the targets; then frames run again.
    game_frame_turn();
    EXPECT_EQ(device_state.load(), GX_DEVICE_READY);
    EXPECT_NE(gx_main_target, nullptr);
    EXPECT_EQ(update_times.size(), 1u);
    game_frame_turn();
    EXPECT_EQ(update_times.size(), 2u);
    EXPECT_EQ(game_device_wait_count, 0);
}

TEST_F(FrameTest, GateMovesEachDeviceStateOnAStep)
{
    make_device();
    struct Step {
        uint8_t state;
        uint8_t after;  // device_state once the gate ran
        bool frame;
        bool targets;   // the game target exists afterwards
        uint8_t style;  // the window thread was asked to style the window
    };
    // In order, each row starting from the state it names: 6 and 2 release the
    // resources (bit 1 goes), 5 and 1 reload them and make the targets (bit 1
    // comes), 3 asks the window thread for the window style (bit 2, which only
    // that thread sets), 255 never lets a frame run.
    const Step steps[] = {
        {7, 7, true, true, 0},   {200, 200, true, true, 0}, {6, 4, false, false, 0}, {5, 7, false, true, 0},
        {2, 0, false, false, 0}, {1, 3, false, true, 0},    {3, 3, false, true, 1},   {255, 255, false, true, 0},
    };
    for (const Step& s : steps) {
        device_state.store(s.state);
        window_style_pending.store(0);
        EXPECT_EQ(game_device_gate(), s.frame) << int(s.state);
        EXPECT_EQ(device_state.load(), s.after) << int(s.state);
        EXPECT_EQ(gx_main_target != nullptr, s.targets) << int(s.state);
        EXPECT_EQ(window_style_pending.load(), s.style) << int(s.state);
    }
}

}  // namespace
