// The gpu command stream with the recording executor.
#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/gpu.h"
#include "platform/gpu_effect.h"
#include "support/png_writer.h"

namespace {

// Makes gpu calls and checks what comes back: the recorded commands, the pixels of a target, the
// result code or the text on stderr. The fixture starts the recording executor with a 640 x 480
// device and shuts it down afterwards, while the plain tests either manage the executor themselves
// or need none. Calls go into one list that all callers share, and a present ends a frame in it.
// The later tests build PNG files in memory and pass them to the loader or straight to the
// decoder.
GpuVertex vtx(float x, float y, uint32_t colour, float u = 0.0f, float v = 0.0f) {
    return GpuVertex{x, y, 0.0f, 1.0f, colour, u, v};
}

// Reduces the list to its operations, so one comparison checks both the order and that nothing
// extra was recorded.
std::vector<GpuOp> ops_of(const std::vector<GpuRecordedCommand>& cmds) {
    std::vector<GpuOp> ops;
    for (const auto& c : cmds) ops.push_back(c.op);
    return ops;
}

// Used as a difference of two counts. That works only while no present lies between them, because
// a present can drop an old frame from the list.
size_t recorded_count() { return gpu_recorded_commands().size(); }

class GpuRecordingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gpu_start_recording());
        // Creating the device is itself recorded, so a test that does not clear the list finds its
        // own first command at position 1.
        ASSERT_EQ(gpu_create_device(GpuPresentParams{640, 480, true, false, 0}), GPU_OK);
    }
    void TearDown() override { gpu_shutdown(); }
};

TEST_F(GpuRecordingTest, RecordsCommandsInOrderWithCopiedData) {
    GpuTexture* target = gpu_create_texture(640, 480, GPU_USAGE_RENDERTARGET, GPU_FMT_X8R8G8B8, GPU_POOL_DEFAULT);
    GpuTexture* picture = gpu_create_texture(2, 2, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED);
    ASSERT_NE(target, nullptr);
    ASSERT_NE(picture, nullptr);

    // Every pixel and every vertex colour has its own value, so a swapped or repeated element
    // would show in the comparisons below.
    uint32_t pixels[4] = {0x11111111, 0x22222222, 0x33333333, 0x44444444};
    ASSERT_EQ(gpu_update_texture(picture, GpuRect{0, 0, 2, 2}, pixels, 2), GPU_OK);
    GpuVertex quad[4] = {vtx(-0.5f, -0.5f, 0xFF000001), vtx(3.5f, -0.5f, 0xFF000002), vtx(3.5f, 3.5f, 0xFF000003),
                         vtx(-0.5f, 3.5f, 0xFF000004)};
    // The triangles 0, 1, 3 and 1, 2, 3 cover the same square as the fan, which is why both draws
    // can use the same four vertices.
    const uint32_t indices[6] = {0, 1, 3, 1, 2, 3};

    ASSERT_EQ(gpu_begin_scene(), GPU_OK);
    ASSERT_EQ(gpu_set_render_target(target), GPU_OK);
    ASSERT_EQ(gpu_clear(GPU_CLEAR_TARGET, 0xFF203040), GPU_OK);
    ASSERT_EQ(gpu_set_texture(0, picture), GPU_OK);
    ASSERT_EQ(gpu_set_render_state(GPU_RS_SRCBLEND, GPU_BLEND_SRCALPHA), GPU_OK);
    ASSERT_EQ(gpu_set_texture_stage_state(1, GPU_TSS_COLOROP, GPU_TOP_BLENDCURRENTALPHA), GPU_OK);
    ASSERT_EQ(gpu_set_sampler_state(0, GPU_SAMP_MINFILTER, GPU_TEXF_LINEAR), GPU_OK);
    // The count is of primitives, not vertices: a fan of 2 triangles takes 2 + 2 = 4 vertices.
    ASSERT_EQ(gpu_draw_primitive_up(GPU_PT_TRIANGLEFAN, 2, quad, sizeof(GpuVertex)), GPU_OK);
    // An indexed draw is told the number of vertices, 4, before the number of primitives, 2; the
    // six indices follow from 2 * 3.
    ASSERT_EQ(gpu_draw_indexed_primitive_up(GPU_PT_TRIANGLELIST, 4, 2, indices, quad, sizeof(GpuVertex)), GPU_OK);
    ASSERT_EQ(gpu_end_scene(), GPU_OK);
    // The stream holds copies: what the caller does with its memory now does not matter.
    std::memset(quad, 0, sizeof quad);
    std::memset(pixels, 0, sizeof pixels);
    ASSERT_EQ(gpu_present(), GPU_OK);

    const auto cmds = gpu_recorded_commands();
    const std::vector<GpuOp> expected = {
        GpuOp::create_device,    GpuOp::create_texture,   GpuOp::create_texture,
        GpuOp::update_texture,   GpuOp::begin_scene,      GpuOp::set_render_target,
        GpuOp::clear,            GpuOp::set_texture,      GpuOp::set_render_state,
        GpuOp::set_texture_stage_state, GpuOp::set_sampler_state, GpuOp::draw_primitive,
        GpuOp::draw_indexed_primitive, GpuOp::end_scene, GpuOp::present,
    };
    // Fatal, because the checks below read the list by position and a shorter list would be
    // indexed past its end.
    ASSERT_EQ(ops_of(cmds), expected);

    EXPECT_EQ(cmds[1].texture, target);
    EXPECT_EQ(cmds[1].a, 640u);
    EXPECT_EQ(cmds[1].c, GPU_USAGE_RENDERTARGET);
    EXPECT_EQ(cmds[3].data, (std::vector<uint32_t>{0x11111111, 0x22222222, 0x33333333, 0x44444444}));
    EXPECT_EQ(cmds[6].b, 0xFF203040u);
    EXPECT_EQ(cmds[7].texture, picture);
    EXPECT_EQ(cmds[9].a, 1u);
    EXPECT_EQ(cmds[9].c, GPU_TOP_BLENDCURRENTALPHA);

    // The caller's array was zeroed before the present, so 3.5 and 0xFF000004 can only come from
    // the copy taken at the call.
    const GpuRecordedCommand& fan = cmds[11];
    EXPECT_EQ(fan.a, GPU_PT_TRIANGLEFAN);
    EXPECT_EQ(fan.b, 2u);
    ASSERT_EQ(fan.vertices.size(), 4u);
    EXPECT_EQ(fan.vertices[2].x, 3.5f);
    EXPECT_EQ(fan.vertices[3].colour, 0xFF000004u);
    const GpuRecordedCommand& list = cmds[12];
    EXPECT_EQ(list.indices, (std::vector<uint32_t>{0, 1, 3, 1, 2, 3}));
    ASSERT_EQ(list.vertices.size(), 4u);
    EXPECT_EQ(list.vertices[1].colour, 0xFF000002u);
}

TEST_F(GpuRecordingTest, KeepsTheLastThreeFramesAndTheOneUnderWay) {
    // Each frame is marked by its number as the clear colour. After five presents frames 0 and 1
    // are gone and 2, 3 and 4 remain.
    for (uint32_t frame = 0; frame < 5; ++frame) {
        gpu_clear(GPU_CLEAR_TARGET, frame);
        ASSERT_EQ(gpu_present(), GPU_OK);
    }
    // No present follows, so this clear belongs to the unfinished frame, which is listed after the
    // three finished ones.
    gpu_clear(GPU_CLEAR_TARGET, 99);
    std::vector<uint32_t> clears;
    for (const auto& c : gpu_recorded_commands())
        if (c.op == GpuOp::clear) clears.push_back(c.b);
    EXPECT_EQ(clears, (std::vector<uint32_t>{2, 3, 4, 99}));

    // Drops the finished frames and the one under way alike.
    gpu_recording_clear();
    EXPECT_EQ(recorded_count(), 0u);
}

TEST_F(GpuRecordingTest, ReadBackFollowsClearsUploadsAndCopies) {
    GpuTexture* target = gpu_create_texture(4, 2, GPU_USAGE_RENDERTARGET, GPU_FMT_X8R8G8B8, GPU_POOL_DEFAULT);
    GpuTexture* capture = gpu_create_texture(4, 2, GPU_USAGE_RENDERTARGET, GPU_FMT_X8R8G8B8, GPU_POOL_DEFAULT);
    // The filler is neither black nor any colour used below, so a read that reports success
    // without writing would be noticed.
    std::vector<uint32_t> out(8, 0xDEADBEEF);

    // A new target reads opaque black.
    ASSERT_EQ(gpu_read_pixels(target, out.data(), out.size()), GPU_OK);
    EXPECT_EQ(out, std::vector<uint32_t>(8, 0xFF000000u));

    // The clear stays inside the viewport; targets have no alpha.
    gpu_set_render_target(target);
    // No viewport has been set since the target was bound, so this clear reaches all eight texels.
    // The top byte is 00 but reads back as FF.
    gpu_clear(GPU_CLEAR_TARGET, 0x00112233);
    // Starts at column 2 of row 1 and is 2 wide and 1 high, so the second clear touches only
    // texels 6 and 7.
    gpu_set_viewport(GpuViewport{2, 1, 2, 1, 0.0f, 1.0f});
    gpu_clear(GPU_CLEAR_TARGET, 0x00AABBCC);
    const uint32_t row[2] = {0x00000001, 0x00000002};
    // The rectangle is two columns wide from -1, so the first source value falls outside and the
    // second lands in column 0, giving 0xFF000002. The upload is not held back by the viewport,
    // which covers only row 1.
    gpu_update_texture(target, GpuRect{-1, 0, 1, 1}, row, 2);  // clipped to the texture's first column
    ASSERT_EQ(gpu_read_pixels(target, out.data(), out.size()), GPU_OK);
    EXPECT_EQ(out, (std::vector<uint32_t>{0xFF000002, 0xFF112233, 0xFF112233, 0xFF112233,  //
                                          0xFF112233, 0xFF112233, 0xFFAABBCC, 0xFFAABBCC}));

    // A copy to a capture target at the same size is exact; the back buffer too.
    ASSERT_EQ(gpu_stretch_rect(target, nullptr, capture, nullptr, GPU_TEXF_POINT), GPU_OK);
    std::vector<uint32_t> copy(8);
    ASSERT_EQ(gpu_read_pixels(capture, copy.data(), copy.size()), GPU_OK);
    EXPECT_EQ(copy, out);

    // Takes the two 0xFFAABBCC texels of row 1 to columns 10 and 11 of row 20. Both rectangles are
    // 2 x 1, so even the linear filter must keep the colours exactly.
    const GpuRect src{2, 1, 4, 2}, dst{10, 20, 12, 21};
    ASSERT_EQ(gpu_stretch_rect(target, &src, nullptr, &dst, GPU_TEXF_LINEAR), GPU_OK);
    std::vector<uint32_t> back(640 * 480);
    ASSERT_EQ(gpu_read_pixels(nullptr, back.data(), back.size()), GPU_OK);
    // The offset is row * width + column. Columns 9 and 12 must stay black, which shows that the
    // right edge of a rectangle is exclusive.
    EXPECT_EQ(back[20 * 640 + 9], 0xFF000000u);
    EXPECT_EQ(back[20 * 640 + 10], 0xFFAABBCCu);
    EXPECT_EQ(back[20 * 640 + 11], 0xFFAABBCCu);
    EXPECT_EQ(back[20 * 640 + 12], 0xFF000000u);

    // A plain default-pool picture may be copied too (side panels are).
    GpuTexture* panel = gpu_create_texture(1, 1, 0, GPU_FMT_X8R8G8B8, GPU_POOL_DEFAULT);
    const uint32_t panel_px = 0x00445566;
    gpu_update_texture(panel, GpuRect{0, 0, 1, 1}, &panel_px, 1);
    // Twice as wide as the panel, so its single texel has to fill both pixels.
    const GpuRect panel_dst{0, 0, 2, 1};
    ASSERT_EQ(gpu_stretch_rect(panel, nullptr, nullptr, &panel_dst, GPU_TEXF_LINEAR), GPU_OK);
    ASSERT_EQ(gpu_read_pixels(nullptr, back.data(), back.size()), GPU_OK);
    EXPECT_EQ(back[0], 0xFF445566u);
    EXPECT_EQ(back[1], 0xFF445566u);
    gpu_release_texture(panel);

    gpu_release_texture(target);
    gpu_release_texture(capture);
}

TEST_F(GpuRecordingTest, LostDeviceIsReportedUntilReset) {
    // The device goes from working to lost, then to not reset, and back to working only through a
    // successful reset. The two textures are there to show which pool stands in the way of that
    // reset.
    const GpuPresentParams params{640, 480, true, false, 0};
    GpuTexture* target = gpu_create_texture(640, 480, GPU_USAGE_RENDERTARGET, GPU_FMT_X8R8G8B8, GPU_POOL_DEFAULT);
    GpuTexture* picture = gpu_create_texture(8, 8, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED);
    EXPECT_EQ(gpu_test_cooperative_level(), GPU_OK);
    EXPECT_EQ(gpu_present(), GPU_OK);

    gpu_recording_set_lost(true);
    EXPECT_EQ(gpu_test_cooperative_level(), GPU_ERR_DEVICELOST);
    EXPECT_EQ(gpu_present(), GPU_ERR_DEVICELOST);
    // While the display is lost even the reset is refused with the lost code, so a caller has to
    // keep asking for the level first.
    EXPECT_EQ(gpu_reset_device(params), GPU_ERR_DEVICELOST);
    std::vector<uint32_t> out(640 * 480);
    EXPECT_EQ(gpu_read_pixels(target, out.data(), out.size()), GPU_ERR_DEVICELOST);

    gpu_recording_set_lost(false);
    // With the display back, the level changes to "not reset", which tells the caller that a reset
    // may now be tried. Presenting still answers lost until it has succeeded.
    EXPECT_EQ(gpu_test_cooperative_level(), GPU_ERR_DEVICENOTRESET);
    EXPECT_EQ(gpu_present(), GPU_ERR_DEVICELOST);
    // Default-pool resources block the reset; managed ones do not.
    EXPECT_EQ(gpu_reset_device(params), GPU_ERR_INVALIDCALL);
    gpu_release_texture(target);
    // The managed picture is still alive here and does not block. The reset also takes new
    // parameters, a size of 800 x 600 and vsync on, which are read back below.
    EXPECT_EQ(gpu_reset_device(GpuPresentParams{800, 600, true, true, 0}), GPU_OK);
    EXPECT_EQ(gpu_test_cooperative_level(), GPU_OK);
    EXPECT_EQ(gpu_present(), GPU_OK);
    EXPECT_EQ(gpu_present_params().back_buffer_width, 800u);
    EXPECT_TRUE(gpu_present_params().vsync);

    // A device cannot be created while the display is lost.
    gpu_release_device();
    EXPECT_FALSE(gpu_device_exists());
    gpu_recording_set_lost(true);
    EXPECT_EQ(gpu_create_device(params), GPU_ERR_DEVICELOST);
    gpu_recording_set_lost(false);
    EXPECT_EQ(gpu_create_device(params), GPU_OK);
    EXPECT_EQ(gpu_test_cooperative_level(), GPU_OK);
    gpu_release_texture(picture);
}

// One filter-pass draw of prim_count primitives from a fresh effect.
int32_t effect_draw(uint32_t type, uint32_t prim_count, bool in_pass) {
    // 64 vertices are enough for the largest accepted draw, 21 * 3 = 63. The refused one of 22
    // triangles would need 66, so it must be turned down before the array is read.
    static const GpuEffectVertex quad[64] = {};
    GpuEffect* effect = gpu_create_effect("", 0);
    gpu_effect_set_technique(effect, GPU_EFFECT_TECHNIQUE_BLUR);
    gpu_effect_begin(effect, nullptr, 0);
    if (in_pass) gpu_effect_begin_pass(effect, 0);
    const int32_t r = gpu_effect_draw_primitive_up(effect, type, prim_count, quad, sizeof(GpuEffectVertex));
    gpu_effect_end(effect);
    gpu_release_effect(effect);
    return r;
}

struct RefusedCase {
    const char* name;
    // A std::function and not a plain pointer, because some of the cases capture the test's
    // triangle. The textures are passed in, so the other cases need no capture.
    std::function<int32_t(GpuTexture* target, GpuTexture* plain)> call;
    size_t recorded;  // commands the call may still record (set-up steps inside it)
};

TEST_F(GpuRecordingTest, RefusesWhatDirect3DRefusesAndRecordsNothing) {
    // The 64 x 32 target sets the limits used below: a viewport from 10 with width 55 ends at 65,
    // one column too far. For the 480 high back buffer, 470 + 11 = 481 is one row too far.
    GpuTexture* target = gpu_create_texture(64, 32, GPU_USAGE_RENDERTARGET, GPU_FMT_X8R8G8B8, GPU_POOL_DEFAULT);
    GpuTexture* plain = gpu_create_texture(8, 8, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED);
    const GpuVertex tri[3] = {vtx(0, 0, 0), vtx(1, 0, 0), vtx(0, 1, 0)};
    // Static, so the lambdas can use it without capturing it. It holds only four values, so the
    // reads that name it must be refused before a pixel is written.
    static uint32_t small[4];
    const RefusedCase cases[] = {
        {"viewport wider than the target",
         [](GpuTexture* t, GpuTexture*) {
             // Binding the target and unbinding it are the two commands this case may record. The
             // back buffer has to be bound again, because the next case measures its viewport
             // against it.
             gpu_set_render_target(t);
             const int32_t r = gpu_set_viewport(GpuViewport{10, 0, 55, 32, 0, 1});
             gpu_set_render_target(nullptr);
             return r;
         },
         2},
        {"viewport below the back buffer", [](GpuTexture*, GpuTexture*) { return gpu_set_viewport(GpuViewport{0, 470, 10, 11, 0, 1}); }, 0},
        {"plain texture as render target", [](GpuTexture*, GpuTexture* p) { return gpu_set_render_target(p); }, 0},
        {"read back a plain texture", [](GpuTexture*, GpuTexture* p) { return gpu_read_pixels(p, small, 64); }, 0},
        {"read back into a short buffer", [](GpuTexture* t, GpuTexture*) { return gpu_read_pixels(t, small, 4); }, 0},
        {"vertex stride other than 28",
         [&tri](GpuTexture*, GpuTexture*) { return gpu_draw_primitive_up(GPU_PT_TRIANGLELIST, 1, tri, 24); }, 0},
        {"no primitives",
         [&tri](GpuTexture*, GpuTexture*) { return gpu_draw_primitive_up(GPU_PT_TRIANGLELIST, 0, tri, 28); }, 0},
        {"unknown primitive type", [&tri](GpuTexture*, GpuTexture*) { return gpu_draw_primitive_up(7, 1, tri, 28); }, 0},
        {"index past the vertices",
         [&tri](GpuTexture*, GpuTexture*) {
             // Three vertices allow the indices 0 to 2, so 3 is the first one out of range.
             const uint32_t idx[3] = {0, 1, 3};
             return gpu_draw_indexed_primitive_up(GPU_PT_TRIANGLELIST, 3, 1, idx, tri, 28);
         },
         0},
        {"texture stage 2", [](GpuTexture*, GpuTexture* p) { return gpu_set_texture(2, p); }, 0},
        {"stage state of stage 2",
         [](GpuTexture*, GpuTexture*) { return gpu_set_texture_stage_state(2, GPU_TSS_COLOROP, GPU_TOP_ADD); }, 0},
        {"sampler 2", [](GpuTexture*, GpuTexture*) { return gpu_set_sampler_state(2, GPU_SAMP_MAGFILTER, 1); }, 0},
        {"end scene outside a scene", [](GpuTexture*, GpuTexture*) { return gpu_end_scene(); }, 0},
        {"scene begun twice",
         [](GpuTexture*, GpuTexture*) {
             // The first begin and the end are valid and recorded; the refused second begin is
             // not. Ending the scene matters, as the cases share one device and an open scene
             // would carry over.
             gpu_begin_scene();
             const int32_t r = gpu_begin_scene();
             gpu_end_scene();
             return r;
         },
         2},
        {"copy onto itself", [](GpuTexture* t, GpuTexture*) { return gpu_stretch_rect(t, nullptr, t, nullptr, 1); }, 0},
        {"copy from a managed texture",
         [](GpuTexture*, GpuTexture* p) { return gpu_stretch_rect(p, nullptr, nullptr, nullptr, 1); }, 0},
        {"copy into a plain texture",
         [](GpuTexture* t, GpuTexture* p) { return gpu_stretch_rect(t, nullptr, p, nullptr, 1); }, 0},
        {"copy rectangle outside the source",
         [](GpuTexture* t, GpuTexture*) {
             // The source is 64 wide, so a right edge of 65 is one column outside it.
             const GpuRect r{0, 0, 65, 32};
             return gpu_stretch_rect(t, &r, nullptr, nullptr, 1);
         },
         0},
        {"copy with an unknown filter",
         [](GpuTexture* t, GpuTexture*) { return gpu_stretch_rect(t, nullptr, nullptr, nullptr, 3); }, 0},
        {"upload pitch below the rectangle width",
         [](GpuTexture*, GpuTexture* p) { return gpu_update_texture(p, GpuRect{0, 0, 4, 1}, small, 3); }, 0},
        {"second device", [](GpuTexture*, GpuTexture*) { return gpu_create_device(GpuPresentParams{640, 480, true, false, 0}); }, 0},
        {"filter draw outside a pass", [](GpuTexture*, GpuTexture*) { return effect_draw(GPU_PT_TRIANGLESTRIP, 2, false); }, 0},
        {"filter draw of lines", [](GpuTexture*, GpuTexture*) { return effect_draw(GPU_PT_LINELIST, 2, true); }, 0},
        {"filter draw of no triangles", [](GpuTexture*, GpuTexture*) { return effect_draw(GPU_PT_TRIANGLELIST, 0, true); }, 0},
        {"filter draw past its vertex limit",
         [](GpuTexture*, GpuTexture*) { return effect_draw(GPU_PT_TRIANGLELIST, 22, true); }, 0},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = recorded_count();
        EXPECT_EQ(c.call(target, plain), GPU_ERR_INVALIDCALL);
        // A refused call must leave no trace in the stream, so the count may grow only by the
        // valid steps the case itself takes.
        EXPECT_EQ(recorded_count(), before + c.recorded);
    }
    // The filter limit is one pass's worth of triangles, not fewer.
    const size_t before = recorded_count();
    EXPECT_EQ(effect_draw(GPU_PT_TRIANGLELIST, 21, true), GPU_OK);
    // Just one command more: the steps around the filter draw record nothing, so the zero counts
    // of the refused filter draws above are meaningful.
    EXPECT_EQ(recorded_count(), before + 1);
}

TEST_F(GpuRecordingTest, RefusesUnusableTextures) {
    struct Case {
        const char* name;
        uint32_t w, h, usage, format, pool;
    };
    // Each row breaks a single rule and is otherwise acceptable, so a null result can be put down
    // to that rule. A new row should keep to this.
    const Case cases[] = {
        {"no width", 0, 8, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED},
        {"too high", 8, 8193, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED},
        {"render target outside the default pool", 8, 8, GPU_USAGE_RENDERTARGET, GPU_FMT_X8R8G8B8, GPU_POOL_MANAGED},
        // The gl executor keeps alpha 1 in every target: one with alpha could not keep it.
        {"render target with an alpha channel", 8, 8, GPU_USAGE_RENDERTARGET, GPU_FMT_A8R8G8B8, GPU_POOL_DEFAULT},
        {"unknown format", 8, 8, 0, 23, GPU_POOL_MANAGED},
        {"unknown usage", 8, 8, 0x8, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED},
        {"unknown pool", 8, 8, 0, GPU_FMT_A8R8G8B8, 2},
    };
    const size_t before = recorded_count();
    for (const Case& c : cases) EXPECT_EQ(gpu_create_texture(c.w, c.h, c.usage, c.format, c.pool), nullptr) << c.name;
    // Counted once after all rows, so a create command recorded by any of them would show.
    EXPECT_EQ(recorded_count(), before);
}

// Drawing code of its own (the system font) puts back what it changed, so the
// stream answers what a state holds, as Direct3D's Get*State calls do.
TEST_F(GpuRecordingTest, StatesReadBackAsLastSetOrAsAFreshDeviceHasThem) {
    struct Case {
        const char* name;
        bool stage;  // a texture-stage state, else a render state
        // The index is the texture stage and is not used for render states; the last value is what
        // a new device must answer.
        uint32_t index, type, fresh;
    };
    const Case cases[] = {
        {"source blend", false, 0, GPU_RS_SRCBLEND, GPU_BLEND_ONE},
        {"destination blend", false, 0, GPU_RS_DESTBLEND, GPU_BLEND_ZERO},
        {"blending", false, 0, GPU_RS_ALPHABLENDENABLE, 0},
        {"culling", false, 0, GPU_RS_CULLMODE, GPU_CULL_CCW},
        {"texture factor", false, 0, GPU_RS_TEXTUREFACTOR, 0xFFFFFFFFu},
        {"stage 0 colour", true, 0, GPU_TSS_COLOROP, GPU_TOP_MODULATE},
        {"stage 0 alpha", true, 0, GPU_TSS_ALPHAOP, GPU_TOP_SELECTARG1},
        {"stage 1 colour", true, 1, GPU_TSS_COLOROP, GPU_TOP_DISABLE},
        {"stage 1 argument 2", true, 1, GPU_TSS_COLORARG2, GPU_TA_CURRENT},
    };
    // The value starts as a marker that matches no expected answer, so a getter that returns
    // success without writing would fail the comparison.
    auto get = [](const Case& c) {
        uint32_t v = 0xDEADBEEF;
        const int32_t r = c.stage ? gpu_get_texture_stage_state(c.index, c.type, &v) : gpu_get_render_state(c.type, &v);
        EXPECT_EQ(r, GPU_OK);
        return v;
    };
    GpuTexture* picture = gpu_create_texture(4, 4, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED);
    testing::internal::CaptureStderr();  // 0x21 is no value the gl executor knows
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fresh value has to be read before the state is changed. Each row has a state of its
        // own, so an earlier row cannot have altered it.
        EXPECT_EQ(get(c), c.fresh);
        if (c.stage) gpu_set_texture_stage_state(c.index, c.type, 0x21);
        else gpu_set_render_state(c.type, 0x21);
        EXPECT_EQ(get(c), 0x21u);
    }
    testing::internal::GetCapturedStderr();
    GpuTexture* bound = nullptr;
    ASSERT_EQ(gpu_get_texture(1, &bound), GPU_OK);
    EXPECT_EQ(bound, nullptr);
    gpu_set_texture(1, picture);
    // Reads the binding back through the same variable that held null, so the match shows the
    // getter wrote to it.
    gpu_get_texture(1, &bound);
    EXPECT_EQ(bound, picture);
    // A released texture is no longer bound, as on the executors.
    gpu_release_texture(picture);
    gpu_get_texture(1, &bound);
    EXPECT_EQ(bound, nullptr);

    // A reset gives a fresh device's states back.
    ASSERT_EQ(gpu_reset_device(GpuPresentParams{640, 480, true, false, 0}), GPU_OK);
    for (const Case& c : cases) EXPECT_EQ(get(c), c.fresh) << c.name;

    uint32_t v = 0;
    // The refusals cover a stage past the second, a missing place for the answer, a state number
    // out of range and, last, a device that is gone.
    EXPECT_EQ(gpu_get_texture_stage_state(2, GPU_TSS_COLOROP, &v), GPU_ERR_INVALIDCALL);
    EXPECT_EQ(gpu_get_texture(2, &bound), GPU_ERR_INVALIDCALL);
    EXPECT_EQ(gpu_get_render_state(GPU_RS_SRCBLEND, nullptr), GPU_ERR_INVALIDCALL);
    EXPECT_EQ(gpu_get_render_state(256, &v), GPU_ERR_INVALIDCALL);
    gpu_release_device();
    EXPECT_EQ(gpu_get_render_state(GPU_RS_SRCBLEND, &v), GPU_ERR_INVALIDCALL);
}

// States the gl executor cannot reproduce are still recorded (the call is
// valid), but said once per state and value instead of vanishing on screen.
TEST_F(GpuRecordingTest, StatesTheGlExecutorDoesNotEmulateAreReportedOnce) {
    struct Case {
        const char* name;
        // A plain function pointer, so the setters below cannot capture anything; the stage and
        // the sampler they address are fixed inside them.
        int32_t (*set)(uint32_t type, uint32_t value);
        uint32_t type, value;
        const char* line;  // null: emulated, nothing said
    };
    auto rs = [](uint32_t type, uint32_t value) { return gpu_set_render_state(type, value); };
    auto ts = [](uint32_t type, uint32_t value) { return gpu_set_texture_stage_state(0, type, value); };
    auto ss = [](uint32_t type, uint32_t value) { return gpu_set_sampler_state(1, type, value); };
    // Reports are remembered between rows, so each pair of state and value may appear only once in
    // this table. A repeated unsupported pair would find its line already said and fail.
    const Case cases[] = {
        {"the game's blend", rs, GPU_RS_SRCBLEND, GPU_BLEND_INVDESTCOLOR, nullptr},
        {"depth test off", rs, GPU_RS_ZENABLE, 0, nullptr},
        {"lighting on: pre-transformed vertices are never lit", rs, GPU_RS_LIGHTING, 1, nullptr},
        {"depth test on", rs, GPU_RS_ZENABLE, 1, "gpu: render state 7 = 1 is not emulated"},
        {"alpha test on", rs, GPU_RS_ALPHATESTENABLE, 1, "gpu: render state 15 = 1 is not emulated"},
        {"a blend factor beyond the table", rs, GPU_RS_DESTBLEND, 14, "gpu: render state 20 = 14 is not emulated"},
        {"fog", rs, 28, 1, "gpu: render state 28 = 1 is not emulated"},
        {"stage add", ts, GPU_TSS_COLOROP, GPU_TOP_ADD, nullptr},
        {"stage premodulate", ts, GPU_TSS_COLOROP, 17, "gpu: texture stage state 1 = 17 is not emulated"},
        {"texture coordinate index", ts, 11, 1, "gpu: texture stage state 11 = 1 is not emulated"},
        {"specular argument", ts, GPU_TSS_COLORARG2, 4, "gpu: texture stage state 3 = 4 is not emulated"},
        {"linear minification", ss, GPU_SAMP_MINFILTER, GPU_TEXF_LINEAR, nullptr},
        {"mip filter of a one-level texture", ss, GPU_SAMP_MIPFILTER, GPU_TEXF_LINEAR, nullptr},
        {"anisotropic filter", ss, GPU_SAMP_MAGFILTER, 3, "gpu: sampler state 5 = 3 is not emulated"},
        {"sRGB reads", ss, GPU_SAMP_SRGBTEXTURE, 1, "gpu: sampler state 11 = 1 is not emulated"},
        {"mirror once", ss, GPU_SAMP_ADDRESSU, 5, "gpu: sampler state 1 = 5 is not emulated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = recorded_count();
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.set(c.type, c.value), GPU_OK);
        EXPECT_EQ(c.set(c.type, c.value), GPU_OK);
        const std::string err = testing::internal::GetCapturedStderr();
        // Both calls must be recorded, including the second one that prints nothing: reporting and
        // recording are independent.
        EXPECT_EQ(recorded_count(), before + 2);
        if (c.line == nullptr) {
            EXPECT_EQ(err, "");
            continue;
        }
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The table leaves out the end of the line, which is compared in full further down.
        EXPECT_EQ(err.rfind(c.line, 0), 0u) << err;
        // A single line break after two equal calls shows that the second one was silent.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    // Another value of a reported state is a line of its own; a new executor says it all again.
    testing::internal::CaptureStderr();
    gpu_set_render_state(GPU_RS_ZENABLE, 2);
    // The loop already reported this value for sampler 1. What has been said is remembered by
    // state and value, not by sampler, so only the depth state adds a line.
    gpu_set_sampler_state(0, GPU_SAMP_MAGFILTER, 3);  // the other sampler: the same state and value
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "gpu: render state 7 = 2 is not emulated by the gl executor\n");

    // Starts over without a shutdown in between. The device does not carry over, so one has to be
    // created before states can be set again.
    ASSERT_TRUE(gpu_start_recording());
    ASSERT_EQ(gpu_create_device(GpuPresentParams{640, 480, true, false, 0}), GPU_OK);
    testing::internal::CaptureStderr();
    gpu_set_render_state(GPU_RS_ZENABLE, 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "gpu: render state 7 = 2 is not emulated by the gl executor\n");
}

TEST(GpuStream, CallsNeedAnExecutorAndADevice) {
    // Makes the result independent of the tests that ran before. The checks then climb step by
    // step: no executor, an executor without a device, and both.
    gpu_shutdown();
    uint32_t px[1] = {0};
    EXPECT_FALSE(gpu_running());
    EXPECT_EQ(gpu_create_device(GpuPresentParams{640, 480, true, false, 0}), GPU_ERR_INVALIDCALL);
    EXPECT_EQ(gpu_present(), GPU_ERR_INVALIDCALL);

    ASSERT_TRUE(gpu_start_recording());
    // The executor alone is not enough: each call here needs a device and must say so by null or
    // an error code.
    EXPECT_EQ(gpu_create_texture(8, 8, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED), nullptr);
    EXPECT_EQ(gpu_clear(GPU_CLEAR_TARGET, 0), GPU_ERR_INVALIDCALL);
    EXPECT_EQ(gpu_read_pixels(nullptr, px, 1), GPU_ERR_INVALIDCALL);
    EXPECT_EQ(gpu_test_cooperative_level(), GPU_ERR_INVALIDCALL);
    // A zero width is refused, so there is still no device and, as the next check shows, nothing
    // has been recorded.
    EXPECT_EQ(gpu_create_device(GpuPresentParams{0, 480, true, false, 0}), GPU_ERR_INVALIDCALL);
    EXPECT_TRUE(gpu_recorded_commands().empty());

    // Shutting down frees what is still alive and forgets the device.
    ASSERT_EQ(gpu_create_device(GpuPresentParams{640, 480, true, false, 0}), GPU_OK);
    // The pointer is not kept, so only the shutdown can free this target. A live default-pool
    // texture makes a reset fail, so if it survived, the reset at the end would be refused.
    gpu_create_texture(640, 480, GPU_USAGE_RENDERTARGET, GPU_FMT_X8R8G8B8, GPU_POOL_DEFAULT);
    gpu_shutdown();
    // A repeated shutdown has to be accepted, as one may come from a test and another from its
    // fixture.
    gpu_shutdown();
    ASSERT_TRUE(gpu_start_recording());
    EXPECT_FALSE(gpu_device_exists());
    EXPECT_TRUE(gpu_recorded_commands().empty());
    // Nothing of the old device's default pool is left to block a new one.
    ASSERT_EQ(gpu_create_device(GpuPresentParams{640, 480, true, false, 0}), GPU_OK);
    EXPECT_EQ(gpu_reset_device(GpuPresentParams{640, 480, true, false, 0}), GPU_OK);
    gpu_shutdown();
}

TEST_F(GpuRecordingTest, ConcurrentCallersKeepTheirCommandsWhole) {
    // 4 * 300 = 1200 draws without a present, so all of them stay in the frame under way and none
    // is dropped from the list.
    constexpr uint32_t threads = 4, draws = 300;
    std::vector<std::thread> pool;
    for (uint32_t t = 0; t < threads; ++t) {
        pool.emplace_back([t] {
            for (uint32_t i = 0; i < draws; ++i) {
                // The x value names the caller, y the position in the triangle and the colour the
                // number of the draw. A command that mixed the vertices of two callers would
                // contradict itself.
                const GpuVertex tri[3] = {vtx(float(t), 0, i), vtx(float(t), 1, i), vtx(float(t), 2, i)};
                gpu_draw_primitive_up(GPU_PT_TRIANGLELIST, 1, tri, sizeof(GpuVertex));
            }
        });
    }
    // Every caller must have finished before the list is read, or the final count would not be
    // settled.
    for (auto& th : pool) th.join();

    // Holds, for each caller, the draw number expected next. Commands of different callers may
    // interleave freely; only the order within one caller is checked.
    std::vector<uint32_t> next(threads, 0);
    size_t seen = 0;
    for (const auto& c : gpu_recorded_commands()) {
        if (c.op != GpuOp::draw_primitive) continue;
        ASSERT_EQ(c.vertices.size(), 3u);
        const uint32_t t = uint32_t(c.vertices[0].x);
        // Fatal, as the caller number read from the vertex is used as an index right after.
        ASSERT_LT(t, threads);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(c.vertices[k].x, float(t));
            EXPECT_EQ(c.vertices[k].y, float(k));
            EXPECT_EQ(c.vertices[k].colour, next[t]);
        }
        ++next[t];  // each caller's commands keep their order
        ++seen;
    }
    // The threads ignore the result of their draws, so a refused or lost one is noticed only here,
    // as a total below 1200.
    EXPECT_EQ(seen, size_t(threads) * draws);
}

// ---- pictures ----

std::vector<uint8_t> rgb_png(int w, int h, const std::vector<uint8_t>& rgb) {
    // libpng's simplified interface needs the structure zeroed and its version set before the
    // first call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = uint32_t(w);
    image.height = uint32_t(h);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // With no memory given, the call only works out the size, which the second call then fills. A
    // row stride of 0 means tightly packed rows, so the caller must supply w * h * 3 bytes.
    EXPECT_NE(png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr), 0);
    std::vector<uint8_t> out(size);
    EXPECT_NE(png_image_write_to_memory(&image, out.data(), &size, 0, rgb.data(), 0, nullptr), 0);
    out.resize(size);
    return out;
}

TEST_F(GpuRecordingTest, LoadsPicturesAtTheirOwnSizeAsArgb) {
    const uint8_t rgba[2 * 3 * 4] = {0x11, 0x22, 0x33, 0x44, 0xFF, 0x00, 0x00, 0xFF, 0, 0, 0, 0,
                                     0x01, 0x02, 0x03, 0x80, 0x00, 0xFF, 0x00, 0x10, 9, 9, 9, 9};
    std::vector<uint8_t> file;
    ASSERT_TRUE(png_write_memory(2, 3, rgba, file));
    // Removes the command of the fixture's device, so that the texture's creation is at position 0
    // below.
    gpu_recording_clear();
    const GpuImage image = gpu_load_png(file.data(), file.size(), GPU_POOL_MANAGED);
    ASSERT_NE(image.texture, nullptr);
    EXPECT_EQ(image.width, 2u);
    EXPECT_EQ(image.height, 3u);
    EXPECT_EQ(gpu_texture_format(image.texture), GPU_FMT_A8R8G8B8);
    const auto cmds = gpu_recorded_commands();
    ASSERT_EQ(ops_of(cmds), (std::vector<GpuOp>{GpuOp::create_texture, GpuOp::update_texture}));
    EXPECT_EQ(cmds[0].e, GPU_POOL_MANAGED);
    // The file stores red, green, blue, alpha: 11 22 33 44 becomes 0x44112233. Colours are not
    // multiplied by alpha, as 00 FF 00 10 keeps its full green in 0x1000FF00.
    EXPECT_EQ(cmds[1].data, (std::vector<uint32_t>{0x44112233, 0xFFFF0000, 0x00000000, 0x80010203, 0x1000FF00,
                                                   0x09090909}));

    // Without an alpha channel the texture has none either.
    const std::vector<uint8_t> rgb_file = rgb_png(1, 1, {0x10, 0x20, 0x30});
    const GpuImage opaque = gpu_load_png(rgb_file.data(), rgb_file.size(), GPU_POOL_DEFAULT);
    ASSERT_NE(opaque.texture, nullptr);
    EXPECT_EQ(gpu_texture_format(opaque.texture), GPU_FMT_X8R8G8B8);
    // The upload is the newest command, and the alpha the file does not have is filled in as FF.
    EXPECT_EQ(gpu_recorded_commands().back().data, (std::vector<uint32_t>{0xFF102030}));
    gpu_release_texture(image.texture);
    gpu_release_texture(opaque.texture);
}

TEST_F(GpuRecordingTest, BrokenPicturesGiveAnEmptyRecord) {
    std::vector<uint8_t> good;
    ASSERT_TRUE(png_write_memory(16, 16, png_solid_pixels(16, 16, 0x336699FF).data(), good));
    // The first half keeps the signature and the header whole, so the loader finds a plausible
    // size and fails only later, in the picture data.
    std::vector<uint8_t> truncated(good.begin(), good.begin() + ptrdiff_t(good.size() / 2));
    std::vector<uint8_t> bad_crc = good;
    // Byte 20 is the top byte of the height in a PNG file. The flip turns 16 into 0x40000010, and
    // the header no longer agrees with its checksum.
    bad_crc[20] ^= 0x40;  // inside the header chunk
    const std::vector<uint8_t> garbage(64, 0x5A);
    struct Case {
        const char* name;
        const std::vector<uint8_t>* bytes;
    };
    const std::vector<uint8_t> empty;
    const Case cases[] = {{"empty", &empty}, {"not a picture", &garbage}, {"cut in half", &truncated}, {"damaged header", &bad_crc}};
    gpu_recording_clear();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GpuImage image = gpu_load_png(c.bytes->data(), c.bytes->size(), GPU_POOL_MANAGED);
        EXPECT_EQ(image.texture, nullptr);
        EXPECT_EQ(image.width, 0u);
        EXPECT_EQ(image.height, 0u);
    }
    // A loader that created the texture before it had decoded the whole picture would leave a
    // command here, most likely for the file cut in half.
    EXPECT_TRUE(gpu_recorded_commands().empty());
    // A length without data must give the same empty result instead of being read.
    EXPECT_EQ(gpu_load_png(nullptr, 100, GPU_POOL_MANAGED).texture, nullptr);
}

// Pictures keep the values they store, whatever gamma the file declares and
// whatever its layout: 16-bit samples give their high byte, small grey depths
// stretch to the full range, palettes and their transparency become colours.
TEST(GpuPictures, DecodeToTheStoredValuesWithoutGamma) {
    // Decoding needs neither an executor nor a device, so these cases run without the fixture.
    struct Case {
        const char* name;
        PngLayout layout;
        std::vector<uint32_t> argb;
        bool alpha;
    };
    // The rows are the samples as they are packed in the file, so small depths share a byte. The
    // gamma is left at 0.0 by the cases that do not declare one.
    auto layout = [](int w, int h, int type, int depth, std::vector<uint8_t> rows, double gamma = 0.0) {
        PngLayout l;
        l.width = w;
        l.height = h;
        l.colour_type = type;
        l.bit_depth = depth;
        l.rows = std::move(rows);
        l.file_gamma = gamma;
        return l;
    };
    // The pixels are the palette indices 2, 0 and 1. Entry 2 has no transparency value and gives
    // 0xFF010203, entry 0 gives 0x00102030 and entry 1 gives 0x80A0B0C0.
    PngLayout palette = layout(3, 1, PNG_COLOR_TYPE_PALETTE, 8, {2, 0, 1});
    palette.palette = {0x10, 0x20, 0x30, 0xA0, 0xB0, 0xC0, 0x01, 0x02, 0x03};
    palette.transparency = {0x00, 0x80};  // the third entry stays opaque
    // Numbered from 1 to 9, so a pixel put in the wrong place when the interlace passes are joined
    // would be out of sequence.
    PngLayout interlaced = layout(3, 3, PNG_COLOR_TYPE_GRAY, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    interlaced.interlaced = true;
    // In the 16-bit case red is 0x12FF and becomes 0x12, so samples are cut and not rounded. In
    // the 2-bit case 0x1B is 00 01 10 11, the levels 0 to 3, and each step is worth 0x55, which
    // brings level 3 to 0xFF.
    const Case cases[] = {
        {"RGBA declaring gamma 1.0", layout(2, 1, PNG_COLOR_TYPE_RGBA, 8, {0x40, 0x80, 0xC0, 0x7F, 1, 2, 3, 255}, 1.0),
         {0x7F4080C0, 0xFF010203}, true},
        {"RGB declaring gamma 0.8", layout(1, 1, PNG_COLOR_TYPE_RGB, 8, {0x40, 0x80, 0xC0}, 0.8), {0xFF4080C0}, false},
        {"16-bit RGBA", layout(1, 1, PNG_COLOR_TYPE_RGBA, 16, {0x12, 0xFF, 0x34, 0x00, 0xAB, 0x80, 0x80, 0x7F}),
         {0x801234AB}, true},
        {"16-bit RGB declaring gamma 1.0", layout(1, 1, PNG_COLOR_TYPE_RGB, 16, {0x20, 0x01, 0x60, 0xFF, 0xE0, 0x10}, 1.0),
         {0xFF2060E0}, false},
        {"16-bit grey", layout(1, 1, PNG_COLOR_TYPE_GRAY, 16, {0xAB, 0xCD}), {0xFFABABAB}, false},
        {"grey and alpha", layout(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {0x33, 0x44}), {0x44333333}, true},
        {"2-bit grey", layout(4, 1, PNG_COLOR_TYPE_GRAY, 2, {0x1B}), {0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF}, false},
        {"palette with transparency", palette, {0xFF010203, 0x00102030, 0x80A0B0C0}, true},
        {"interlaced", interlaced,
         {0xFF010101, 0xFF020202, 0xFF030303, 0xFF040404, 0xFF050505, 0xFF060606, 0xFF070707, 0xFF080808, 0xFF090909},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> file;
        ASSERT_TRUE(png_write_layout(c.layout, file));
        std::vector<uint32_t> px;
        uint32_t w = 0, h = 0;
        // Starts as the opposite of the expected answer, so a decoder that never writes the flag
        // fails.
        bool alpha = !c.alpha;
        ASSERT_TRUE(gpu_decode_png(file.data(), file.size(), px, w, h, alpha));
        EXPECT_EQ(w, uint32_t(c.layout.width));
        EXPECT_EQ(h, uint32_t(c.layout.height));
        EXPECT_EQ(alpha, c.alpha);
        std::vector<std::string> got, want;  // hex, so a failure reads as colours
        // GoogleTest prints pointers in hexadecimal, which is the only use of this cast; the
        // pointers are never followed.
        for (uint32_t v : px) got.push_back(testing::PrintToString(reinterpret_cast<void*>(uintptr_t(v))));
        for (uint32_t v : c.argb) want.push_back(testing::PrintToString(reinterpret_cast<void*>(uintptr_t(v))));
        EXPECT_EQ(got, want);
    }
}

TEST(GpuModes, ListedInDirect3DOrder) {
    // Without a buffer the call only reports how many modes there are, and the list is then sized
    // from that.
    const uint32_t count = gpu_display_modes(nullptr, 0);
    ASSERT_GE(count, 1u);
    // One entry more than is asked for, set to zero, so that a write past the requested count can
    // be seen.
    std::vector<GpuDisplayMode> modes(count + 1, GpuDisplayMode{0, 0, 0, 0});
    EXPECT_EQ(gpu_display_modes(modes.data(), count), count);
    EXPECT_EQ(modes[count].mode_width, 0u);  // never more than asked for
    for (uint32_t i = 0; i < count; ++i) {
        EXPECT_EQ(modes[i].mode_format, GPU_FMT_X8R8G8B8);
        EXPECT_GT(modes[i].refresh_rate, 0u);
        // The first mode has no predecessor to compare with.
        if (i == 0) continue;
        const auto& a = modes[i - 1];
        const auto& b = modes[i];
        // Ordered by width, then height, then refresh rate: 800 x 600 at 60 comes before 800 x 600
        // at 75, and both before 1024 x 768. Every comparison is strict, so a mode listed twice
        // fails as well.
        const bool ascending = a.mode_width < b.mode_width || (a.mode_width == b.mode_width && a.mode_height < b.mode_height) ||
                               (a.mode_width == b.mode_width && a.mode_height == b.mode_height && a.refresh_rate < b.refresh_rate);
        EXPECT_TRUE(ascending) << i;
    }
}

}  // namespace
