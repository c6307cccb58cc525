// Two-eye output on the real OpenGL executor (headless): the side-by-side back
// buffer holds the second view on the left and the first on the right, each
// moved by its parallax and with the eye shift's outer columns black.
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gpu.h"
#include "render/compose.h"
#include "render/gx.h"
#include "render/stereo.h"
#include "render_reset.h"

namespace {

constexpr uint32_t W = 1280, H = 960;

void untextured_quad(float left, float top, float right, float bottom, float z, uint8_t level)
{
    gx_begin(GX_QUADS, 4);
    const float xy[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    for (const auto& p : xy) {
        gx_vertex_pos(p[0], p[1], z);
        gx_vertex_colour(255, level, level, level);
    }
    gx_end();
}

struct StereoGlTest : ::testing::Test {
    void SetUp() override
    {
        render_reset_all();
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ASSERT_TRUE(gpu_start_gl(false));
    }
    void TearDown() override { render_reset_all(); }
};

TEST_F(StereoGlTest, SideBySideShowsTheSecondViewLeftAndTheFirstRight)
{
    // Each 640 x 480 half holds a view at scale 1 across and 2 down.
    render_ready_two_eye_device(W, H, 1);
    ASSERT_EQ(gx_scale_x, 1.0f);
    ASSERT_EQ(gx_scale_y, 2.0f);
    gx_set_stereo_depth(5);  // scale 0.125, eye shift 4

    ASSERT_TRUE(gx_begin_scene());
    gx_in_scene = 1;
    gx_screen_depth = 0.0f;
    gx_reset_transform();
    gx_bind_main_target();
    gx_set_blend_preset(2);
    gx_set_texture_stage_preset(3);
    // A flat grey band from the screen origin over the whole width, and a white
    // square 16 in front of the screen: parallax 2 each way.
    untextured_quad(0, 0, 640, 40, 0.0f, 128);
    untextured_quad(300, 200, 340, 240, -16.0f, 255);
    ASSERT_EQ(gx_present_frame(), GX_DEVICE_READY);

    std::vector<uint32_t> px(size_t(W) * H);
    ASSERT_EQ(gpu_read_pixels(nullptr, px.data(), px.size()), GPU_OK);
    auto at = [&](uint32_t x, uint32_t y) { return px[size_t(y) * W + x] & 0xFFFFFFu; };

    const struct {
        const char* name;
        uint32_t half;        // 0 left, 640 right
        uint32_t square_left;  // first column of the square in the view
    } views[] = {{"second view, moved left", 0, 298}, {"first view, moved right", 640, 302}};
    for (const auto& v : views) {
        SCOPED_TRACE(v.name);
        const uint32_t x0 = v.half;
        // The square, doubled in height: lines 400 to 479.
        EXPECT_EQ(at(x0 + v.square_left - 1, 440), 0x000000u);
        EXPECT_EQ(at(x0 + v.square_left, 440), 0xFFFFFFu);
        EXPECT_EQ(at(x0 + v.square_left + 39, 440), 0xFFFFFFu);
        EXPECT_EQ(at(x0 + v.square_left + 40, 440), 0x000000u);
        EXPECT_EQ(at(x0 + v.square_left + 20, 380), 0x000000u);
        // The band, the same in both views, lacks the four outer columns each side.
        EXPECT_EQ(at(x0 + 3, 40), 0x000000u);
        EXPECT_EQ(at(x0 + 4, 40), 0x808080u);
        EXPECT_EQ(at(x0 + 635, 40), 0x808080u);
        EXPECT_EQ(at(x0 + 636, 40), 0x000000u);
    }
}

}  // namespace
