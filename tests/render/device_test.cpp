// The device on the recording executor: the display-mode table, the settings
// that reach the renderer, start-up, and the device-state machine through loss,
// release, polling, reset or recreation, and the reload of the targets.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/settings.h"
#include "platform/files.h"
#include "platform/gpu.h"
#include "platform/gpu_effect.h"
#include "render/compose.h"
#include "render/device.h"
#include "render/fade.h"
#include "render/gx.h"
#include "render/stereo.h"
#include "render/sysfont.h"
#include "render/texture.h"
#include "render_reset.h"
#include "support/temp_dirs.h"

namespace {

// Runs the device code against a recording GPU layer, so that loss, reset and failed creation can
// be produced on demand and read back from the command list. The mode-table tests stand alone and
// clean up by hand; the others share a fixture that resets the render globals before and after
// each test. Start-up leads to a ready state, a present that meets a lost device takes the usable
// bit away, releasing the targets takes the resource bit, and the poll resets or recreates the
// device. Creating the targets then makes it ready again. The order matters: a reset is refused
// while the targets exist.
struct DeviceTest : ::testing::Test {
    void SetUp() override
    {
        render_reset_all();
        gpu_start_recording();
    }
    void TearDown() override { render_reset_all(); }

    // Counts over the whole recording, so a test that wants only its own commands calls
    // gpu_recording_clear first.
    static size_t count_ops(GpuOp op)
    {
        size_t n = 0;
        for (const GpuRecordedCommand& c : gpu_recorded_commands())
            if (c.op == op) n++;
        return n;
    }

    // One frame as the draw step runs it: scene, game target, present.
    static uint8_t frame()
    {
        // When the scene cannot begin, the drawing set-up is skipped but the present still runs.
        // Its return value is the device state, which is how the loss tests learn of a lost
        // device.
        if (gx_begin_scene()) {
            gx_in_scene = 1;
            gx_reset_transform();
            gx_bind_main_target();
        }
        return gx_present_frame();
    }
};

// ---------------------------------------------------------------- the mode table

struct ModeTableCase {
    const char* name;
    std::vector<DisplayMode> adapter;
    std::vector<DisplayMode> expected;
};

TEST(DeviceModeTable, TakesWideModesAtFiftyHertzAndEveryHigherRateOfASize)
{
    // The rate test compares with the best rate taken so far for the size: with 75, 60, 85 at 1024
    // x 768 the 60 is dropped and the 85 still enters. A change of size starts the comparison
    // afresh, which is why 800 x 600 can appear twice.
    const ModeTableCase cases[] = {
        {"every rate of 50 Hz and more of each size, in the adapter's order",
         {{1920, 1080, 59, 22}, {1920, 1080, 60, 22}, {1280, 1024, 60, 22}, {1280, 1024, 75, 22}},
         {{1920, 1080, 59, 22}, {1920, 1080, 60, 22}, {1280, 1024, 60, 22}, {1280, 1024, 75, 22}}},
        {"below 50 Hz, taller than wide, or smaller than 640 x 480 is not taken",
         {{640, 480, 48, 22}, {480, 640, 60, 22}, {600, 400, 60, 22}, {800, 479, 60, 22}, {800, 600, 60, 22}},
         {{800, 600, 60, 22}}},
        {"a rate of the same size that is not higher than the best taken is skipped",
         {{1024, 768, 75, 22}, {1024, 768, 60, 22}, {1024, 768, 85, 22}},
         {{1024, 768, 75, 22}, {1024, 768, 85, 22}}},
        {"a lower rate follows the size taken at 50 Hz or more, even below 50 Hz",
         {{800, 600, 50, 22}, {800, 600, 56, 22}, {1024, 768, 40, 22}, {1024, 768, 60, 22}},
         {{800, 600, 50, 22}, {800, 600, 56, 22}, {1024, 768, 60, 22}}},
        {"a size seen again later is a new entry",
         {{800, 600, 60, 22}, {1024, 768, 60, 22}, {800, 600, 72, 22}},
         {{800, 600, 60, 22}, {1024, 768, 60, 22}, {800, 600, 72, 22}}},
    };
    for (const ModeTableCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the table of the previous case, so that the count below belongs to this case
        // alone.
        gx_device_reset();
        gx_build_mode_table(c.adapter.data(), uint32_t(c.adapter.size()));
        ASSERT_EQ(gx_mode_count, c.expected.size());
        for (size_t i = 0; i < c.expected.size(); i++) {
            EXPECT_EQ(gx_mode_table[i].mode_width, c.expected[i].mode_width) << i;
            EXPECT_EQ(gx_mode_table[i].mode_height, c.expected[i].mode_height) << i;
            EXPECT_EQ(gx_mode_table[i].refresh_rate, c.expected[i].refresh_rate) << i;
            EXPECT_EQ(gx_mode_table[i].mode_format, uint32_t(GPU_FMT_X8R8G8B8)) << i;
        }
    }
    gx_device_reset();
}

TEST(DeviceModeTable, AnAdapterWithoutAUsableModeStillGetsTheGameSize)
{
    // Nothing to index would otherwise be read at the chosen index.
    const DisplayMode portrait[] = {{480, 640, 60, 22}, {600, 800, 60, 22}};
    gx_device_reset();
    // Far out of range on purpose: the build has to bring the index back to 0, the one entry the
    // table gets when both portrait modes are refused.
    gx_mode_index = 9999;
    gx_build_mode_table(portrait, 2);
    ASSERT_EQ(gx_mode_count, 1);
    EXPECT_EQ(gx_mode_table[0].mode_width, 640u);
    EXPECT_EQ(gx_mode_table[0].mode_height, 480u);
    EXPECT_EQ(gx_mode_index, 0);
    gx_device_reset();
}

TEST(DeviceModeTable, AnIndexOutOfRangeGivesTheLastModeInFullScreenAndTheFirstInAWindow)
{
    std::vector<DisplayMode> twelve;
    // The sizes run from 800 x 600 to 1504 x 1128, all different and all wide, so every one is
    // taken and a table index equals the loop index.
    for (uint32_t i = 0; i < 12; i++)
        twelve.push_back(DisplayMode{800 + 64 * i, 600 + 48 * i, 60, 22});
    // With twelve entries 11 is the last valid index and stays even in a window, while 12 is
    // already out of range. A negative setting counts as out of range too, so -1 in full screen
    // gives 11.
    const struct {
        int32_t resolution;
        uint8_t full;
        uint16_t expected;
    } cases[] = {
        {9999, 1, 11}, {9999, 0, 0}, {12, 1, 11}, {12, 0, 0}, {11, 0, 11}, {5, 1, 5}, {-1, 1, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "Resolution " << c.resolution << " full screen " << int(c.full));
        gx_device_reset();
        cfg_resolution = c.resolution;
        cfg_full_screen = c.full;
        // The settings come first, because the build checks the index and the full-screen flag
        // they leave behind against the new table.
        gx_take_settings();
        gx_build_mode_table(twelve.data(), uint32_t(twelve.size()));
        EXPECT_EQ(gx_mode_count, 12);
        EXPECT_EQ(gx_mode_index, c.expected);
    }
    gx_device_reset();
    // This test has no fixture, so the settings it changed are put back here for the tests that
    // follow.
    cfg_reset();
}

// ---------------------------------------------------------------- settings

TEST_F(DeviceTest, NegativeSettingsWrapIntoTheirRanges)
{
    // Stereo and filter wrap modulo 3 and depth modulo 6, with a result that is never negative:
    // depth -13 becomes 5 and filter -5 becomes 1. The request flag follows the raw setting, not
    // the wrapped method, so stereo -3 gives method 0 but still counts as requested.
    const struct {
        int32_t stereo, depth, filter;
        uint8_t method, step, gx_filter_value, requested;
    } cases[] = {
        {0, 3, 0, 0, 3, 0, 0},   // the defaults
        {4, 7, 4, 1, 1, 1, 1},   // above the range: modulo
        {-1, -1, -1, 2, 5, 2, 1},
        {-3, -6, -3, 0, 0, 0, 1},
        {-2, -13, -5, 1, 5, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "Stereo " << c.stereo << " Depth " << c.depth << " Filter " << c.filter);
        cfg_stereo = c.stereo;
        cfg_depth = c.depth;
        cfg_filter = c.filter;
        gx_take_settings();
        EXPECT_EQ(stereo_method, c.method);
        EXPECT_EQ(stereo_requested, c.requested);
        EXPECT_EQ(gx_depth_step, c.step);
        EXPECT_EQ(gx_filter, c.gx_filter_value);
    }
}

TEST_F(DeviceTest, DepthStepsGiveTheirScaleEyeShiftAndVisibleWidth)
{
    // The shifts are whole pixels and do not grow evenly: steps 2 and 3 share a shift of 2. Each
    // eye loses the shift on one side, so step 5 leaves 640 - 2 * 4 = 632 visible columns.
    const int32_t shifts[6] = {0, 1, 2, 2, 3, 4};
    for (int32_t step = 0; step < 6; step++) {
        gx_set_stereo_depth(step);
        EXPECT_EQ(gx_depth_scale, float(step) * 0.025f) << step;
        EXPECT_EQ(gx_parallax_scale, gx_depth_scale) << step;
        EXPECT_EQ(gx_eye_shift, shifts[step]) << step;
        EXPECT_EQ(gx_visible_width, 640 - 2 * shifts[step]) << step;
    }
    // A step past the last wraps like the setting does: 7 mod 6 is 1, and all the derived values
    // follow the wrapped step.
    gx_set_stereo_depth(7);
    EXPECT_EQ(gx_depth_step, 1);
    EXPECT_EQ(gx_depth_scale, 0.025f);
    EXPECT_EQ(gx_eye_shift, 1);
    EXPECT_EQ(gx_visible_width, 638);
}

// ---------------------------------------------------------------- start-up

TEST_F(DeviceTest, StartUpInAWindowCreatesTheDeviceAndTargetsAndIsReady)
{
    ASSERT_EQ(gx_init_device(), GPU_OK);
    EXPECT_EQ(device_state.load(), GX_DEVICE_READY);
    EXPECT_TRUE(gpu_device_exists());
    EXPECT_EQ(device_lost.load(), 0);

    // The headless adapter lists the game's own size only.
    const GpuPresentParams p = gpu_present_params();
    EXPECT_EQ(p.back_buffer_width, 640u);
    EXPECT_EQ(p.back_buffer_height, 480u);
    EXPECT_TRUE(p.windowed);
    EXPECT_TRUE(p.vsync);
    // Stereo is off in a window; the full-screen test further down expects it on.
    EXPECT_EQ(gx_stereo_active, 0);

    for (GpuTexture* t : {gx_main_target, gx_filter_target_a, gx_filter_target_b}) {
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(gpu_texture_width(t), 640u);
        EXPECT_EQ(gpu_texture_height(t), 480u);
        EXPECT_TRUE(gpu_texture_is_render_target(t));
    }
    // The composition shows the game target unchanged until a fade says otherwise.
    EXPECT_EQ(gx_comp_stage, 2);
    EXPECT_EQ(gx_comp_colour.alpha, 255);
    EXPECT_EQ(gx_comp_colour.red + gx_comp_colour.green + gx_comp_colour.blue, 0);
    EXPECT_EQ(gx_comp_size.width, 640.0f);
    EXPECT_EQ(gx_comp_size.height, 480.0f);
    EXPECT_EQ(gx_scale_x, 1.0f);
    EXPECT_EQ(gx_offset_x, 0.0f);
}

TEST_F(DeviceTest, AFailedCreationAtStartUpSaysWhyAndReportsFailure)
{
    // A device that is lost from the start cannot be created.
    gpu_recording_set_lost(true);
    // The capture has to surround the call and end before the checks, so that the message can be
    // searched and shown on failure.
    testing::internal::CaptureStderr();
    const int32_t result = gx_init_device();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(result, GPU_OK);
    EXPECT_FALSE(gpu_device_exists());
    EXPECT_NE(err.find("graphics device could not be created"), std::string::npos) << err;
    // Only the usable bit is checked; the other state bits are left open here.
    EXPECT_EQ(device_state.load() & GX_DEVICE_USABLE, 0);
}

TEST_F(DeviceTest, StartUpWithoutTheGraphicsLayerFails)
{
    // Takes down the layer that SetUp started, so that start-up finds nothing to create a device
    // with.
    gpu_shutdown();
    EXPECT_EQ(gx_init_device(), GPU_ERR_FAIL);
}

TEST_F(DeviceTest, FullScreenPresentsSynchronisedOnlyAtMultiplesOfSixtyHertz)
{
    ASSERT_EQ(gx_init_device(), GPU_OK);
    // 75 is no multiple of 60, so that mode presents without synchronisation; 120 and 60 are
    // multiples and present with it.
    const DisplayMode modes[] = {{800, 600, 75, 22}, {1024, 768, 120, 22}, {1280, 720, 60, 22}};
    gx_build_mode_table(modes, 3);
    fullscreen.store(1);
    const struct {
        uint16_t index;
        uint32_t width;
        bool vsync;
    } cases[] = {{0, 800, false}, {1, 1024, true}, {2, 1280, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        gx_mode_index = c.index;
        // Needed before each pass: with the targets still there the reset returns
        // GPU_ERR_INVALIDCALL and the new mode would not be applied.
        gx_release_device_resources();
        ASSERT_EQ(gx_create_or_reset_device(), GPU_OK);
        const GpuPresentParams p = gpu_present_params();
        EXPECT_FALSE(p.windowed);
        EXPECT_EQ(p.back_buffer_width, c.width);
        EXPECT_EQ(p.vsync, c.vsync);
        EXPECT_EQ(p.refresh_rate, modes[c.index].refresh_rate);
        EXPECT_EQ(gx_stereo_active, 1);
        // Brings the state back to ready and gives the next pass targets to release.
        gx_create_targets();
        EXPECT_EQ(device_state.load(), GX_DEVICE_READY);
    }
}

// The options page changes the index after the table was built: the device
// work checks it again and takes the entry a fresh start-up would.
TEST_F(DeviceTest, AModeIndexPastTheTableIsCheckedWhereItIsUsed)
{
    ASSERT_EQ(gx_init_device(), GPU_OK);
    const DisplayMode modes[] = {{800, 600, 60, 22}, {1024, 768, 60, 22}, {1280, 720, 60, 22}};
    gx_build_mode_table(modes, 3);
    // Index 3 is just past a table of three entries, and 0xFFFF is the largest value the index can
    // hold. Both give the last entry in full screen and the first in a window; 1 is valid and
    // stays.
    const struct {
        uint16_t index;
        uint8_t full;
        uint16_t expected;
    } cases[] = {{3, 1, 2}, {3, 0, 0}, {0xFFFF, 1, 2}, {0xFFFF, 0, 0}, {1, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << " full screen " << int(c.full));
        fullscreen.store(c.full);
        gx_mode_index = c.index;
        gx_release_device_resources();
        ASSERT_EQ(gx_create_or_reset_device(), GPU_OK);
        // The corrected value is written back to the global, so later readers of the index see a
        // valid entry as well.
        EXPECT_EQ(gx_mode_index, c.expected);
        EXPECT_EQ(gpu_present_params().back_buffer_width, modes[c.expected].mode_width);
        gx_create_targets();
    }
}

TEST_F(DeviceTest, ADeviceMadeBeforeAnyModeTableTakesTheGameSize)
{
    // Start-up was not run, so there is no table and no index is valid; the size must come from
    // the fallback and not from a table read.
    gx_mode_index = 5;
    ASSERT_EQ(gx_create_or_reset_device(), GPU_OK);
    EXPECT_EQ(gpu_present_params().back_buffer_width, 640u);
    EXPECT_EQ(gpu_present_params().back_buffer_height, 480u);
}

TEST_F(DeviceTest, NoResetWhileTheTargetsStillExist)
{
    ASSERT_EQ(gx_init_device(), GPU_OK);
    // Start-up's own commands are removed, so the count of resets below covers only the refused
    // call. The refusal leaves the state ready.
    gpu_recording_clear();
    EXPECT_EQ(gx_create_or_reset_device(), GPU_ERR_INVALIDCALL);
    EXPECT_EQ(device_state.load(), GX_DEVICE_READY);
    EXPECT_EQ(count_ops(GpuOp::reset_device), 0u);
}

// ---------------------------------------------------------------- loss and recovery

struct DeviceLossTest : DeviceTest {
    // Holds the filter file that start-up looks for, in a data folder that lives as long as the
    // test.
    TempDataDir data;

    void SetUp() override
    {
        DeviceTest::SetUp();
        files_set_data_root(data.data);
        // The filter effect exists when its file does; its contents are not read.
        data.write("data/filter.obj", "effect");
        // The file, the data root and the setting must all be in place before gx_init_device,
        // since the effect is expected to exist as soon as it returns.
        cfg_filter = 1;
        gx_take_settings();
        ASSERT_EQ(gx_init_device(), GPU_OK);
        ASSERT_NE(gx_effect, nullptr);
        ASSERT_EQ(frame(), GX_DEVICE_READY);
    }

    // Lost at the next present; the game's side releases what it holds.
    void lose_and_release()
    {
        // Setting the flag changes nothing in the game's state yet; the present inside frame()
        // notices the loss. The state then reads 6, the style bit 4 and the resource bit 2 without
        // the usable bit, and the release takes it down to 4.
        gpu_recording_set_lost(true);
        EXPECT_EQ(frame(), 6);
        EXPECT_EQ(device_lost.load(), 1);
        EXPECT_TRUE(gpu_effect_is_lost(gx_effect));
        gx_release_device_resources();
        EXPECT_EQ(device_state.load(), 4);
        EXPECT_EQ(gx_main_target, nullptr);
        EXPECT_EQ(gx_filter_target_a, nullptr);
    }

    // The gate's reload: the targets come back and frames run again.
    void reload()
    {
        // The device must be usable again by now. This call adds the resource bit to state 5, and
        // the filter chosen before the loss is expected to work again without the settings being
        // taken anew.
        gx_create_targets();
        EXPECT_EQ(device_state.load(), GX_DEVICE_READY);
        EXPECT_NE(gx_main_target, nullptr);
        EXPECT_EQ(frame(), GX_DEVICE_READY);
        EXPECT_EQ(gx_filter, 1);
        EXPECT_NE(gx_filter_technique, 0u);
    }
};

TEST_F(DeviceLossTest, ALostDeviceIsReleasedByThePollAndCreatedAgainOnceItCanBe)
{
    lose_and_release();

    // While still lost, a poll gives the device up (and the window style with
    // it); the next ones try to create it.
    gx_check_device();
    EXPECT_FALSE(gpu_device_exists());
    EXPECT_EQ(device_state.load(), 0);
    gx_check_device();
    EXPECT_FALSE(gpu_device_exists());
    EXPECT_EQ(device_state.load() & GX_DEVICE_USABLE, 0);

    // From here creation can succeed, so one more poll is enough to bring the device back and to
    // clear the effect's lost mark.
    gpu_recording_set_lost(false);
    gx_check_device();
    EXPECT_TRUE(gpu_device_exists());
    // Usable and styled, resources still to load.
    EXPECT_EQ(device_state.load(), 5);
    EXPECT_FALSE(gpu_effect_is_lost(gx_effect));
    // A usable device is left alone.
    gpu_recording_clear();
    gx_check_device();
    // Neither a creation nor a reset may be recorded, since either would throw away a working
    // device.
    EXPECT_EQ(count_ops(GpuOp::create_device) + count_ops(GpuOp::reset_device), 0u);

    reload();
}

TEST_F(DeviceLossTest, ADeviceThatCanBeResetIsResetByThePoll)
{
    lose_and_release();

    // The recovery's reset fails while the device is still lost; state bits stay.
    EXPECT_EQ(gx_reset_device(), GPU_ERR_DEVICELOST);
    EXPECT_EQ(device_state.load(), 4);

    gpu_recording_set_lost(false);
    // This answer is what separates the two recoveries: a device that can be reset is kept and
    // reset, while one that is still lost is given up and created anew.
    EXPECT_EQ(gpu_test_cooperative_level(), GPU_ERR_DEVICENOTRESET);
    gpu_recording_clear();
    gx_check_device();
    EXPECT_TRUE(gpu_device_exists());
    EXPECT_EQ(count_ops(GpuOp::reset_device), 1u);
    EXPECT_EQ(count_ops(GpuOp::create_device), 0u);
    // Usable; the window style is applied by the window thread afterwards.
    EXPECT_EQ(device_state.load(), GX_DEVICE_USABLE);
    // Stands in for the window thread: the reset dropped the style bit, and this adds it again, 1
    // + 4 = 5.
    gx_apply_window_style();
    EXPECT_EQ(device_state.load(), 5);

    reload();
}

TEST_F(DeviceLossTest, TheBootPresentsReportALostDeviceToo)
{
    gpu_recording_set_lost(true);
    gx_present_without_mask();
    EXPECT_EQ(device_state.load(), 6);
    EXPECT_EQ(device_lost.load(), 1);
    EXPECT_TRUE(gpu_effect_is_lost(gx_effect));

    // The state is put back by hand while the recorder stays lost, so the second way of presenting
    // meets the same loss. The effect's mark is cleared as well, or the last check could not tell
    // whether gx_present had set it.
    device_state.store(GX_DEVICE_READY);
    device_lost.store(0);
    gpu_effect_on_reset_device(gx_effect);
    gx_begin_frame();
    gx_present();
    EXPECT_EQ(device_state.load(), 6);
    EXPECT_EQ(device_lost.load(), 1);
    // The loading screen's own present leaves the effect alone.
    EXPECT_FALSE(gpu_effect_is_lost(gx_effect));
}

TEST_F(DeviceLossTest, ReleasingEverythingAtShutdownLeavesNoDevice)
{
    // Goes further than the release after a loss: the effect and the mode table go too, and the
    // count falls to 0 with the table so that no index into it is valid.
    gx_release_all();
    EXPECT_FALSE(gpu_device_exists());
    EXPECT_EQ(gx_effect, nullptr);
    EXPECT_EQ(gx_main_target, nullptr);
    EXPECT_EQ(gx_mode_table, nullptr);
    EXPECT_EQ(gx_mode_count, 0);
}

}  // namespace
