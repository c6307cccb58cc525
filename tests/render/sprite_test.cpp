// Sprite records: initialisers, texture windows with their 0.4-texel inset,
// orientation codes, the quad emitters and the texture-binding cache.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "recording_device.h"

namespace {

// Exercises the sprite code against a recording device and judges it by the fields of the record
// and by the commands that reach the device. A test fills a SpriteRecord through an initialiser,
// passes it to an emitter or to the bind function, and reads the resulting draws or binds with
// take(), which also empties the recording for the next step. The system texture slots, the field
// texture, the matrix and the immediate-mode state are globals shared by the tests, so the fixture
// sets them up after the base class has made a device and clears them before it shuts that device
// down.
struct SpriteTest : RecordingDeviceTest {
    void SetUp() override
    {
        RecordingDeviceTest::SetUp();
        math_reset();
        // System texture n is 16 (n + 1) x 8 (n + 1) texels, so a wrong slot shows in the sizes.
        for (int n = 0; n < SYSTEM_TEXTURE_COUNT; ++n) {
            // Slot 2 becomes 48 x 24 and slot 10 becomes 176 x 88; the initialiser test derives
            // its expected inverse sizes from this same formula, so the two must change together.
            const uint32_t w = 16u * uint32_t(n + 1), h = 8u * uint32_t(n + 1);
            system_textures[n] =
                TextureRecord{gpu_create_texture(w, h, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED), uint16_t(w), uint16_t(h)};
        }
        field_texture = TextureRecord{};
        // Drops what the set-up recorded, so a test's first take() starts with its own commands.
        take();
    }
    void TearDown() override
    {
        // The records hold pointers to textures of the device that the base class is about to shut
        // down, so they are emptied first.
        for (TextureRecord& r : system_textures) r = TextureRecord{};
        field_texture = TextureRecord{};
        math_reset();
        RecordingDeviceTest::TearDown();
    }
};

// Fills the record with 0xAB bytes so that a field an initialiser forgets to write is noticed.
// Zeroed memory would hide this, as several expected values are 0; as a float the pattern is a
// tiny negative number.
SpriteRecord garbage_sprite()
{
    SpriteRecord s;
    std::memset(&s, 0xAB, sizeof s);
    return s;
}

TEST_F(SpriteTest, InitialisersSetUpTheRecordOnTheirTexture)
{
    struct Case {
        const char* name;
        void (*init)(SpriteRecord*);
        int texture;
        uint8_t keep_bits;
    };
    // Slots 6 to 9 each set one keep bit, 1 << (slot - 6), so slot 8 gives 0x4; the other slots
    // set none. The three screen initialisers land on slots 6 to 8 with the same bits. The lambdas
    // supply the slot number so that every row fits the one-argument pointer.
    const Case cases[] = {
        {"system 0", sprite_init_on_system_texture0, 0, 0},
        {"system 1", sprite_init_on_system_texture1, 1, 0},
        {"system 2", sprite_init_on_system_texture2, 2, 0},
        {"system 3", sprite_init_on_system_texture3, 3, 0},
        {"system 4", sprite_init_on_system_texture4, 4, 0},
        {"system 5", [](SpriteRecord* s) { sprite_init_on_system_texture(s, 5); }, 5, 0},
        {"system 6", [](SpriteRecord* s) { sprite_init_on_system_texture(s, 6); }, 6, 0x1},
        {"system 7", [](SpriteRecord* s) { sprite_init_on_system_texture(s, 7); }, 7, 0x2},
        {"system 8", [](SpriteRecord* s) { sprite_init_on_system_texture(s, 8); }, 8, 0x4},
        {"system 9", [](SpriteRecord* s) { sprite_init_on_system_texture(s, 9); }, 9, 0x8},
        {"system 10", [](SpriteRecord* s) { sprite_init_on_system_texture(s, 10); }, 10, 0},
        {"screen 0", sprite_init_on_screen_texture0, 6, 0x1},
        {"screen 1", sprite_init_on_screen_texture1, 7, 0x2},
        {"screen 2", sprite_init_on_screen_texture2, 8, 0x4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case because the bits are compared exactly, and a bit from the row
        // before would spoil the result.
        capture_keep_bits = 0;
        SpriteRecord s = garbage_sprite();
        c.init(&s);
        EXPECT_EQ(s.width, 0.0f);
        EXPECT_EQ(s.height, 0.0f);
        EXPECT_EQ(s.blend_mode, 2);
        EXPECT_EQ(s.stage_mode, 2);
        EXPECT_EQ(s.u_left, 0.0f);
        EXPECT_EQ(s.v_top, 0.0f);
        EXPECT_EQ(s.u_right, 1.0f);
        EXPECT_EQ(s.v_bottom, 1.0f);
        // The corners start as opaque black: three colour bytes of 0, then alpha 255.
        for (const auto& corner : s.corner_colours) {
            EXPECT_EQ(corner[0], 0);
            EXPECT_EQ(corner[1], 0);
            EXPECT_EQ(corner[2], 0);
            EXPECT_EQ(corner[3], 255);
        }
        EXPECT_EQ(s.texture, &system_textures[c.texture]);
        EXPECT_EQ(s.valid, 1);
        // The inverses come from the size in the texture record: slot 1 is 32 x 16, giving 1/32
        // and 1/16.
        EXPECT_EQ(s.inv_tex_width, 1.0f / float(16 * (c.texture + 1)));
        EXPECT_EQ(s.inv_tex_height, 1.0f / float(8 * (c.texture + 1)));
        EXPECT_EQ(capture_keep_bits, c.keep_bits);
    }
}

TEST_F(SpriteTest, FieldTextureInitialiserRefusesWhileNoneIsLoaded)
{
    SpriteRecord s = garbage_sprite();
    const SpriteRecord before = s;
    // SetUp left the field texture empty. The refusal shows both in the return value and in a
    // record whose bytes are untouched.
    EXPECT_FALSE(sprite_init_on_field_texture(&s));
    EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0) << "the record keeps its previous contents";

    // The record claims 100 x 50 although its texture was made as 48 x 24, so 0.01 and 0.02 prove
    // that the size is read from the record.
    field_texture = TextureRecord{system_textures[2].d3d_texture, 100, 50};
    EXPECT_TRUE(sprite_init_on_field_texture(&s));
    EXPECT_EQ(s.texture, &field_texture);
    EXPECT_EQ(s.valid, 1);
    EXPECT_EQ(s.inv_tex_width, 0.01f);
    EXPECT_EQ(s.inv_tex_height, 0.02f);
}

TEST_F(SpriteTest, PictureThatFailedToLoadIsNeverDrawn)
{
    system_textures[1] = TextureRecord{};  // a failed load leaves size 0
    SpriteRecord s = garbage_sprite();
    sprite_init_on_system_texture1(&s);
    EXPECT_EQ(s.valid, 0);
    // With size 0 the inverse stays 0 instead of becoming a division by zero.
    EXPECT_EQ(s.inv_tex_width, 0.0f);
    // Gives the quad a real size, so that an empty result is due to the valid flag and not to a
    // zero area.
    s.width = s.height = 10.0f;
    sprite_draw_quad(&s, 5, 5, 0, 0);
    gx_begin(GX_QUADS, 8);
    sprite_emit_quad(&s, 5, 5, 0, 255, 0);
    EXPECT_EQ(gx_vertex_cursor, 0u);
    gx_end();
    EXPECT_TRUE(draws(take()).empty());
}

TEST_F(SpriteTest, TextureWindowIsInsetByFourTenthsOfATexel)
{
    // The size has to change before the initialiser runs, since that is where the inverses are
    // worked out.
    system_textures[0] = TextureRecord{system_textures[0].d3d_texture, 256, 128};
    SpriteRecord s;
    sprite_init_on_system_texture0(&s);
    sprite_set_uv_rect(&s, 0, 0, 32, 16);
    // The window runs from 0.4 to 32 - 0.4 = 31.6 texels, but the width loses the inset once, not
    // twice: 31.6 rather than 31.2. The height follows the same rule with 15.6.
    EXPECT_FLOAT_EQ(s.width, 31.6f);
    EXPECT_FLOAT_EQ(s.height, 15.6f);
    EXPECT_FLOAT_EQ(s.u_left, 0.4f / 256);
    EXPECT_FLOAT_EQ(s.v_top, 0.4f / 128);
    EXPECT_FLOAT_EQ(s.u_right, 31.6f / 256);
    EXPECT_FLOAT_EQ(s.v_bottom, 15.6f / 128);

    // Another cell: the window moves, the size stays.
    sprite_set_uv_keep_size(&s, 64, 32, 16, 8);
    EXPECT_FLOAT_EQ(s.width, 31.6f);
    EXPECT_FLOAT_EQ(s.height, 15.6f);
    // The 16 x 8 cell at (64, 32) spans 64 + 0.4 to 80 - 0.4 across and 32 + 0.4 to 40 - 0.4 down.
    EXPECT_FLOAT_EQ(s.u_left, 64.4f / 256);
    EXPECT_FLOAT_EQ(s.v_top, 32.4f / 128);
    EXPECT_FLOAT_EQ(s.u_right, 79.6f / 256);
    EXPECT_FLOAT_EQ(s.v_bottom, 39.6f / 128);
}

TEST_F(SpriteTest, OrientationCodesTurnAndMirrorTheWindow)
{
    SpriteRecord s;
    sprite_init_on_system_texture0(&s);
    // Four different values, so each corner's u and v can be traced to one edge.
    s.u_left = 0.1f;
    s.u_right = 0.2f;
    s.v_top = 0.3f;
    s.v_bottom = 0.4f;
    struct Case {
        uint16_t code;
        const char* corners;  // top left, top right, bottom right, bottom left
    };
    // The top two bits turn the window in quarter steps and 0x2000 mirrors it. The mirror acts
    // after the turn, swapping the left and right screen corners: 0x4000 gives LB LT RT RB, so
    // 0x6000 gives LT LB RB RT.
    const Case cases[] = {
        {0x0000, "LT RT RB LB"}, {0x4000, "LB LT RT RB"}, {0x8000, "RB LB LT RT"}, {0xC000, "RT RB LB LT"},
        {0x2000, "RT LT LB RB"}, {0x6000, "LT LB RB RT"}, {0xA000, "LB RB RT LT"}, {0xE000, "RB RT LT LB"},
        {0x1FFF, "LT RT RB LB"}, {0x5FFF, "LB LT RT RB"},  // the low bits are ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const SpriteUvCorners uv = sprite_pick_uv_corners(&s, c.code);
        for (int i = 0; i < 4; ++i) {
            // Each corner takes three characters, two letters and a space, so corner 2 is read at
            // positions 6 and 7.
            const char h = c.corners[i * 3], v = c.corners[i * 3 + 1];
            EXPECT_EQ(uv.u[i], h == 'L' ? s.u_left : s.u_right) << "corner " << i;
            EXPECT_EQ(uv.v[i], v == 'T' ? s.v_top : s.v_bottom) << "corner " << i;
        }
    }
}

// A 32 x 16 sprite with a distinct colour and alpha per corner.
SpriteRecord coloured_sprite()
{
    SpriteRecord s;
    sprite_init_on_system_texture0(&s);
    s.width = 32.0f;
    s.height = 16.0f;
    // Corners run clockwise from the top left, with bytes in the order red, green, blue, alpha.
    const uint8_t colours[4][4] = {{1, 2, 3, 0x10}, {4, 5, 6, 0x20}, {7, 8, 9, 0x30}, {10, 11, 12, 0x40}};
    std::memcpy(s.corner_colours, colours, sizeof colours);
    s.u_left = 0.1f;
    s.u_right = 0.2f;
    s.v_top = 0.3f;
    s.v_bottom = 0.4f;
    return s;
}

// Packs the expected vertex colour with alpha in the top byte: (0x77, 1, 2, 3) gives 0x77010203.
uint32_t argb(uint8_t a, uint8_t r, uint8_t g, uint8_t b)
{
    return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

TEST_F(SpriteTest, QuadEmitterWritesPerimeterOrderWithOneAlpha)
{
    const SpriteRecord s = coloured_sprite();
    gx_begin(GX_QUADS, 8);
    sprite_emit_quad(&s, 10.25f, 20.5f, 3.0f, 0x77, 0);
    sprite_emit_quad(&s, 0.0f, 0.0f, 0.0f, 0x77, SPRITE_TURN_QUARTER);
    gx_end();
    const auto drawn = draws(take());
    ASSERT_EQ(drawn.size(), 1u);
    const auto& v = drawn[0].vertices;
    ASSERT_EQ(v.size(), 8u);
    // 10.25 + 32 = 42.25 and 20.5 + 16 = 36.5: this emitter keeps fractions, and the recorded
    // position is 0.5 less on both axes.
    const float xs[4] = {10.25f, 42.25f, 42.25f, 10.25f};
    const float ys[4] = {20.5f, 20.5f, 36.5f, 36.5f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v[i].x, xs[i] - 0.5f) << i;
        EXPECT_EQ(v[i].y, ys[i] - 0.5f) << i;
        const uint8_t* c = s.corner_colours[i];
        // The alpha argument replaces the corners' own 0x10 to 0x40.
        EXPECT_EQ(v[i].colour, argb(0x77, c[0], c[1], c[2])) << i;
    }
    const SpriteUvCorners plain = sprite_pick_uv_corners(&s, 0);
    const SpriteUvCorners turned = sprite_pick_uv_corners(&s, SPRITE_TURN_QUARTER);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v[i].u, plain.u[i]);
        EXPECT_EQ(v[i].v, plain.v[i]);
        EXPECT_EQ(v[4 + i].u, turned.u[i]);
        EXPECT_EQ(v[4 + i].v, turned.v[i]);
    }
}

TEST_F(SpriteTest, SnappedQuadTruncatesTowardZeroAndKeepsCornerAlphas)
{
    const SpriteRecord s = coloured_sprite();
    sprite_draw_quad(&s, -3.7f, 5.9f, 0.0f, 0);
    const auto drawn = draws(take());
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].a, GPU_PT_TRIANGLEFAN);
    const auto& v = drawn[0].vertices;
    ASSERT_EQ(v.size(), 4u);
    // The position is truncated before the size is added: -3.7 becomes -3 and the right edge -3 +
    // 32 = 29, while 5.9 becomes 5 and the bottom 5 + 16 = 21.
    EXPECT_EQ(v[0].x, -3.0f - 0.5f) << "truncated toward zero, not floored";
    EXPECT_EQ(v[0].y, 5.0f - 0.5f);
    EXPECT_EQ(v[2].x, 29.0f - 0.5f);
    EXPECT_EQ(v[2].y, 21.0f - 0.5f);
    for (int i = 0; i < 4; ++i) {
        const uint8_t* c = s.corner_colours[i];
        // This call takes no alpha, so each corner keeps its own.
        EXPECT_EQ(v[i].colour, argb(c[3], c[0], c[1], c[2])) << i;
    }
}

TEST_F(SpriteTest, TransformedQuadGoesThroughTheCurrentMatrix)
{
    const SpriteRecord s = coloured_sprite();
    math_set_rotation_about(90.0f, 100.0f, 100.0f);  // (x, y) -> (200 - y, x)
    gx_begin(GX_QUADS, 4);
    sprite_emit_quad_transformed(&s, 100.0f, 100.0f, 0.0f, 0x55, 0);
    gx_end();
    const auto drawn = draws(take());
    ASSERT_EQ(drawn.size(), 1u);
    const auto& v = drawn[0].vertices;
    ASSERT_EQ(v.size(), 4u);
    // The corner (132, 100) maps to (200 - 100, 132) = (100, 132), and (132, 116) maps to (84,
    // 132).
    const float xs[4] = {100, 100, 84, 84};
    const float ys[4] = {100, 132, 132, 100};
    for (int i = 0; i < 4; ++i) {
        // The tolerance covers rounding in the rotation.
        EXPECT_NEAR(v[i].x, xs[i] - 0.5f, 1e-3) << i;
        EXPECT_NEAR(v[i].y, ys[i] - 0.5f, 1e-3) << i;
        EXPECT_EQ(v[i].colour >> 24, 0x55u);
    }
}

TEST_F(SpriteTest, InvalidRecordDrawsNothingThroughAnyEmitter)
{
    SpriteRecord s = coloured_sprite();
    s.valid = 0;
    gx_begin(GX_QUADS, 16);
    sprite_emit_quad(&s, 1, 1, 0, 255, 0);
    sprite_emit_quad_snapped(&s, 1, 1, 0, 0);
    sprite_emit_quad_transformed(&s, 1, 1, 0, 255, 0);
    EXPECT_EQ(gx_vertex_cursor, 0u);
    gx_end();
    sprite_draw_quad(&s, 1, 1, 0, 0);
    EXPECT_TRUE(draws(take()).empty()) << "not even the single-quad path over stale slots";
}

TEST_F(SpriteTest, BindSkipsTheBoundTextureUntilTheFrameStarts)
{
    SpriteRecord a, b;
    sprite_init_on_system_texture0(&a);
    sprite_init_on_system_texture1(&b);
    // Each call empties the recording, so a count covers just the steps since the call before.
    auto binds = [] { return only(take(), GpuOp::set_texture); };

    sprite_bind_texture(&a);
    auto seen = binds();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].texture, system_textures[0].d3d_texture);

    gx_untextured = 1;
    sprite_bind_texture(&a);
    EXPECT_TRUE(binds().empty());
    EXPECT_EQ(gx_untextured, 0) << "cleared even when the bind is skipped";

    sprite_bind_texture(&b);
    EXPECT_EQ(binds().size(), 1u);

    gx_reset_transform();
    // Discards the commands of the reset itself, leaving the following bind alone in the count.
    take();
    sprite_bind_texture(&b);
    EXPECT_EQ(binds().size(), 1u) << "the first bind of a frame reaches the device";

    SpriteRecord blank{};  // never initialised: no texture slot
    gx_untextured = 1;
    sprite_bind_texture(&blank);
    EXPECT_TRUE(binds().empty());
    EXPECT_EQ(gx_untextured, 0);
}

}  // namespace
