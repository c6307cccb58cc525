// The immediate-mode layer on the real OpenGL executor (headless): what the stage
// operations, the untextured preset and the blend presets put into pixels of a
// target without alpha, and that a texel-aligned quad samples texels exactly.
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gpu.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/texture.h"

namespace {

constexpr uint32_t W = 640, H = 480;

struct Rgb {
    int r, g, b;
};

Rgb rgb_of(uint32_t argb)
{
    return Rgb{int(argb >> 16 & 255), int(argb >> 8 & 255), int(argb & 255)};
}

struct GxGlTest : ::testing::Test {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(W) * H);
    GpuTexture* texture = nullptr;
    TextureRecord record{};
    SpriteRecord sprite{};

    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ASSERT_TRUE(gpu_start_gl(false));
        ASSERT_EQ(gpu_create_device(GpuPresentParams{W, H, true, false, 0}), GPU_OK);
        gx_reset();
        gx_in_scene = 1;
        gx_set_default_states();
        gx_set_sampler_states(true);
    }
    void TearDown() override
    {
        gpu_shutdown();
        gx_reset();
    }

    // A texture filled from ARGB words, bound through a sprite whose window is the whole texture.
    void make_texture(uint32_t tw, uint32_t th, const std::vector<uint32_t>& texels)
    {
        texture = gpu_create_texture(tw, th, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED);
        ASSERT_NE(texture, nullptr);
        ASSERT_EQ(gpu_update_texture(texture, GpuRect{0, 0, int32_t(tw), int32_t(th)}, texels.data(), tw), GPU_OK);
        record = TextureRecord{texture, uint16_t(tw), uint16_t(th)};
        sprite_init_on_texture(&sprite, &record);
        sprite_bind_texture(&sprite);
    }

    void clear(uint32_t argb) { ASSERT_EQ(gpu_clear(GPU_CLEAR_TARGET, argb), GPU_OK); }

    // An axis-aligned quad through the immediate-mode layer, one colour on every vertex.
    static void quad(float x, float y, float w, float h, uint8_t a, uint8_t r, uint8_t g, uint8_t b)
    {
        const float xs[4] = {x, x + w, x + w, x};
        const float ys[4] = {y, y, y + h, y + h};
        const float us[4] = {0, 1, 1, 0};
        const float vs[4] = {0, 0, 1, 1};
        gx_begin(GX_QUADS, 4);
        for (int i = 0; i < 4; ++i) {
            gx_vertex_pos(xs[i], ys[i], 0.0f);
            gx_vertex_colour(a, r, g, b);
            gx_vertex_uv(us[i], vs[i]);
        }
        gx_end();
    }

    void read()
    {
        ASSERT_EQ(gpu_read_pixels(nullptr, pixels.data(), pixels.size()), GPU_OK);
    }
    Rgb at(uint32_t x, uint32_t y) const { return rgb_of(pixels[size_t(y) * W + x]); }
};

void expect_near(Rgb got, Rgb want, int tolerance, const char* what)
{
    EXPECT_NEAR(got.r, want.r, tolerance) << what << " red";
    EXPECT_NEAR(got.g, want.g, tolerance) << what << " green";
    EXPECT_NEAR(got.b, want.b, tolerance) << what << " blue";
}

TEST_F(GxGlTest, StageAddsOrSubtractsTheVertexColour)
{
    make_texture(2, 2, std::vector<uint32_t>(4, 0xFF604020u));
    clear(0xFF000000u);
    gx_set_blend_preset(2);
    gx_set_texture_stage_preset(2);
    quad(10, 10, 20, 20, 255, 0x10, 0x20, 0x30);
    gx_set_texture_stage_preset(4);
    quad(40, 10, 20, 20, 255, 0x10, 0x20, 0x30);
    read();
    expect_near(at(20, 20), Rgb{0x70, 0x60, 0x50}, 1, "add");
    expect_near(at(50, 20), Rgb{0x50, 0x20, 0x00}, 1, "subtract, saturated at 0");
}

TEST_F(GxGlTest, UntexturedPresetDrawsThePlainVertexColour)
{
    make_texture(2, 2, std::vector<uint32_t>(4, 0xFFC0C0C0u));
    clear(0xFF000000u);
    gx_set_blend_preset(2);
    gx_set_texture_stage_preset(3);
    quad(10, 10, 20, 20, 255, 0x12, 0x34, 0x56);
    // The next textured preset brings the texture back.
    gx_set_texture_stage_preset(2);
    quad(40, 10, 20, 20, 255, 0x01, 0x02, 0x03);
    read();
    expect_near(at(20, 20), Rgb{0x12, 0x34, 0x56}, 0, "untextured");
    expect_near(at(50, 20), Rgb{0xC1, 0xC2, 0xC3}, 1, "textured again");
}

TEST_F(GxGlTest, BlendPresetsOnATargetWithoutAlpha)
{
    // Source (alpha 0x80; 255, 0, 128) untextured over the background (64, 128, 192).
    const float a = 128.0f / 255.0f;
    const Rgb s{255, 0, 128}, d{64, 128, 192};
    auto mix = [](float fs, int sv, float fd, int dv) {
        const float v = fs * float(sv) + fd * float(dv);
        return int(v < 255.0f ? v + 0.5f : 255.0f);
    };
    struct Case {
        int32_t preset;
        Rgb expect;
    };
    const Case cases[] = {
        // source alpha, inverse source alpha: the normal blend
        {2, Rgb{mix(a, s.r, 1 - a, d.r), mix(a, s.g, 1 - a, d.g), mix(a, s.b, 1 - a, d.b)}},
        // source alpha, one: additive
        {4, Rgb{mix(a, s.r, 1, d.r), mix(a, s.g, 1, d.g), mix(a, s.b, 1, d.b)}},
        // zero, source colour: multiplying
        {6, Rgb{mix(0, 0, s.r / 255.0f, d.r), mix(0, 0, s.g / 255.0f, d.g), mix(0, 0, s.b / 255.0f, d.b)}},
        // inverse destination alpha is 0 where the destination has no alpha: only the darkening remains
        {11, Rgb{mix(0, s.r, 1 - a, d.r), mix(0, s.g, 1 - a, d.g), mix(0, s.b, 1 - a, d.b)}},
    };
    clear(0xFF4080C0u);
    gx_set_texture_stage_preset(3);
    float x = 10;
    for (const Case& c : cases) {
        gx_set_blend_preset(c.preset);
        quad(x, 10, 20, 20, 0x80, uint8_t(s.r), uint8_t(s.g), uint8_t(s.b));
        x += 30;
    }
    read();
    x = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        expect_near(at(uint32_t(x) + 10, 20), c.expect, 2, "blend");
        x += 30;
    }
}

TEST_F(GxGlTest, TexelAlignedQuadSamplesTexelsExactly)
{
    // 4 x 4 texels, each its own colour; drawn 1:1 and twice as large.
    std::vector<uint32_t> texels(16);
    for (uint32_t i = 0; i < 16; ++i) texels[i] = 0xFF000000u | (i * 16) << 16 | (255 - i * 16) << 8 | (i * 7);
    make_texture(4, 4, texels);
    clear(0xFF000000u);
    gx_set_blend_preset(2);
    gx_set_texture_stage_preset(2);
    sprite.width = 4;
    sprite.height = 4;
    sprite_draw_quad(&sprite, 100, 50, 0, 0);
    sprite.width = 8;
    sprite.height = 8;
    sprite_draw_quad(&sprite, 200, 50, 0, 0);
    read();
    for (uint32_t ty = 0; ty < 4; ++ty) {
        for (uint32_t tx = 0; tx < 4; ++tx) {
            const uint32_t want = texels[ty * 4 + tx];
            EXPECT_EQ(pixels[size_t(50 + ty) * W + 100 + tx], want) << tx << "," << ty;
            for (uint32_t k = 0; k < 4; ++k) {
                const uint32_t px = 200 + tx * 2 + (k & 1), py = 50 + ty * 2 + (k >> 1);
                EXPECT_EQ(pixels[size_t(py) * W + px], want) << "scaled " << tx << "," << ty;
            }
        }
    }
    // Nothing spills outside the quads.
    EXPECT_EQ(pixels[size_t(49) * W + 100], 0xFF000000u);
    EXPECT_EQ(pixels[size_t(50) * W + 104], 0xFF000000u);
    EXPECT_EQ(pixels[size_t(58) * W + 200], 0xFF000000u);
}

}  // namespace
