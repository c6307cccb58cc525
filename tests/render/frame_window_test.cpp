// Framed windows on the recording device: which pieces of the item sheet land
// where, for windows whose sizes hit the partial column, row and frame pieces.
#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gpu.h"
#include "render/frame_window.h"
#include "render/gx.h"
#include "render/texture.h"
#include "recording_device.h"

namespace {

// A piece as drawn: where (whole pixels) and which texel rectangle of the sheet.
struct Piece {
    float x, y;
    float tx, ty, tw, th;

    // Exists for std::sort alone: sorted lists are compared, so the order in which the window
    // emits its pieces is free, while a missing, extra or doubled piece still shows.
    bool operator<(const Piece& o) const
    {
        return std::tie(x, y, tx, ty, tw, th) < std::tie(o.x, o.y, o.tx, o.ty, o.tw, o.th);
    }
    bool operator==(const Piece& o) const
    {
        return std::tie(x, y, tx, ty, tw, th) == std::tie(o.x, o.y, o.tx, o.ty, o.tw, o.th);
    }
};

// Picked up by GoogleTest when a list comparison fails, so the message shows coordinates instead
// of raw bytes.
std::ostream& operator<<(std::ostream& os, const Piece& p)
{
    return os << "(" << p.x << "," << p.y << " from " << p.tx << "," << p.ty << " " << p.tw << "x" << p.th << ")";
}

// The sheet's four pieces; w or h given where a shorter or narrower cut is used.
Piece top_strip(float x, float y, float w = 40) { return {x, y, 984, 524, w, 10}; }
// Texel row 534 is 524 + 10, directly below the top strip, so a strip and a full body together
// fill a 40 x 40 tile.
Piece body(float x, float y, float w = 40, float h = 30) { return {x, y, 984, 534, w, h}; }
Piece horizontal(float x, float y) { return {x, y, 900, 524, 80, 10}; }
Piece vertical(float x, float y, float h = 20) { return {x, y, 960, 540, 20, h}; }

// The pieces may be listed in whatever order reads best, since the test sorts them before
// comparing.
struct WindowCase {
    const char* name;
    float x, y, width, height;
    std::vector<Piece> pieces;
};

// The frame lies outside the window: 20 to each side, 10 above and below. In the first case the
// width grows by 10, so x moves left by half of that, to 95; the sides then stand at 75 and 135.
// In the 100 x 100 case the second horizontal piece starts at 240 and not 260, so that it ends at
// 320, flush with the right side piece, and overlaps the first by 20.
const WindowCase window_cases[] = {
    {"width 30 at x 100 becomes 40 at 95",
     100,
     50,
     30,
     40,
     {top_strip(95, 50), body(95, 60), horizontal(75, 40), horizontal(75, 90), vertical(75, 50), vertical(135, 50),
      vertical(75, 70), vertical(135, 70)}},
    {"100 x 100: a 20-wide last column, a flush frame piece, five side pieces",
     200,
     100,
     100,
     100,
     {top_strip(200, 100),     body(200, 110),       body(200, 140),       body(200, 170),
      top_strip(240, 100),     body(240, 110),       body(240, 140),       body(240, 170),
      top_strip(280, 100, 20), body(280, 110, 20),   body(280, 140, 20),   body(280, 170, 20),
      horizontal(180, 90),     horizontal(180, 200), horizontal(240, 90),  horizontal(240, 200),
      vertical(180, 100),      vertical(300, 100),   vertical(180, 120),   vertical(300, 120),
      vertical(180, 140),      vertical(300, 140),   vertical(180, 160),   vertical(300, 160),
      vertical(180, 180),      vertical(300, 180)}},
    {"height 50: a 10-line last row and a 10-line side piece",
     300,
     200,
     40,
     50,
     {top_strip(300, 200), body(300, 210), body(300, 240, 40, 10), horizontal(280, 190), horizontal(280, 250),
      vertical(280, 200), vertical(340, 200), vertical(280, 220), vertical(340, 220), vertical(280, 240, 10),
      vertical(340, 240, 10)}},
    {"height 30 becomes 40 and moves up by 5",
     10,
     20,
     40,
     30,
     {top_strip(10, 15), body(10, 25), horizontal(-10, 5), horizontal(-10, 55), vertical(-10, 15), vertical(50, 15),
      vertical(-10, 35), vertical(50, 35)}},
};

struct FrameWindowTest : RecordingDeviceTest {
    GpuTexture* sheet = nullptr;

    void SetUp() override
    {
        RecordingDeviceTest::SetUp();
        tex_reset();
        sheet = gpu_create_texture(1024, 1024, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED);
        ASSERT_NE(sheet, nullptr);
        // Slot 3 is where winframe_draw finds the sheet; with this record empty it draws nothing.
        system_textures[3] = TextureRecord{sheet, 1024, 1024};
        // Drops the commands recorded during set-up, so each test sees its own alone.
        take();
    }
    void TearDown() override
    {
        tex_reset();
        RecordingDeviceTest::TearDown();
    }

    // Turns the quads of the one draw back into pieces (position and texel rectangle).
    static std::vector<Piece> pieces_of(const GpuRecordedCommand& draw)
    {
        std::vector<Piece> out;
        // Written as q + 3 < size so that an empty draw ends the loop at once without unsigned
        // wrap-around.
        for (size_t q = 0; q + 3 < draw.vertices.size(); q += 4) {
            // Corners run top left, top right, bottom right, bottom left, so vertices 0 and 2 span
            // the quad.
            const GpuVertex& tl = draw.vertices[q];
            const GpuVertex& br = draw.vertices[q + 2];
            // Snapped to whole pixels, shifted by half a pixel; 0.4-texel inset.
            float tx = tl.u * 1024.0f - 0.4f, ty = tl.v * 1024.0f - 0.4f;
            // Both edges are inset, hence twice 0.4. A 40-wide cut at texel 984 runs from 984.4 to
            // 1023.6, and 39.2 + 0.8 gives 40 again.
            float tw = (br.u - tl.u) * 1024.0f + 0.8f, th = (br.v - tl.v) * 1024.0f + 0.8f;
            // Texel values are rounded to remove the float error of dividing by 1024. Positions
            // are not rounded, so a piece off the whole-pixel grid fails the comparison.
            out.push_back(Piece{tl.x + 0.5f, tl.y + 0.5f, std::round(tx), std::round(ty), std::round(tw),
                                std::round(th)});
            // The quad is the cut's size less the inset, corners in perimeter order.
            EXPECT_NEAR(br.x - tl.x, std::round(tw) - 0.4f, 1e-3);
            EXPECT_NEAR(br.y - tl.y, std::round(th) - 0.4f, 1e-3);
            EXPECT_EQ(draw.vertices[q + 1].y, tl.y);
            EXPECT_EQ(draw.vertices[q + 3].x, tl.x);
            for (int k = 0; k < 4; k++)
                EXPECT_EQ(draw.vertices[q + k].colour, 0xFF000000u) << "black corners: the sheet unchanged";
        }
        return out;
    }
};

TEST_F(FrameWindowTest, PiecesLandWhereTheWindowNeedsThem)
{
    for (const WindowCase& c : window_cases) {
        SCOPED_TRACE(c.name);
        winframe_draw(c.x, c.y, 5.0f, c.width, c.height);
        auto all = take();
        auto drawn = draws(all);
        // Fatal on purpose: drawn[0] below needs an entry.
        ASSERT_EQ(drawn.size(), 1u) << "one batch for the whole window";
        const GpuRecordedCommand& d = drawn[0];
        // Announced with its exact size: every slot filled.
        EXPECT_EQ(d.op, GpuOp::draw_indexed_primitive);
        // Four vertices and two triangles per piece: the first case has 8 pieces, so 32 vertices
        // and 16 triangles.
        EXPECT_EQ(d.vertices.size(), 4 * c.pieces.size());
        EXPECT_EQ(d.b, 2 * c.pieces.size());

        std::vector<Piece> got = pieces_of(d);
        std::vector<Piece> want = c.pieces;
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
    }
}

TEST_F(FrameWindowTest, DrawsWithTheItemSheetInNormalBlending)
{
    // A cached preset of 2 would make the blend selection issue no commands, leaving the loop
    // below nothing to see.
    gx_blend_preset = 0;
    winframe_draw(100, 100, 0, 80, 60);
    auto all = take();
    bool bound = false, src_alpha = false;
    for (const GpuRecordedCommand& c : all) {
        // Each later bind or blend change overwrites the flag, so at the draw it tells the state
        // then in force.
        if (c.op == GpuOp::set_texture && c.a == 0)
            bound = c.texture == sheet;
        if (c.op == GpuOp::set_render_state && c.a == GPU_RS_SRCBLEND)
            src_alpha = c.b == GPU_BLEND_SRCALPHA;
        if (c.op == GpuOp::draw_indexed_primitive) {
            EXPECT_TRUE(bound);
            EXPECT_TRUE(src_alpha);
        }
    }
    EXPECT_EQ(gx_blend_preset, 2);
}

TEST_F(FrameWindowTest, WithoutTheItemSheetNothingIsDrawn)
{
    system_textures[3] = TextureRecord{};
    winframe_draw(100, 100, 0, 80, 60);
    EXPECT_TRUE(draws(take()).empty());
}

}  // namespace
