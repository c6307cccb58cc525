// The system font on the recording device: the glyph quad drawn for one character
// against the atlas it samples, characters rasterised on first use, and what a
// missing font or character draws. One small pixel check on the gl device.
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gpu.h"
#include "render/compose.h"
#include "render/gx.h"
#include "render/sysfont.h"
#include "render/texture.h"
#include "recording_device.h"

namespace {

// A recorded glyph draw turned back into whole units, so tests can compare pixel positions and
// texel rectangles directly instead of working with shifted vertices and texture coordinates.
struct Quad {
    float left, top, right, bottom;  // pixels, the half-pixel shift undone
    int tx, ty, tw, th;              // texel rectangle of the atlas
    uint32_t colour;
};

// Every test starts with a freshly created font, a private copy of the uploaded atlas, and a
// command log that holds nothing from the set-up, because take() has already collected the
// creation commands.
struct SysfontTest : RecordingDeviceTest {
    GpuTexture* atlas = nullptr;
    std::vector<uint32_t> atlas_texels;  // 512 x 512, as uploaded at creation

    void SetUp() override
    {
        RecordingDeviceTest::SetUp();
        sysfont_reset();
        tex_reset();
        ASSERT_TRUE(gx_create_font());
        auto all = take();
        auto made = only(all, GpuOp::create_texture);
        ASSERT_EQ(made.size(), 1u);
        atlas = made[0].texture;
        EXPECT_EQ(made[0].e, uint32_t(GPU_POOL_DEFAULT)) << "released with the device's other resources";
        auto uploads = only(all, GpuOp::update_texture);
        // The helpers index this copy as y * 512 + x, so creation has to fill the whole atlas in a
        // single upload; the size check below guards that indexing.
        ASSERT_EQ(uploads.size(), 1u);
        atlas_texels = uploads[0].data;
        ASSERT_EQ(atlas_texels.size(), 512u * 512u);
    }
    void TearDown() override
    {
        // The font goes first, while the recording device that owns its atlas is still there; the
        // base fixture is torn down last.
        gx_release_font();
        sysfont_reset();
        tex_reset();
        RecordingDeviceTest::TearDown();
    }

    // Vertices 0 and 2 are opposite corners of the fan, which is enough for an upright rectangle.
    // With x = 99.5 and u running from 0.0625 to 0.09375, left is 100, tx is 32 and tw is 16.
    // Rounding absorbs the float error of dividing by 512. The command must carry at least three
    // vertices.
    static Quad quad_of(const GpuRecordedCommand& d)
    {
        const GpuVertex& tl = d.vertices[0];
        const GpuVertex& br = d.vertices[2];
        return Quad{tl.x + 0.5f,
                    tl.y + 0.5f,
                    br.x + 0.5f,
                    br.y + 0.5f,
                    int(std::lround(tl.u * 512)),
                    int(std::lround(tl.v * 512)),
                    int(std::lround((br.u - tl.u) * 512)),
                    int(std::lround((br.v - tl.v) * 512)),
                    tl.colour};
    }

    // The one glyph quad a call draws.
    static Quad draw_one(int32_t x, int32_t y, const char16_t* text)
    {
        // Drops whatever was recorded before, so the count below covers this call alone.
        take();
        gx_draw_font_glyph(x, y, text);
        auto d = draws(take());
        EXPECT_EQ(d.size(), 1u);
        // EXPECT_EQ only records the failure and carries on, so this return keeps d[0] from being
        // read when nothing was drawn; the caller then gets an all-zero Quad.
        if (d.size() != 1)
            return Quad{};
        EXPECT_EQ(d[0].op, GpuOp::draw_primitive);
        EXPECT_EQ(d[0].a, uint32_t(GPU_PT_TRIANGLEFAN));
        // Two triangles in a fan make the four-cornered quad.
        EXPECT_EQ(d[0].b, 2u);
        return quad_of(d[0]);
    }

    // Adds up the alpha bytes under the quad's texel rectangle. A fully covered texel counts 255,
    // so a limit of 255 * 20 asks for the ink of twenty solid texels, however it is spread over
    // soft edges. The rectangle must lie inside the 512 x 512 atlas.
    uint32_t coverage(const Quad& q, const std::vector<uint32_t>& texels) const
    {
        uint32_t sum = 0;
        for (int y = q.ty; y < q.ty + q.th; y++)
            for (int x = q.tx; x < q.tx + q.tw; x++)
                sum += texels[size_t(y) * 512 + x] >> 24;
        return sum;
    }
};

TEST_F(SysfontTest, CreationGivesTheCellHeightAndWhite)
{
    EXPECT_NE(gx_font, nullptr);
    EXPECT_EQ(gx_font_cell_height, 24);
    EXPECT_EQ(gx_font_colour, 0xFFFFFFFFu);
    // Coverage only: the colour comes from the vertices.
    for (uint32_t t : atlas_texels)
        ASSERT_EQ(t & 0xFFFFFFu, 0u);
}

TEST_F(SysfontTest, GlyphIsOneTexelExactQuadInItsCell)
{
    // A colour that differs from the white set at creation, with partial alpha, shows that the
    // vertices take gx_font_colour at the time of the draw.
    gx_font_colour = 0x80FF8000u;
    take();
    gx_draw_font_glyph(100, 50, u"A");
    auto all = take();
    auto d = draws(all);
    ASSERT_EQ(d.size(), 1u);
    // The atlas is on stage 0 when the quad is drawn.
    GpuTexture* stage0 = nullptr;
    // Stops at the draw because the font puts the caller's texture back afterwards; reading on
    // would leave stage0 holding that later binding instead of the atlas.
    for (const GpuRecordedCommand& c : all) {
        if (c.op == GpuOp::set_texture && c.a == 0)
            stage0 = c.texture;
        if (c.op == GpuOp::draw_primitive)
            break;
    }
    EXPECT_EQ(stage0, atlas);

    Quad a = quad_of(d[0]);
    for (const GpuVertex& v : d[0].vertices)
        EXPECT_EQ(v.colour, 0x80FF8000u);
    EXPECT_EQ(a.right - a.left, float(a.tw)) << "one texel per pixel";
    EXPECT_EQ(a.bottom - a.top, float(a.th));
    EXPECT_EQ(a.left, std::floor(a.left)) << "whole pixels";
    EXPECT_EQ(a.top, std::floor(a.top));
    EXPECT_GE(a.left, 100.0f);
    // The cell is 24 pixels each way from the given position: 100 + 24 across and 50 + 24 down.
    EXPECT_LE(a.right, 124.0f);
    EXPECT_GE(a.top, 50.0f);
    EXPECT_LE(a.bottom, 74.0f);
    EXPECT_GT(a.tw, 8);
    EXPECT_GT(a.th, 10);
    EXPECT_GT(coverage(a, atlas_texels), 255u * 20) << "the quad samples the glyph's texels";

    // A descender reaches below the capital's baseline, inside the 24-pixel cell.
    Quad g = draw_one(100, 50, u"g");
    EXPECT_GT(g.bottom, a.bottom);
    EXPECT_LE(g.bottom, 74.0f);
    // Same character, another place: the same texels, moved.
    Quad a2 = draw_one(-7, 300, u"Az");
    // Only the first character of the string is drawn, so the z adds no second quad. The offsets
    // follow from the positions: -7 - 100 = -107 and 300 - 50 = 250. A negative x is neither
    // clamped nor clipped.
    EXPECT_EQ(a2.tx, a.tx);
    EXPECT_EQ(a2.left - a.left, -107.0f);
    EXPECT_EQ(a2.top - a.top, 250.0f);
}

// The device's render states, texture-stage states and bound textures, keyed
// by command kind, stage and state number.
using DeviceStates = std::map<std::tuple<GpuOp, uint32_t, uint32_t>, uintptr_t>;

DeviceStates device_states()
{
    DeviceStates out;
    uint32_t v = 0;
    // State numbers are tried upwards from 0 until the getter refuses one, so the snapshot needs
    // no list of states but ends at the first number refused.
    for (uint32_t state = 0; gpu_get_render_state(state, &v) == GPU_OK; state++)
        out[{GpuOp::set_render_state, 0, state}] = v;
    for (uint32_t stage = 0; stage < 2; stage++) {
        for (uint32_t type = 0; gpu_get_texture_stage_state(stage, type, &v) == GPU_OK; type++)
            out[{GpuOp::set_texture_stage_state, stage, type}] = v;
        GpuTexture* t = nullptr;
        gpu_get_texture(stage, &t);
        out[{GpuOp::set_texture, stage, 0}] = reinterpret_cast<uintptr_t>(t);
    }
    return out;
}

// The states that differ, one "kind stage state: a b" per line.
std::string differences(const DeviceStates& a, const DeviceStates& b)
{
    std::string out;
    // Walks only the keys of a; a key found only in b goes unreported. Callers therefore pass the
    // earlier snapshot first, and an empty string means each of its states still has its value.
    for (const auto& [key, value] : a) {
        auto it = b.find(key);
        if (it != b.end() && it->second == value)
            continue;
        out += std::to_string(int(std::get<0>(key))) + " " + std::to_string(std::get<1>(key)) + " " +
               std::to_string(std::get<2>(key)) + ": " + std::to_string(value) + " " +
               (it == b.end() ? std::string("none") : std::to_string(it->second)) + "\n";
    }
    return out;
}

// What the recorded commands set, on top of states.
void replay(DeviceStates& states, const GpuRecordedCommand& c)
{
    // The keys match those of device_states: render states use stage 0 and textures use state
    // number 0, so a replayed map can be compared with a queried one. Other commands change
    // nothing here.
    if (c.op == GpuOp::set_render_state)
        states[{c.op, 0, c.a}] = c.b;
    else if (c.op == GpuOp::set_texture_stage_state)
        states[{c.op, c.a, c.b}] = c.c;
    else if (c.op == GpuOp::set_texture)
        states[{c.op, c.a, 0}] = reinterpret_cast<uintptr_t>(c.texture);
}

// The font draws like a sprite batch of its own: its states while its quad is
// drawn, the caller's again afterwards, so the preset caches and the bound
// texture the caller relies on still tell the truth.
TEST_F(SysfontTest, AGlyphLeavesTheCallersStatesAsTheyWere)
{
    GpuTexture* picture = gpu_create_texture(8, 8, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED);
    struct Case {
        const char* name;
        void (*set_up)(GpuTexture* picture);
    } cases[] = {
        {"additive blend, subtracting stage, a picture bound",
         [](GpuTexture* p) {
             gx_set_blend_preset(4);
             gx_set_texture_stage_preset(4);
             gpu_set_texture(0, p);
             gx_bound_texture = p;
         }},
        {"untextured, stage 1 fading toward the texture factor",
         [](GpuTexture* p) {
             gpu_set_texture(0, p);
             gx_bound_texture = p;
             gx_set_texture_stage_preset(3);
             gx_set_blend_preset(9);
             gx_set_texture_factor(0x11223344u);
         }},
        {"a custom blend set behind the caches",
         [](GpuTexture*) {
             gx_set_blend_factors(1, 7, 3);
             // The cached preset number is written directly, apart from the blend factors, so the
             // glyph draw has to hand back both the factors on the device and this number.
             gx_blend_preset = 10;
             gx_set_texture_stage_preset(2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds on the same defaults, so states left by the previous case cannot hide
        // or cause a difference.
        gx_reset();
        gx_in_scene = 1;
        gx_set_default_states();
        gx_set_sampler_states(false);
        c.set_up(picture);
        // Taken after set_up and before the draw. The gx variables are saved as well, since the
        // device queries cannot show whether the caches still agree with the device.
        const DeviceStates before = device_states();
        const int32_t blend = gx_blend_preset, stage = gx_stage_preset;
        GpuTexture* bound = gx_bound_texture;
        const uint8_t untextured = gx_untextured;
        take();

        gx_draw_font_glyph(40, 40, u"Q");
        const auto cmds = take();

        // Starts from the caller's states and applies the commands one at a time, so at the draw
        // it holds what the device had then, including states the font left alone because they
        // were already right.
        DeviceStates at_draw = before;
        bool drawn = false;
        for (const GpuRecordedCommand& cmd : cmds) {
            if (cmd.op == GpuOp::draw_primitive && !drawn) {
                drawn = true;
                EXPECT_EQ((at_draw[{GpuOp::set_texture, 0, 0}]), reinterpret_cast<uintptr_t>(atlas));
                EXPECT_EQ((at_draw[{GpuOp::set_render_state, 0, GPU_RS_ALPHABLENDENABLE}]), 1u);
                EXPECT_EQ((at_draw[{GpuOp::set_render_state, 0, GPU_RS_SRCBLEND}]), uint32_t(GPU_BLEND_SRCALPHA));
                EXPECT_EQ((at_draw[{GpuOp::set_render_state, 0, GPU_RS_DESTBLEND}]), uint32_t(GPU_BLEND_INVSRCALPHA));
                // The atlas has zero in its colour channels, so adding keeps the vertex colour
                // where multiplying would give black.
                EXPECT_EQ((at_draw[{GpuOp::set_texture_stage_state, 0, GPU_TSS_COLOROP}]), uint32_t(GPU_TOP_ADD));
                EXPECT_EQ((at_draw[{GpuOp::set_texture_stage_state, 1, GPU_TSS_COLOROP}]), uint32_t(GPU_TOP_DISABLE));
            }
            replay(at_draw, cmd);
        }
        EXPECT_TRUE(drawn);
        // Checked twice: once from the commands replayed to the end, once from what the device
        // itself reports.
        EXPECT_EQ(differences(before, at_draw), "") << "the commands put every state back";
        EXPECT_EQ(differences(before, device_states()), "");
        EXPECT_EQ(gx_blend_preset, blend);
        EXPECT_EQ(gx_stage_preset, stage);
        EXPECT_EQ(gx_bound_texture, bound);
        EXPECT_EQ(gx_untextured, untextured);
    }
}

TEST_F(SysfontTest, OtherCharactersAreRasterisedOnFirstUse)
{
    take();
    gx_draw_font_glyph(0, 0, u"あ");
    auto all = take();
    auto uploads = only(all, GpuOp::update_texture);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].texture, atlas);
    auto d = draws(all);
    ASSERT_EQ(d.size(), 1u);
    Quad q = quad_of(d[0]);
    // Patch the upload into the atlas copy and look at what the quad samples.
    const GpuRect& r = uploads[0].rect;
    int w = r.right - r.left;
    // The upload is packed to its own width, so its index is relative to the rectangle. With left
    // 24, top 48 and w 24, texel (30, 50) comes from data[2 * 24 + 6], which is 54.
    for (int y = r.top; y < r.bottom; y++)
        for (int x = r.left; x < r.right; x++)
            atlas_texels[size_t(y) * 512 + x] = uploads[0].data[size_t(y - r.top) * w + (x - r.left)];
    EXPECT_GE(q.tx, r.left);
    EXPECT_LE(q.tx + q.tw, r.right);
    EXPECT_GT(coverage(q, atlas_texels), 255u * 20);

    gx_draw_font_glyph(30, 0, u"あ");
    EXPECT_TRUE(only(take(), GpuOp::update_texture).empty()) << "kept after the first use";
}

TEST_F(SysfontTest, NothingIsDrawnWithoutAFontOrACharacter)
{
    take();
    gx_draw_font_glyph(0, 0, u"");
    gx_draw_font_glyph(0, 0, nullptr);
    gx_draw_font_glyph(0, 0, u" ");
    // In UTF-16 this is two units, 0xD83D and 0xDE00, so the first unit alone is half of a
    // surrogate pair.
    gx_draw_font_glyph(0, 0, u"\U0001F600");  // not in the face
    EXPECT_TRUE(draws(take()).empty());

    // TearDown releases the font again, so a release with no font left has to be harmless.
    gx_release_font();
    EXPECT_EQ(gx_font, nullptr);
    auto released = only(take(), GpuOp::release_texture);
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].texture, atlas);
    gx_draw_font_glyph(0, 0, u"A");
    EXPECT_TRUE(draws(take()).empty());
}

TEST_F(SysfontTest, TwoEyeOutputDrawsTheGlyphAgain600LinesLower)
{
    stereo_requested = 1;
    gx_stereo_active = 1;
    take();
    gx_draw_font_glyph(10, 20, u"W");
    auto d = draws(take());
    ASSERT_EQ(d.size(), 2u);
    Quad first = quad_of(d[0]), second = quad_of(d[1]);
    EXPECT_EQ(second.left, first.left);
    EXPECT_EQ(second.top - first.top, 600.0f);
    EXPECT_EQ(second.tx, first.tx);
}

// The gl device, headless: a white glyph on the black back buffer lights pixels
// inside its cell and none outside.
struct SysfontGl : ::testing::Test {
    // Runs after a skip or a failed assertion too, so these calls must cope with a device or font
    // that was never created. The font is released before the device shuts down.
    void TearDown() override
    {
        gx_release_font();
        sysfont_reset();
        gx_reset();
        gx_compose_reset();
        gpu_shutdown();
    }
};

TEST_F(SysfontGl, GlyphLightsPixelsInsideItsCell)
{
    // Set before gpu_start_gl, since SDL chooses its video driver when video starts; a driver
    // already named in the environment is kept.
    if (!std::getenv("SDL_VIDEODRIVER"))
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (!gpu_start_gl(false))
        GTEST_SKIP() << "no GL 3.3 context here";
    ASSERT_EQ(gpu_create_device(GpuPresentParams{64, 48, true, false, 0}), GPU_OK);
    gx_reset();
    sysfont_reset();
    ASSERT_TRUE(gx_create_font());
    gx_set_default_states();
    gx_set_sampler_states(false);
    gpu_set_render_target(nullptr);
    gpu_clear(GPU_CLEAR_TARGET, 0xFF000000u);
    gpu_begin_scene();
    gx_draw_font_glyph(20, 10, u"H");
    gpu_end_scene();
    std::vector<uint32_t> px(64 * 48);
    ASSERT_EQ(gpu_read_pixels(nullptr, px.data(), px.size()), GPU_OK);
    int inside = 0, outside = 0;
    for (int y = 0; y < 48; y++)
        for (int x = 0; x < 64; x++) {
            // One colour channel is enough for white on black. The threshold leaves out faint edge
            // pixels, inside and outside the cell alike.
            bool lit = (px[size_t(y) * 64 + x] & 0xFF) > 128;
            // The cell covers x 20 to 43 and y 10 to 33, which fits inside the 64 x 48 back buffer
            // with a margin on every side to catch stray pixels.
            bool in_cell = x >= 20 && x < 44 && y >= 10 && y < 34;
            (in_cell ? inside : outside) += lit;
        }
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
}

}  // namespace
