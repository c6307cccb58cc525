// The gl executor, headless (SDL offscreen, Mesa llvmpipe), checked by reading pixels back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/gpu.h"
#include "support/expected_refusals.h"
#include "support/thread_names.h"

namespace {

// The third and fourth fields are fixed at 0 and 1, so x and y act directly as screen positions in
// pixels and the tests can place vertices without any transform.
GpuVertex vtx(float x, float y, uint32_t colour, float u, float v) { return GpuVertex{x, y, 0.0f, 1.0f, colour, u, v}; }

// A quad over pixels [x0, x1) x [y0, y1) in Direct3D's convention: corners at
// pixel edges, stored minus 0.5. Texture window u 0..u1, v 0..v1.
void draw_quad(float x0, float y0, float x1, float y1, uint32_t colour, float u1 = 1.0f, float v1 = 1.0f) {
    // Direct3D 9 puts pixel centres at whole coordinates, hence the half-pixel shift: draw_quad(2,
    // 2, 6, 6, ...) stores corners at 1.5 and 5.5, which enclose the centres 2 to 5 and no others.
    // The corners run clockwise from the top left, the order a fan needs to split the quad into
    // two triangles.
    const GpuVertex q[4] = {vtx(x0 - 0.5f, y0 - 0.5f, colour, 0, 0), vtx(x1 - 0.5f, y0 - 0.5f, colour, u1, 0),
                            vtx(x1 - 0.5f, y1 - 0.5f, colour, u1, v1), vtx(x0 - 0.5f, y1 - 0.5f, colour, 0, v1)};
    // A fatal assertion returns only from this helper, and needs it to return void; the calling
    // test carries on and fails again when it compares pixels.
    ASSERT_EQ(gpu_draw_primitive_up(GPU_PT_TRIANGLEFAN, 2, q, sizeof(GpuVertex)), GPU_OK);
}

GpuTexture* make_texture(uint32_t w, uint32_t h, const std::vector<uint32_t>& argb) {
    GpuTexture* t = gpu_create_texture(w, h, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED);
    EXPECT_NE(t, nullptr);
    // The last argument is the row pitch in texels, so argb must hold w * h values with the top
    // row first.
    gpu_update_texture(t, GpuRect{0, 0, int32_t(w), int32_t(h)}, argb.data(), w);
    return t;
}

// Passing null for t reads the back buffer. The result has w * h pixels, row by row from the top;
// a failed read is recorded without ending the test, and the comparison that follows then sees
// whatever out holds.
std::vector<uint32_t> read(GpuTexture* t, uint32_t w, uint32_t h) {
    std::vector<uint32_t> out(size_t(w) * h, 0);
    EXPECT_EQ(gpu_read_pixels(t, out.data(), out.size()), GPU_OK);
    return out;
}

// Known states for every case: stage 0 selects the texture, stage 1 off, no
// blending, point sampling with wrap.
void base_states() {
    // The device is shared by the whole suite, so states set by one test are still there for the
    // next. Call this before a test's own states, since it overwrites them. Blend factors, the
    // texture factor and stage 0's texture are not reset here, so a test that depends on them sets
    // them itself.
    gpu_set_render_state(GPU_RS_ALPHABLENDENABLE, 0);
    gpu_set_render_state(GPU_RS_CULLMODE, GPU_CULL_NONE);
    gpu_set_texture_stage_state(0, GPU_TSS_COLOROP, GPU_TOP_SELECTARG1);
    gpu_set_texture_stage_state(0, GPU_TSS_COLORARG1, GPU_TA_TEXTURE);
    // The second argument is unused by SELECTARG1 but prepared here, so a case can switch only the
    // operation: ADD then means texture plus diffuse.
    gpu_set_texture_stage_state(0, GPU_TSS_COLORARG2, GPU_TA_DIFFUSE);
    gpu_set_texture_stage_state(0, GPU_TSS_ALPHAOP, GPU_TOP_SELECTARG1);
    gpu_set_texture_stage_state(0, GPU_TSS_ALPHAARG1, GPU_TA_TEXTURE);
    gpu_set_texture_stage_state(0, GPU_TSS_ALPHAARG2, GPU_TA_DIFFUSE);
    gpu_set_texture_stage_state(1, GPU_TSS_COLOROP, GPU_TOP_DISABLE);
    gpu_set_texture_stage_state(1, GPU_TSS_ALPHAOP, GPU_TOP_DISABLE);
    gpu_set_texture(1, nullptr);
    // Point sampling makes each pixel equal one texel exactly; linear filtering would mix
    // neighbours and break the exact comparisons.
    for (uint32_t type : {GPU_SAMP_MINFILTER, GPU_SAMP_MAGFILTER}) gpu_set_sampler_state(0, type, GPU_TEXF_POINT);
    for (uint32_t type : {GPU_SAMP_ADDRESSU, GPU_SAMP_ADDRESSV}) gpu_set_sampler_state(0, type, GPU_TADDRESS_WRAP);
}

// One executor and one 16 x 16 device serve all tests of the suite. If either fails to start,
// started stays false and SetUp fails each test before its body runs.
class GpuGlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The final 0 keeps a video driver already chosen in the environment. The variable has to
        // be set before the executor starts.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        started = gpu_start_gl(false) && gpu_create_device(GpuPresentParams{16, 16, true, false, 0}) == GPU_OK;
    }
    static void TearDownTestSuite() { gpu_shutdown(); }
    void SetUp() override { ASSERT_TRUE(started) << "no OpenGL 3.3 context (Mesa llvmpipe expected)"; }
    static bool started;
};
bool GpuGlTest::started = false;

TEST_F(GpuGlTest, TheExecutorRunsOnTheThreadNamedRender) {
    EXPECT_TRUE(thread_named("render")) << ::testing::PrintToString(thread_names());
}

TEST_F(GpuGlTest, TexelExactQuadThroughTargetToBackBuffer) {
    GpuTexture* target = gpu_create_texture(8, 8, GPU_USAGE_RENDERTARGET, GPU_FMT_X8R8G8B8, GPU_POOL_DEFAULT);
    // The fourth texel has alpha 0x80 on purpose: the X8 target has no stored alpha, so that texel
    // must read back as 0xFFFFFFFF.
    GpuTexture* picture = make_texture(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF});
    ASSERT_NE(target, nullptr);

    ASSERT_EQ(gpu_begin_scene(), GPU_OK);
    gpu_set_render_target(target);
    gpu_clear(GPU_CLEAR_TARGET, 0xFF102030);
    base_states();
    gpu_set_texture(0, picture);
    draw_quad(2, 2, 6, 6, 0xFFFFFFFF);
    // A null target selects the back buffer. It is cleared before the copy, so everything outside
    // the copied rectangle must stay black.
    gpu_set_render_target(nullptr);
    gpu_clear(GPU_CLEAR_TARGET, 0xFF000000);
    // Right and bottom are exclusive: 12 - 4 and 10 - 2 give 8 x 8, the size of the target, so the
    // copy is one to one and no scaling can blur it.
    const GpuRect dst{4, 2, 12, 10};
    ASSERT_EQ(gpu_stretch_rect(target, nullptr, nullptr, &dst, GPU_TEXF_POINT), GPU_OK);
    ASSERT_EQ(gpu_end_scene(), GPU_OK);
    ASSERT_EQ(gpu_present(), GPU_OK);

    // Each texel covers 2 x 2 pixels; the target keeps alpha 1 everywhere.
    const uint32_t B = 0xFF102030, R = 0xFFFF0000, G = 0xFF00FF00, U = 0xFF0000FF, W = 0xFFFFFFFF;
    const std::vector<uint32_t> expected = {
        B, B, B, B, B, B, B, B,  //
        B, B, B, B, B, B, B, B,  //
        B, B, R, R, G, G, B, B,  //
        B, B, R, R, G, G, B, B,  //
        B, B, U, U, W, W, B, B,  //
        B, B, U, U, W, W, B, B,  //
        B, B, B, B, B, B, B, B,  //
        B, B, B, B, B, B, B, B,  //
    };
    EXPECT_EQ(read(target, 8, 8), expected);

    // The back buffer holds the copy at its place, top row first.
    const std::vector<uint32_t> back = read(nullptr, 16, 16);
    for (uint32_t y = 0; y < 16; ++y) {
        for (uint32_t x = 0; x < 16; ++x) {
            const bool inside = x >= 4 && x < 12 && y >= 2 && y < 10;
            // Back buffer pixel (6, 4) maps to expected[2 * 8 + 2], the first red pixel of the
            // quad. An upside-down or shifted copy fails here.
            const uint32_t want = inside ? expected[(y - 2) * 8 + (x - 4)] : 0xFF000000u;
            ASSERT_EQ(back[y * 16 + x], want) << "at " << x << "," << y;
        }
    }
    gpu_release_texture(picture);
    gpu_release_texture(target);
}

// One row of the stage table. states runs after base_states, so it lists only what differs from
// the defaults; as a plain function pointer it accepts only lambdas without captures.
struct StageCase {
    const char* name;
    uint32_t texel;    // of a 1 x 1 texture; 0 = no texture bound
    uint32_t diffuse;  // vertex colour
    void (*states)();
    uint32_t expected;  // the pixel drawn over a target cleared to 0xFF204060
};

// Expected values are worked out per channel. For "add saturates", 0x40 + 0x30 = 0x70, 0xF0 + 0x20
// is capped at 0xFF, and 0x80 + 0x20 = 0xA0. Alpha is 0xFF throughout because the target is
// X8R8G8B8.
const StageCase stage_cases[] = {
    {"add saturates", 0xFF40F080, 0xFF302020,
     [] { gpu_set_texture_stage_state(0, GPU_TSS_COLOROP, GPU_TOP_ADD); }, 0xFF70FFA0},
    {"subtract stops at 0", 0xFF40F080, 0xFF302090,
     [] { gpu_set_texture_stage_state(0, GPU_TSS_COLOROP, GPU_TOP_SUBTRACT); }, 0xFF10D000},
    {"modulate", 0xFFFF8000, 0xFF80FFFF, [] { gpu_set_texture_stage_state(0, GPU_TSS_COLOROP, GPU_TOP_MODULATE); },
     0xFF808000},
    {"select diffuse", 0xFFFFFFFF, 0xFF123456,
     [] { gpu_set_texture_stage_state(0, GPU_TSS_COLOROP, GPU_TOP_SELECTARG2); }, 0xFF123456},
    {"untextured texel is black", 0, 0xFF123456, [] { gpu_set_texture_stage_state(0, GPU_TSS_COLOROP, GPU_TOP_ADD); },
     0xFF123456},
    {"stage 1 blends current and factor by current alpha", 0, 0x80FF0000,
     [] {
         // Stage 0 passes on the diffuse red with alpha 0x80. Stage 1 weights it by 128/255 and
         // the blue factor by 127/255, giving red 0x80 and blue 0x7F.
         gpu_set_texture_stage_state(0, GPU_TSS_COLOROP, GPU_TOP_SELECTARG2);
         gpu_set_texture_stage_state(0, GPU_TSS_ALPHAOP, GPU_TOP_SELECTARG2);
         gpu_set_texture_stage_state(1, GPU_TSS_COLOROP, GPU_TOP_BLENDCURRENTALPHA);
         gpu_set_texture_stage_state(1, GPU_TSS_COLORARG1, GPU_TA_CURRENT);
         gpu_set_texture_stage_state(1, GPU_TSS_COLORARG2, GPU_TA_TFACTOR);
         gpu_set_texture_stage_state(1, GPU_TSS_ALPHAOP, GPU_TOP_SELECTARG1);
         gpu_set_texture_stage_state(1, GPU_TSS_ALPHAARG1, GPU_TA_CURRENT);
         gpu_set_render_state(GPU_RS_TEXTUREFACTOR, 0xFF0000FF);
     },
     0xFF80007F},
    {"alpha blend with alpha modulate", 0x80FFFFFF, 0xFFFF0000,
     [] {
         // The stages yield pure red with alpha 0x80. Blended over 0xFF204060, red is 255 * 0.502
         // + 32 * 0.498, about 144 (0x90); green and blue fall to about half, 0x20 and 0x30.
         gpu_set_texture_stage_state(0, GPU_TSS_COLOROP, GPU_TOP_MODULATE);
         gpu_set_texture_stage_state(0, GPU_TSS_ALPHAOP, GPU_TOP_MODULATE);
         gpu_set_render_state(GPU_RS_ALPHABLENDENABLE, 1);
         gpu_set_render_state(GPU_RS_SRCBLEND, GPU_BLEND_SRCALPHA);
         gpu_set_render_state(GPU_RS_DESTBLEND, GPU_BLEND_INVSRCALPHA);
     },
     0xFF902030},
    {"destination alpha reads 1", 0xFF000000, 0xFF000000,
     [] {
         // With destination alpha 1 the source factor is 0 and the destination factor is 1, so the
         // black quad leaves the clear colour unchanged. Were alpha read as 0, the pixel would
         // turn black.
         gpu_set_render_state(GPU_RS_ALPHABLENDENABLE, 1);
         gpu_set_render_state(GPU_RS_SRCBLEND, GPU_BLEND_INVDESTALPHA);
         gpu_set_render_state(GPU_RS_DESTBLEND, GPU_BLEND_DESTALPHA);
     },
     0xFF204060},
};

TEST_F(GpuGlTest, TextureStagesAndBlending) {
    GpuTexture* target = gpu_create_texture(4, 4, GPU_USAGE_RENDERTARGET, GPU_FMT_X8R8G8B8, GPU_POOL_DEFAULT);
    for (const StageCase& c : stage_cases) {
        SCOPED_TRACE(c.name);
        GpuTexture* texel = c.texel != 0 ? make_texture(1, 1, {c.texel}) : nullptr;
        gpu_set_render_target(target);
        gpu_clear(GPU_CLEAR_TARGET, 0xFF204060);
        base_states();
        gpu_set_texture(0, texel);
        c.states();
        draw_quad(0, 0, 4, 4, c.diffuse);
        // Index 5 is pixel (1, 1) of the 4 x 4 target, away from the quad's outer edges.
        EXPECT_EQ(read(target, 4, 4)[5], c.expected);
        if (texel != nullptr) gpu_release_texture(texel);
    }
    gpu_release_texture(target);
}

TEST_F(GpuGlTest, ViewportClipsAndTexturesWrapAtAnySize) {
    GpuTexture* target = gpu_create_texture(6, 2, GPU_USAGE_RENDERTARGET, GPU_FMT_X8R8G8B8, GPU_POOL_DEFAULT);
    GpuTexture* strip = make_texture(3, 1, {0xFF110000, 0xFF002200, 0xFF000033});
    gpu_set_render_target(target);
    gpu_clear(GPU_CLEAR_TARGET, 0xFF000000);
    base_states();
    gpu_set_texture(0, strip);
    // Two repeats of the 3-texel strip across 6 pixels, clipped to the top row.
    ASSERT_EQ(gpu_set_viewport(GpuViewport{0, 0, 6, 1, 0.0f, 1.0f}), GPU_OK);
    // With u running to 2, pixel 3 samples at 3.5 / 6 * 2 = 1.167, which wraps to 0.167 and lands
    // in the first texel again. The width of 3 also checks wrapping at a size that is no power of
    // two.
    draw_quad(0, 0, 6, 2, 0xFFFFFFFF, 2.0f, 1.0f);
    const uint32_t r = 0xFF110000, g = 0xFF002200, b = 0xFF000033, k = 0xFF000000;
    EXPECT_EQ(read(target, 6, 2), (std::vector<uint32_t>{r, g, b, r, g, b, k, k, k, k, k, k}));
    gpu_release_texture(strip);
    gpu_release_texture(target);
}

TEST_F(GpuGlTest, CullingFollowsTheWindingOnScreen) {
    GpuTexture* target = gpu_create_texture(4, 1, GPU_USAGE_RENDERTARGET, GPU_FMT_X8R8G8B8, GPU_POOL_DEFAULT);
    gpu_set_render_target(target);
    gpu_clear(GPU_CLEAR_TARGET, 0xFF000000);
    base_states();
    gpu_set_texture(0, nullptr);
    // With no texture bound, the colour has to come from the vertices.
    gpu_set_texture_stage_state(0, GPU_TSS_COLOROP, GPU_TOP_SELECTARG2);
    gpu_set_render_state(GPU_RS_CULLMODE, GPU_CULL_CCW);
    // Over pixel 0 clockwise on screen (y down): kept. Over pixel 3 the other way round: culled.
    const uint32_t w = 0xFFFFFFFF;
    // The slanted edge runs along x + y = 0.5, so the centre of pixel 0 lies inside and that of
    // pixel 1 outside. No centre falls on an edge, which keeps the result independent of the fill
    // rule.
    const GpuVertex cw[3] = {vtx(-0.5f, -0.5f, w, 0, 0), vtx(1.0f, -0.5f, w, 0, 0), vtx(-0.5f, 1.0f, w, 0, 0)};
    const GpuVertex ccw[3] = {vtx(2.0f, -0.5f, w, 0, 0), vtx(3.5f, 1.0f, w, 0, 0), vtx(3.5f, -0.5f, w, 0, 0)};
    gpu_draw_primitive_up(GPU_PT_TRIANGLELIST, 1, cw, sizeof(GpuVertex));
    gpu_draw_primitive_up(GPU_PT_TRIANGLELIST, 1, ccw, sizeof(GpuVertex));
    const uint32_t k = 0xFF000000;
    EXPECT_EQ(read(target, 4, 1), (std::vector<uint32_t>{w, k, k, k}));
    // Culling off draws both.
    gpu_set_render_state(GPU_RS_CULLMODE, GPU_CULL_NONE);
    // Only the triangle culled before is drawn again. The target was not cleared in between, so
    // pixel 0 is still white from the first draw.
    gpu_draw_primitive_up(GPU_PT_TRIANGLELIST, 1, ccw, sizeof(GpuVertex));
    EXPECT_EQ(read(target, 4, 1), (std::vector<uint32_t>{w, k, k, w}));
    gpu_release_texture(target);
}

// The render thread frees a released texture; a later call naming it is
// refused on the caller's side and the device draws on unharmed.
TEST_F(GpuGlTest, CallsNamingAReleasedTextureNeverReachTheRenderThread) {
    GpuTexture* gone = gpu_create_texture(4, 1, GPU_USAGE_RENDERTARGET, GPU_FMT_X8R8G8B8, GPU_POOL_DEFAULT);
    GpuTexture* target = gpu_create_texture(4, 1, GPU_USAGE_RENDERTARGET, GPU_FMT_X8R8G8B8, GPU_POOL_DEFAULT);
    gpu_release_texture(gone);
    ASSERT_EQ(gpu_present(), GPU_OK);  // the render thread has run the release
    // The counter is cumulative, so the test compares against its value at this point; the four
    // calls below must add exactly one each.
    const uint32_t refused = gpu_refused_texture_calls();
    const uint32_t px[4] = {1, 2, 3, 4};
    said_refusing([&] {
        gpu_release_texture(gone);
        EXPECT_EQ(gpu_update_texture(gone, GpuRect{0, 0, 4, 1}, px, 4), GPU_ERR_INVALIDCALL);
        EXPECT_EQ(gpu_set_render_target(gone), GPU_ERR_INVALIDCALL);
        EXPECT_EQ(gpu_stretch_rect(target, nullptr, gone, nullptr, GPU_TEXF_POINT), GPU_ERR_INVALIDCALL);
    });
    EXPECT_EQ(gpu_refused_texture_calls(), refused + 4);

    ASSERT_EQ(gpu_set_render_target(target), GPU_OK);
    // A clear and read-back on a live target show that the render thread still executes commands
    // after the refusals.
    gpu_clear(GPU_CLEAR_TARGET, 0xFF405060);
    EXPECT_EQ(read(target, 4, 1), std::vector<uint32_t>(4, 0xFF405060u));
    gpu_set_render_target(nullptr);
    gpu_release_texture(target);
}

}  // namespace
