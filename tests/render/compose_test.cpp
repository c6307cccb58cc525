// The end-of-frame composition on the recording executor: the fit-mode layouts
// and side panels, the copies into the back buffer, the composition quad with
// the overlay's offset and tint, the filter pass, and the render-target binding.
#include <cstring>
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

// Sets up the composition on a device that records commands, runs a frame and searches the
// recorded list for the expected targets, rectangles, vertices and states. A frame goes from the
// game target through the composition quad into filter target A, through the effect into target B
// when a filter is on, and from there by stretched copies into the back buffer. The state lives in
// globals, so it is reset before and after each test. A test calls device() first and then changes
// settings, except for the filter, which can be chosen beforehand so that device creation picks it
// up.
struct ComposeTest : ::testing::Test {
    void SetUp() override { render_reset_all(); }
    void TearDown() override { render_reset_all(); }

    // A usable recording device with a back buffer of the given size and the
    // composition's targets on it.
    static void device(uint32_t width, uint32_t height)
    {
        gpu_shutdown();
        gpu_start_recording();
        render_ready_device(width, height, true);
    }
};

// ---------------------------------------------------------------- layout

TEST_F(ComposeTest, FitModesPlaceThePictureAndTheSidePanels)
{
    // At 1920 x 1080 the whole-number scale is 2, the lower of 3 and 2.25 without its fraction, so
    // the picture is 1280 x 960 and the offsets are (1920 - 1280) / 2 = 320 and (1080 - 960) / 2 =
    // 60. A panel is half of a 320 x 540 picture scaled to the screen height: at 768 high, 160 x
    // 768 / 540 = 227.6, cut to 227.
    const struct {
        const char* name;
        uint32_t width, height;
        uint8_t fit;
        float scale_x, scale_y, offset_x, offset_y;
        uint8_t panels;
        GpuRect dest_left, dest_right;
        int32_t src_left_from, src_right_to;
        GpuRect copy;
    } cases[] = {
        {"1920 x 1080 whole-number scale: panels fill the bars with whole halves", 1920, 1080, 0, 2.0f, 2.0f, 320.0f,
         60.0f, 1, {0, 0, 320, 1080}, {1600, 0, 1920, 1080}, 0, 320, {320, 60, 1600, 1020}},
        {"1920 x 1080 aspect fit: bars narrower than a panel take its inner part", 1920, 1080, 1, 2.25f, 2.25f,
         240.0f, 0.0f, 1, {0, 0, 240, 1080}, {1680, 0, 1920, 1080}, 40, 280, {240, 0, 1680, 1080}},
        {"1920 x 1080 stretch: never panels", 1920, 1080, 2, 3.0f, 2.25f, 0.0f, 0.0f, 0, {}, {}, 0, 320,
         {0, 0, 1920, 1080}},
        {"1280 x 768 whole-number scale: a panel 227 wide", 1280, 768, 0, 1.0f, 1.0f, 320.0f, 144.0f, 1,
         {0, 0, 227, 768}, {1053, 0, 1280, 768}, 0, 320, {320, 144, 960, 624}},
        {"1280 x 1024 aspect fit: no bar at the sides, no panels", 1280, 1024, 1, 2.0f, 2.0f, 0.0f, 32.0f, 0, {}, {},
         0, 320, {0, 32, 1280, 992}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        render_reset_all();
        device(c.width, c.height);
        render_select_mask();
        gx_set_fit_mode(c.fit);
        EXPECT_EQ(gx_fit_mode, c.fit);
        EXPECT_EQ(gx_scale_x, c.scale_x);
        EXPECT_EQ(gx_scale_y, c.scale_y);
        EXPECT_EQ(gx_offset_x, c.offset_x);
        EXPECT_EQ(gx_offset_y, c.offset_y);
        EXPECT_EQ(gx_panels_on, c.panels);
        if (c.panels) {
            EXPECT_TRUE(same_rect(gx_panel_dest_left, c.dest_left));
            EXPECT_TRUE(same_rect(gx_panel_dest_right, c.dest_right));
            // The two halves meet at 160 and are trimmed at their outer edges. A bar of 240 at
            // panel scale 2 has room for 120 source pixels, so the left half starts at 40 and the
            // right one ends at 280.
            EXPECT_TRUE(same_rect(gx_panel_src_left, GpuRect{c.src_left_from, 0, 160, 540}));
            EXPECT_TRUE(same_rect(gx_panel_src_right, GpuRect{160, 0, c.src_right_to, 540}));
        }

        // The frame's copies into the back buffer: the picture, then the panels.
        std::vector<GpuRecordedCommand> copies = only(render_frame(), GpuOp::stretch_rect);
        ASSERT_EQ(copies.size(), c.panels ? 3u : 1u);
        EXPECT_EQ(copies[0].texture, gx_filter_target_a);
        EXPECT_EQ(copies[0].texture2, nullptr);
        EXPECT_TRUE(same_rect(copies[0].rect, GpuRect{0, 0, 640, 480}));
        EXPECT_TRUE(same_rect(copies[0].rect2, c.copy));
        EXPECT_EQ(copies[0].a, uint32_t(GPU_TEXF_LINEAR));
        if (c.panels) {
            EXPECT_EQ(copies[1].texture, gx_mask_texture.d3d_texture);
            EXPECT_TRUE(same_rect(copies[1].rect, gx_panel_src_left));
            EXPECT_TRUE(same_rect(copies[1].rect2, c.dest_left));
            EXPECT_TRUE(same_rect(copies[2].rect, gx_panel_src_right));
            EXPECT_TRUE(same_rect(copies[2].rect2, c.dest_right));
        }
    }
}

TEST_F(ComposeTest, PanelsAreCopiedOnlyWhileAPictureIsSelected)
{
    device(1920, 1080);
    render_select_mask();
    // The layout flag gx_panels_on stays 1 while no picture is selected. The copies need both
    // flags, so changing the selection does not call for a new layout.
    gx_mask_present = 0;
    EXPECT_EQ(gx_panels_on, 1);
    EXPECT_EQ(only(render_frame(), GpuOp::stretch_rect).size(), 1u);
    // The boot loading screen shows none even with one selected.
    gx_mask_present = 1;
    // The copies of the frame above are dropped, so that the count covers this present alone.
    gpu_recording_clear();
    gx_present_without_mask();
    EXPECT_EQ(only(gpu_recorded_commands(), GpuOp::stretch_rect).size(), 1u);
    // The call leaves panels out of its own frame without losing the selection, so later frames
    // show them again.
    EXPECT_EQ(gx_mask_present, 1);
}

TEST_F(ComposeTest, FitModeValuesAboveTwo)
{
    device(640, 480);
    const uint8_t given[] = {0, 1, 2, 3, 4, 7, 255};
    const uint8_t taken[] = {0, 1, 2, 2, 0, 0, 0};
    // sizeof gives the number of entries here because each is one byte wide.
    for (size_t i = 0; i < sizeof given; i++) {
        gx_set_fit_mode(given[i]);
        EXPECT_EQ(gx_fit_mode, taken[i]) << int(given[i]);
    }
}

TEST_F(ComposeTest, TheOverlaySizeScalesThePicturesCopy)
{
    device(1920, 1080);
    gx_set_fit_mode(GX_FIT_INTEGER);
    // Half the usual size at scale 2 gives a copy of 640 x 480. The corner stays at the layout's
    // (320, 60), so a smaller overlay size shrinks the picture toward the top left instead of
    // centring it.
    gx_comp_size = GxCompSize{320.0f, 240.0f};
    std::vector<GpuRecordedCommand> copies = only(render_frame(), GpuOp::stretch_rect);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(same_rect(copies[0].rect2, GpuRect{320, 60, 960, 540}));
}

// ---------------------------------------------------------------- the composition quad

TEST_F(ComposeTest, TheOverlayMovesAndTintsTheGameTargetIntoFilterTargetA)
{
    device(640, 480);
    fade_set_overlay_state(5.0f, -3.0f, 640.0f, 480.0f, 0, 10, 20, 30, 200);
    screen_shake_offset = ShakeOffset{2.0f, 4.0f};
    gx_hand_over_overlay();
    EXPECT_EQ(gx_comp_stage, 4);
    // The overlay's offset and the shake are added: 5 + 2 = 7 across and -3 + 4 = 1 down.
    EXPECT_EQ(gx_comp_offset.x, 7.0f);
    EXPECT_EQ(gx_comp_offset.y, 1.0f);

    const std::vector<GpuRecordedCommand> all = render_frame();
    // Into A, cleared to black, from the game target, subtracting the colour.
    size_t at = 0;
    while (at < all.size() && !(all[at].op == GpuOp::set_render_target && all[at].texture == gx_filter_target_a))
        at++;
    ASSERT_LT(at, all.size());
    ASSERT_EQ(all[at + 1].op, GpuOp::clear);
    EXPECT_EQ(all[at + 1].b, 0xFF000000u);
    bool subtract = false, textured = false;
    const GpuRecordedCommand* draw = nullptr;
    // One pass gathers three facts: the last texture set on stage 0 before A was bound, the last
    // colour operation between that binding and the first draw, and the draw itself. Once `draw`
    // is set, later states and draws are ignored.
    for (size_t i = 0; i < all.size(); i++) {
        const GpuRecordedCommand& c = all[i];
        if (c.op == GpuOp::set_texture && c.a == 0 && i < at) textured = c.texture == gx_main_target;
        if (c.op == GpuOp::set_texture_stage_state && c.a == 0 && c.b == GPU_TSS_COLOROP && i > at && !draw)
            subtract = c.c == GPU_TOP_SUBTRACT;
        if (c.op == GpuOp::draw_primitive && i > at && !draw) draw = &c;
    }
    EXPECT_TRUE(textured);
    EXPECT_TRUE(subtract);
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->a, uint32_t(GPU_PT_TRIANGLEFAN));
    ASSERT_EQ(draw->vertices.size(), 4u);
    // The corners are the offset (7, 1) and that plus 640 x 480, each moved back by half a pixel
    // so that texels line up with pixels: 7 - 0.5 = 6.5 and 7 + 640 - 0.5 = 646.5.
    const float xs[4] = {6.5f, 646.5f, 646.5f, 6.5f}, ys[4] = {0.5f, 0.5f, 480.5f, 480.5f};
    const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(draw->vertices[i].x, xs[i]) << i;
        EXPECT_EQ(draw->vertices[i].y, ys[i]) << i;
        // The overlay colour packed as alpha, red, green, blue: 200, 10, 20 and 30 are C8, 0A, 14
        // and 1E.
        EXPECT_EQ(draw->vertices[i].colour, 0xC80A141Eu) << i;
        EXPECT_EQ(draw->vertices[i].u, us[i]) << i;
        EXPECT_EQ(draw->vertices[i].v, vs[i]) << i;
    }
    // Afterwards stage 0 adds again, whatever the cache held.
    EXPECT_EQ(gx_stage_preset, 2);
    const std::vector<GpuRecordedCommand> stage = only(all, GpuOp::set_texture_stage_state);
    ASSERT_FALSE(stage.empty());
    // The last stage state of the frame has to be the add, or whatever is drawn next would still
    // have its colour subtracted.
    EXPECT_EQ(stage.back().c, uint32_t(GPU_TOP_ADD));
    EXPECT_EQ(only(all, GpuOp::present).size(), 1u);
}

TEST_F(ComposeTest, TheHandOverAddsInAddModeAndKeepsTheSelectedPresets)
{
    device(640, 480);
    // These presets differ from the composition's own stage, 5 for add mode against 4 for
    // subtract, so the checks at the end would notice a hand-over that selected its stage right
    // away.
    gx_set_blend_preset(5);
    gx_set_texture_stage_preset(1);
    fade_set_overlay_state(0.0f, 0.0f, 600.0f, 400.0f, 1, 255, 128, 0, 255);
    gx_hand_over_overlay();
    EXPECT_EQ(gx_comp_stage, 5);
    EXPECT_EQ(gx_comp_colour.alpha, 255);
    EXPECT_EQ(gx_comp_colour.red, 255);
    EXPECT_EQ(gx_comp_colour.green, 128);
    EXPECT_EQ(gx_comp_colour.blue, 0);
    EXPECT_EQ(gx_comp_size.width, 600.0f);
    EXPECT_EQ(gx_comp_size.height, 400.0f);
    EXPECT_EQ(gx_blend_preset, 5);
    EXPECT_EQ(gx_stage_preset, 1);
}

// ---------------------------------------------------------------- the filter

struct ComposeFilterTest : ComposeTest {
    TempDataDir data;
    void SetUp() override
    {
        ComposeTest::SetUp();
        files_set_data_root(data.data);
        // The file has to be there before a test calls device(), because the effect is created
        // along with the device's resources. Its content does not matter to the recording device.
        data.write("data/filter.obj", "x");
    }
};

TEST_F(ComposeFilterTest, TheFilterSettingPicksATechniqueOnlyWithTheEffect)
{
    device(640, 480);
    ASSERT_NE(gx_effect, nullptr);
    EXPECT_EQ(gpu_effect_get_float(gx_effect, GPU_EFFECT_PARAM_WIDTH), 640.0f);
    EXPECT_EQ(gpu_effect_get_float(gx_effect, GPU_EFFECT_PARAM_HEIGHT), 480.0f);
    // The setting wraps around over the three choices 0 to 2, negative values included: 4 becomes
    // 1, 3 becomes 0 and -1 becomes 2.
    const struct {
        int32_t value;
        uint8_t filter;
        uint32_t technique;
    } cases[] = {{0, 0, 0}, {1, 1, GPU_EFFECT_TECHNIQUE_BLUR}, {2, 2, GPU_EFFECT_TECHNIQUE_SAL},
                 {4, 1, GPU_EFFECT_TECHNIQUE_BLUR}, {-1, 2, GPU_EFFECT_TECHNIQUE_SAL}, {3, 0, 0}};
    for (const auto& c : cases) {
        gx_set_filter(c.value);
        EXPECT_EQ(gx_filter, c.filter) << c.value;
        EXPECT_EQ(gx_filter_technique, c.technique) << c.value;
        if (c.technique != 0) {
            EXPECT_EQ(gx_filter_source, uint32_t(GPU_EFFECT_PARAM_SRCMAP)) << c.value;
        }
    }

    // Without the adapter's shaders the setting is ignored.
    gx_shaders_ok = 0;
    // The effect is still loaded at this point; the cleared shader flag alone turns the filter
    // off.
    gx_set_filter(1);
    EXPECT_EQ(gx_filter, 0);
    EXPECT_EQ(gx_filter_technique, 0u);
}

TEST_F(ComposeTest, WithoutTheEffectFileNoFilterRuns)
{
    // This fixture writes no filter file. The chosen setting survives the missing effect, but the
    // technique stays 0, and it is the technique that decides whether a pass is drawn.
    gx_filter = 2;
    device(640, 480);
    EXPECT_EQ(gx_effect, nullptr);
    EXPECT_EQ(gx_filter, 2);
    EXPECT_EQ(gx_filter_technique, 0u);
    EXPECT_TRUE(only(render_frame(), GpuOp::effect_draw).empty());
}

TEST_F(ComposeFilterTest, AFilterPassRunsFromAIntoBWhichIsCopied)
{
    // Set after SetUp, which resets it, and before device(), which picks the technique for it.
    gx_filter = 2;
    device(640, 480);
    const std::vector<GpuRecordedCommand> all = render_frame();
    const std::vector<GpuRecordedCommand> passes = only(all, GpuOp::effect_draw);
    ASSERT_EQ(passes.size(), 1u);
    const GpuRecordedCommand& pass = passes[0];
    EXPECT_EQ(pass.a, uint32_t(GPU_EFFECT_TECHNIQUE_SAL));
    EXPECT_EQ(pass.b, uint32_t(GPU_PT_TRIANGLEFAN));
    EXPECT_EQ(pass.c, 4u);
    EXPECT_EQ(pass.texture, gx_filter_target_a);
    float width, height;
    // The recorded words d and e carry the bits of two floats, so they are copied out rather than
    // converted as integers.
    std::memcpy(&width, &pass.d, 4);
    std::memcpy(&height, &pass.e, 4);
    EXPECT_EQ(width, 640.0f);
    EXPECT_EQ(height, 480.0f);
    // The fixed quad: clip space, v down from the top.
    ASSERT_EQ(pass.data.size(), 24u);
    // Four vertices of six floats: x, y, a depth of 0.1, u, v and a final 0. They run top left,
    // top right, bottom right, bottom left, the order a triangle fan needs.
    const float expected[24] = {-1, 1, 0.1f, 0, 0, 0, 1, 1, 0.1f, 1, 0, 0, 1, -1, 0.1f, 1, 1, 0, -1, -1, 0.1f, 0, 1, 0};
    for (int i = 0; i < 24; i++) {
        float f;
        std::memcpy(&f, &pass.data[i], 4);
        EXPECT_EQ(f, expected[i]) << i;
    }
    // Drawn into B, which is what reaches the back buffer.
    const GpuRecordedCommand* target = nullptr;
    // Stopping at the effect draw leaves the last binding made before it, which is the target the
    // pass draws into.
    for (const GpuRecordedCommand& c : all) {
        if (c.op == GpuOp::effect_draw) break;
        if (c.op == GpuOp::set_render_target) target = &c;
    }
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->texture, gx_filter_target_b);
    const std::vector<GpuRecordedCommand> copies = only(all, GpuOp::stretch_rect);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].texture, gx_filter_target_b);
}

// ---------------------------------------------------------------- binding

TEST_F(ComposeTest, TheFirstBindingOfAFrameClearsTheGameTarget)
{
    device(640, 480);
    gx_in_scene = 1;
    gx_reset_transform();
    gpu_recording_clear();
    gx_bind_main_target();
    // The second call finds the game target already bound and records neither a binding nor
    // another clear, so what has been drawn so far is kept.
    gx_bind_main_target();
    std::vector<GpuRecordedCommand> all = gpu_recorded_commands();
    ASSERT_EQ(only(all, GpuOp::set_render_target).size(), 1u);
    EXPECT_EQ(only(all, GpuOp::set_render_target)[0].texture, gx_main_target);
    EXPECT_EQ(only(all, GpuOp::clear).size(), 1u);

    // Another picture as target, then back to the game target without a clear.
    GpuTexture* picture = gpu_create_texture(640, 480, GPU_USAGE_RENDERTARGET, GPU_FMT_X8R8G8B8, GPU_POOL_DEFAULT);
    ASSERT_NE(picture, nullptr);
    gpu_recording_clear();
    gx_bind_texture_target(picture, true);
    gx_restore_main_target();
    // The flag asks for a clear: of the three bindings since the recording was emptied, just the
    // first one, with true, adds a clear.
    gx_bind_texture_target(picture, false);
    all = gpu_recorded_commands();
    const std::vector<GpuRecordedCommand> targets = only(all, GpuOp::set_render_target);
    ASSERT_EQ(targets.size(), 3u);
    EXPECT_EQ(targets[0].texture, picture);
    EXPECT_EQ(targets[1].texture, gx_main_target);
    EXPECT_EQ(targets[2].texture, picture);
    EXPECT_EQ(only(all, GpuOp::clear).size(), 1u);
    // The game target is bound again before the release, so that the released picture is not left
    // as the current target.
    gx_restore_main_target();
    gpu_release_texture(picture);

    // The next frame's start makes the binding clear again.
    gx_reset_transform();
    gpu_recording_clear();
    gx_bind_main_target();
    EXPECT_EQ(only(gpu_recorded_commands(), GpuOp::clear).size(), 1u);
}

TEST_F(ComposeTest, AfterTheCompositionRestoringTheGameTargetNeverPicksTheBackBuffer)
{
    device(640, 480);
    render_frame();
    // The composition drops the saved game surface, so a restore after it has nothing to bind and
    // must record nothing.
    EXPECT_EQ(gx_main_surface, nullptr);
    GpuTexture* picture = gpu_create_texture(640, 480, GPU_USAGE_RENDERTARGET, GPU_FMT_X8R8G8B8, GPU_POOL_DEFAULT);
    ASSERT_NE(picture, nullptr);
    gx_bind_texture_target(picture, true);
    // Emptied after the picture was bound, so any target change found below can only come from the
    // restore.
    gpu_recording_clear();
    gx_restore_main_target();
    EXPECT_TRUE(only(gpu_recorded_commands(), GpuOp::set_render_target).empty());
    gpu_release_texture(picture);
}

TEST_F(ComposeTest, NoTargetsWhileTheDeviceIsNotUsable)
{
    device(640, 480);
    // The targets made by device() are released first; otherwise the null check below would see
    // the old ones.
    gx_release_device_resources();
    device_state.store(0);
    gx_create_targets();
    EXPECT_EQ(gx_main_target, nullptr);
    EXPECT_EQ(device_state.load(), 0);
}

}  // namespace
