// The end-of-frame composition on the real OpenGL executor (headless): what the
// overlay's tint and the screen filter do to the pixels of the back buffer.
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "core/settings.h"
#include "platform/files.h"
#include "platform/gpu.h"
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

// Draws a grey square into the game target, sends it through the composition and reads the back
// buffer to compare single pixels. A test first sets the overlay, shake or filter, then calls
// frame_with_square() and looks at pixels with at(). The back buffer has the picture's own size of
// 640 x 480, so each picture pixel lands on one screen pixel and edges can be checked exactly.
constexpr uint32_t W = 640, H = 480;

struct ComposeGlTest : ::testing::Test {
    TempDataDir data;
    std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(W) * H);

    void SetUp() override
    {
        render_reset_all();
        files_set_data_root(data.data);
        // The last argument of 0 keeps a driver already chosen in the environment. The variable
        // has to be set before the GL start that reads it.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        data.write("data/filter.obj", "x");
        ASSERT_TRUE(gpu_start_gl(false));
        render_ready_device(W, H, false);
    }
    void TearDown() override { render_reset_all(); }

    // One frame whose picture is a mid-grey square at (100, 100)-(200, 200) on
    // black, composed with the overlay as it stands; the back buffer read back.
    void frame_with_square()
    {
        ASSERT_TRUE(gx_begin_scene());
        gx_in_scene = 1;
        // This makes the first binding of the frame clear the target again, so it has to come
        // before gx_bind_main_target(); the black around the square depends on it.
        gx_reset_transform();
        gx_bind_main_target();
        gx_set_blend_preset(2);
        gx_set_texture_stage_preset(3);
        gx_begin(GX_QUADS, 4);
        const float xy[4][2] = {{100, 100}, {200, 100}, {200, 200}, {100, 200}};
        for (const auto& p : xy) {
            gx_vertex_pos(p[0], p[1], 0.0f);
            gx_vertex_colour(255, 128, 128, 128);
        }
        gx_end();
        // The overlay state reaches the composition only through this call, so it has to come
        // before the present.
        gx_hand_over_overlay();
        ASSERT_EQ(gx_present_frame(), GX_DEVICE_READY);
        ASSERT_EQ(gpu_read_pixels(nullptr, pixels.data(), pixels.size()), GPU_OK);
    }
    // The top byte is masked off, leaving the three colour channels to compare.
    uint32_t at(uint32_t x, uint32_t y) const { return pixels[size_t(y) * W + x] & 0xFFFFFFu; }
};

TEST_F(ComposeGlTest, TheOverlayColourSubtractsToBlackAndAddsToWhite)
{
    // Results are clamped per channel: 0x80 - 0xFF gives 0 and 0x80 + 0xFF gives 0xFF. The tint
    // covers the black surround as well, which is why adding turns that white too.
    const struct {
        const char* name;
        uint8_t mode;
        uint8_t level;
        uint32_t inside, outside;
    } cases[] = {
        {"no tint shows the picture", 0, 0, 0x808080u, 0x000000u},
        {"white subtracted: black", 0, 255, 0x000000u, 0x000000u},
        {"white added: white", 1, 255, 0xFFFFFFu, 0xFFFFFFu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fade_set_overlay_state(0.0f, 0.0f, 640.0f, 480.0f, c.mode, c.level, c.level, c.level, 255);
        frame_with_square();
        EXPECT_EQ(at(150, 150), c.inside);
        EXPECT_EQ(at(100, 100), c.inside);
        EXPECT_EQ(at(199, 199), c.inside);
        EXPECT_EQ(at(99, 150), c.outside);
        EXPECT_EQ(at(639, 479), c.outside);
    }
}

TEST_F(ComposeGlTest, TheShakeOffsetMovesThePicture)
{
    fade_set_overlay_state(0.0f, 0.0f, 640.0f, 480.0f, 0, 0, 0, 0, 255);
    // Five rows down, the square's rows 100 to 199 become 105 to 204.
    screen_shake_offset = ShakeOffset{0.0f, 5.0f};
    frame_with_square();
    EXPECT_EQ(at(150, 104), 0x000000u);
    EXPECT_EQ(at(150, 105), 0x808080u);
    EXPECT_EQ(at(150, 204), 0x808080u);
    EXPECT_EQ(at(150, 205), 0x000000u);
}

TEST_F(ComposeGlTest, TheBlurFilterSpreadsAnEdgeAndKeepsFlatAreas)
{
    gx_set_filter(1);
    // Without a technique no filter pass would run and the edge would stay sharp.
    ASSERT_NE(gx_filter_technique, 0u);
    fade_set_overlay_state(0.0f, 0.0f, 640.0f, 480.0f, 0, 0, 0, 0, 255);
    frame_with_square();
    // Flat grey and flat black stay as they are; the edge softens on both sides.
    EXPECT_EQ(at(150, 150), 0x808080u);
    EXPECT_EQ(at(50, 50), 0x000000u);
    const uint32_t inner = at(100, 150) & 0xFF, outer = at(99, 150) & 0xFF;
    EXPECT_GT(inner, 0u);
    EXPECT_LT(inner, 0x80u);
    EXPECT_GT(outer, 0u);
    EXPECT_LT(outer, inner);
}

}  // namespace
