// Two-eye output on the recording executor: the parallax between the views,
// which quads are kept, how each kind reaches the device, the two-eye
// composition and side-by-side copies, the half-buffer layout, and how the
// device settles the method.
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
#include "render/texture.h"
#include "render_reset.h"
#include "support/temp_dirs.h"

namespace {

std::vector<GpuRecordedCommand> take()
{
    std::vector<GpuRecordedCommand> all = gpu_recorded_commands();
    gpu_recording_clear();
    return all;
}

// Draws and viewport changes, in order.
std::vector<GpuRecordedCommand> draws_and_viewports(const std::vector<GpuRecordedCommand>& all)
{
    // Keeps the recorded order, because the tests index the result to prove which viewport was in
    // force for which draw.
    std::vector<GpuRecordedCommand> out;
    for (const GpuRecordedCommand& c : all)
        if (c.op == GpuOp::draw_primitive || c.op == GpuOp::draw_indexed_primitive || c.op == GpuOp::set_viewport)
            out.push_back(c);
    return out;
}

bool same_viewport(const GpuViewport& v, uint32_t x, uint32_t y, uint32_t w, uint32_t h)
{
    return v.x == x && v.y == y && v.width == w && v.height == h;
}

// Emits four positions clockwise from the top left, without colour or texture coordinates. The
// caller must have opened a batch with room for them.
void quad(float left, float top, float right, float bottom, float z)
{
    const float xy[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    for (const auto& p : xy)
        gx_vertex_pos(p[0], p[1], z);
}

struct StereoTest : ::testing::Test {
    void SetUp() override
    {
        // The reset shuts the gpu layer down, so it has to come before recording is started.
        render_reset_all();
        gpu_start_recording();
    }
    void TearDown() override { render_reset_all(); }

    // Two-eye output on a 1920 x 1080 back buffer, inside a scene with the game
    // target bound.
    static void drawing(uint32_t width = 1920, uint32_t height = 1080)
    {
        // Method 1 is the side-by-side one. The device and its targets must exist before the scene
        // begins, and the bind comes last because it selects the emitters.
        render_ready_two_eye_device(width, height, 1);
        ASSERT_TRUE(gx_begin_scene());
        gx_in_scene = 1;
        gx_reset_transform();
        gx_bind_main_target();
        // Without this check a test could run through the ordinary emitters and fail later with
        // puzzling vertex counts.
        ASSERT_EQ(gx_emitters.position, gx_position_stereo);
        gpu_recording_clear();
    }

    // The single draw of the last primitive.
    static GpuRecordedCommand the_draw()
    {
        // Takes the whole recording once and filters it twice, since a second take() would find it
        // empty. If no draw was recorded, an empty command is returned, so the caller's size check
        // fails instead of an element being read from an empty vector.
        const std::vector<GpuRecordedCommand> all = take();
        std::vector<GpuRecordedCommand> d = only(all, GpuOp::draw_indexed_primitive);
        EXPECT_EQ(d.size(), 1u);
        EXPECT_TRUE(only(all, GpuOp::draw_primitive).empty());
        return d.empty() ? GpuRecordedCommand{} : d[0];
    }
};

// ---------------------------------------------------------------- parallax

TEST_F(StereoTest, EachViewIsMovedByTheParallaxRoundedHalfAwayFromZero)
{
    // The shift is o = (screen depth - vertex depth) x scale, rounded with halves going away from
    // zero, and the scale is 0.025 per depth step. Depth 5 gives 0.125, so 12 below gives 1.5 and
    // o = 2, while 12 above gives -1.5 and o = -2.
    const struct {
        const char* name;
        int32_t depth;
        float below;  // how far the vertices lie below the screen depth
        float o;
    } cases[] = {
        {"at the screen depth", 5, 0.0f, 0.0f},
        {"10 below at 0.125: 1.25 rounds to 1", 5, 10.0f, 1.0f},
        {"12 below at 0.125: 1.5 rounds to 2", 5, 12.0f, 2.0f},
        {"10 above: -1.25 rounds to -1", 5, -10.0f, -1.0f},
        {"12 above: -1.5 rounds to -2", 5, -12.0f, -2.0f},
        {"20 below at 0.025: 0.5 rounds to 1", 1, 20.0f, 1.0f},
        {"20 above at 0.025: -0.5 rounds to -1", 1, -20.0f, -1.0f},
        {"depth 0 draws flat", 0, 100.0f, 0.0f},
    };
    drawing();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gx_set_stereo_depth(c.depth);
        // A screen depth other than 0 shows that the difference counts and not the vertex's own
        // depth: 10 below means a vertex at 20.
        gx_screen_depth = 30.0f;
        gx_begin(GX_QUADS, 4);
        const float xy[4][2] = {{100, 200}, {300, 200}, {300, 250}, {100, 250}};
        for (int i = 0; i < 4; i++) {
            gx_vertex_pos(xy[i][0], xy[i][1], 30.0f - c.below);
            gx_vertex_colour(0x80, 1, 2, uint8_t(i));
            gx_vertex_uv(0.25f * float(i), 0.5f);
        }
        gx_end();
        const GpuRecordedCommand d = the_draw();
        // One quad becomes eight vertices, the first view's four followed by the second view's
        // four.
        ASSERT_EQ(d.vertices.size(), 8u);
        EXPECT_EQ(d.b, 4u) << "two triangles per view";
        for (int i = 0; i < 4; i++) {
            const GpuVertex& first = d.vertices[size_t(i)];
            const GpuVertex& second = d.vertices[size_t(4 + i)];
            // The first view moves right by o and the second moves left by o, 600 lines further
            // down. With x = 100 and o = 2 the two are at 101.5 and 97.5.
            EXPECT_EQ(first.x, xy[i][0] - 0.5f + c.o) << i;
            EXPECT_EQ(first.y, xy[i][1] - 0.5f) << i;
            EXPECT_EQ(second.x, xy[i][0] - 0.5f - c.o) << i;
            EXPECT_EQ(second.y, xy[i][1] - 0.5f + 600.0f) << i;
            for (const GpuVertex* v : {&first, &second}) {
                // Depth is spent on the parallax and does not reach the device, so both copies
                // carry z 0 and rhw 1.
                EXPECT_EQ(v->z, 0.0f);
                EXPECT_EQ(v->rhw, 1.0f);
                EXPECT_EQ(v->colour, 0x80010200u + uint32_t(i));
                EXPECT_EQ(v->u, 0.25f * float(i));
                EXPECT_EQ(v->v, 0.5f);
            }
        }
    }
}

// The animation parts count up one depth step per quad; a fixed depth replaces
// every vertex's own.
TEST_F(StereoTest, PartBatchesAndFixedDepthSetTheDepthOfEachQuad)
{
    // Both rows run as a part batch, so the second also shows that a fixed depth overrides the
    // counting. The quads lie at depth 3 with the screen at 0: the first row gives -3, -4 and -5,
    // and the fixed depth -7 gives 0 + 7 for every quad.
    const struct {
        const char* name;
        uint8_t fixed_on;
        int16_t fixed;
        float o[3];
    } cases[] = {
        {"part batch: one step further per quad", 0, 0, {-3.0f, -4.0f, -5.0f}},
        {"fixed depth: the same for all", 1, -7, {7.0f, 7.0f, 7.0f}},
    };
    drawing();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gx_screen_depth = 0.0f;
        // Scale 1 makes the shift equal to the depth difference, so no rounding is involved.
        gx_parallax_scale = 1.0f;
        gx_begin(GX_QUADS, 12);
        gx_part_batch = 1;
        gx_part_counter = 0;
        gx_fixed_depth_on = c.fixed_on;
        gx_fixed_depth = c.fixed;
        for (int q = 0; q < 3; q++)
            quad(float(100 * q), 100, float(100 * q + 50), 150, 3.0f);
        gx_end();
        const GpuRecordedCommand d = the_draw();
        ASSERT_EQ(d.vertices.size(), 24u);
        for (int q = 0; q < 3; q++) {
            // A quad takes eight vertices, so quad 2 has its first copy at vertex 16 and its
            // second at 20.
            EXPECT_EQ(d.vertices[size_t(8 * q)].x, float(100 * q) - 0.5f + c.o[q]) << q;
            EXPECT_EQ(d.vertices[size_t(8 * q + 4)].x, float(100 * q) - 0.5f - c.o[q]) << q;
        }
        // These settings last for one batch: gx_end puts them back to 0, so they have to be set
        // again for the next.
        EXPECT_EQ(gx_part_batch + gx_part_counter + gx_fixed_depth_on + gx_fixed_depth, 0);
    }
}

TEST_F(StereoTest, AnUntexturedQuadFromTheScreenOriginIsTheSameInBothViews)
{
    // A quad is flat when it is untextured and starts exactly at (0, 0). The other two rows each
    // break one of these conditions and get the normal parallax.
    const struct {
        const char* name;
        bool untextured;
        float left, top;
        bool flat;
    } cases[] = {
        {"untextured full-screen quad from (0, 0)", true, 0.0f, 0.0f, true},
        {"textured full-screen quad", false, 0.0f, 0.0f, false},
        {"untextured quad from (0, 1)", true, 0.0f, 1.0f, false},
    };
    drawing();
    gx_set_stereo_depth(5);
    gx_screen_depth = 0.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gx_untextured = c.untextured ? 1 : 0;
        gx_begin(GX_QUADS, 4);
        // Depth -40 lies well off the screen depth of 0, so a flat result cannot come from a zero
        // shift.
        quad(c.left, c.top, 640.0f, 480.0f, -40.0f);
        gx_end();
        const GpuRecordedCommand d = the_draw();
        ASSERT_EQ(d.vertices.size(), 8u);
        for (int i = 0; i < 4; i++) {
            const GpuVertex& first = d.vertices[size_t(i)];
            const GpuVertex& second = d.vertices[size_t(4 + i)];
            EXPECT_EQ(second.y, first.y + 600.0f) << i;
            if (c.flat)
                EXPECT_EQ(second.x, first.x) << i;
            else
                EXPECT_EQ(first.x - second.x, 10.0f) << i;  // o = 40 x 0.125 = 5 each way
        }
    }
}

// ---------------------------------------------------------------- kept quads

TEST_F(StereoTest, QuadsReachingPastTheVisibleBandOrFarFromTheScreenAreDropped)
{
    const struct {
        const char* name;
        float left, top, right, bottom;
        bool kept;
    } quads[] = {
        {"inside", 100, 100, 200, 200, true},
        {"top at -150 although it reaches into the screen", 100, -150, 200, 100, false},
        {"top at -119", 100, -119, 200, 100, true},
        {"top at -120", 100, -120, 200, 100, false},
        {"bottom at 599", 100, 400, 200, 599, true},
        {"bottom at 600", 100, 400, 200, 600, false},
        {"right of the screen from x 680", 680, 100, 800, 200, false},
        {"one corner near the screen", 679, 100, 800, 200, true},
        {"below the screen from y 520", 100, 520, 200, 590, false},
        {"the last quad of the batch follows the same rule", 100, -150, 200, 100, false},
    };
    const size_t count = sizeof quads / sizeof quads[0];
    drawing();
    gx_begin(GX_QUADS, uint32_t(4 * count));
    for (const auto& q : quads)
        quad(q.left, q.top, q.right, q.bottom, 0.0f);
    gx_end();
    const GpuRecordedCommand d = the_draw();

    // Four rows are kept, so the draw should hold 32 vertices, 16 triangles and 48 indices.
    // Dropped quads leave no gap, which lets the kept ones be checked by their position in the
    // list.
    std::vector<float> expected_tops;
    for (const auto& q : quads)
        if (q.kept) expected_tops.push_back(q.top);
    ASSERT_EQ(d.vertices.size(), 8 * expected_tops.size());
    EXPECT_EQ(d.b, 4 * expected_tops.size()) << "two triangles for each copy";
    for (size_t k = 0; k < expected_tops.size(); k++) {
        EXPECT_EQ(d.vertices[8 * k].y, expected_tops[k] - 0.5f) << k;
        EXPECT_EQ(d.vertices[8 * k + 4].y, expected_tops[k] - 0.5f + 600.0f) << k;
    }
    ASSERT_EQ(d.indices.size(), 6 * 2 * expected_tops.size());
    // Each copy uses six indices, so index 6 opens the second copy, which starts at vertex 4.
    EXPECT_EQ(d.indices[6], 4u) << "the second copy is a quad of its own";

    // With a clip viewport every quad counts.
    gx_set_viewport(0, 0, 640, 480);
    gx_begin(GX_QUADS, 4);
    quad(100, -150, 200, 100, 0.0f);
    gx_end();
    // The quad from y -150 was dropped above but is drawn here. It takes two draws, one per view,
    // because the viewport has to move in between.
    EXPECT_EQ(only(take(), GpuOp::draw_indexed_primitive).size(), 2u);
}

TEST_F(StereoTest, AClipViewportHoldsForEachViewInTurn)
{
    drawing();
    gx_set_viewport(10, 400, 100, 200);
    // Removes the command of the viewport just set, so the sequence below starts with the first
    // draw.
    take();
    gx_begin(GX_QUADS, 8);
    quad(0, 0, 50, 50, 0.0f);
    quad(60, 0, 110, 50, 0.0f);
    gx_end();
    const std::vector<GpuRecordedCommand> seq = draws_and_viewports(take());
    ASSERT_EQ(seq.size(), 4u);
    // The first copies (quads at vertex 0 and 8) inside the viewport as set.
    ASSERT_EQ(seq[0].op, GpuOp::draw_indexed_primitive);
    EXPECT_EQ(seq[0].b, 4u);
    // Each quad owns eight vertices, the first view's copy in the lower four. The first draw
    // therefore uses 0 to 3 and 8 to 11, and the later one 4 to 7 and 12 to 15.
    EXPECT_EQ(seq[0].indices, (std::vector<uint32_t>{0, 1, 3, 1, 2, 3, 8, 9, 11, 9, 10, 11}));
    // The viewport moved to the second view, its height cut at line 1080.
    ASSERT_EQ(seq[1].op, GpuOp::set_viewport);
    // The top moves to 400 + 600 = 1000. A height of 200 would end at 1200, past the target's 1080
    // lines, so 80 remain.
    EXPECT_TRUE(same_viewport(seq[1].viewport, 10, 1000, 100, 80));
    ASSERT_EQ(seq[2].op, GpuOp::draw_indexed_primitive);
    EXPECT_EQ(seq[2].b, 4u);
    EXPECT_EQ(seq[2].indices, (std::vector<uint32_t>{4, 5, 7, 5, 6, 7, 12, 13, 15, 13, 14, 15}));
    // Then the whole game target again.
    ASSERT_EQ(seq[3].op, GpuOp::set_viewport);
    EXPECT_TRUE(same_viewport(seq[3].viewport, 0, 0, 640, 1080));
}

TEST_F(StereoTest, OtherKindsDrawEachViewInsideItsEyeViewport)
{
    drawing();
    gx_begin(GX_TRIANGLE_FAN, 5);
    for (int i = 0; i < 5; i++)
        gx_vertex_pos(float(300 + 10 * i), float(100 + 20 * (i % 2)), 0.0f);
    gx_end();
    const std::vector<GpuRecordedCommand> seq = draws_and_viewports(take());
    // The order is viewport, draw, viewport, draw, viewport. The last one restores the whole
    // target, so that later quads are not confined to one view.
    ASSERT_EQ(seq.size(), 5u);
    EXPECT_TRUE(same_viewport(seq[0].viewport, 0, 0, 640, 480));
    EXPECT_TRUE(same_viewport(seq[2].viewport, 0, 600, 640, 480));
    EXPECT_TRUE(same_viewport(seq[4].viewport, 0, 0, 640, 1080));
    for (size_t at : {size_t(1), size_t(3)}) {
        ASSERT_EQ(seq[at].op, GpuOp::draw_primitive);
        EXPECT_EQ(seq[at].a, uint32_t(GPU_PT_TRIANGLEFAN));
        // A fan of five vertices makes 5 - 2 = 3 triangles, and each view gets a complete fan of
        // its own.
        EXPECT_EQ(seq[at].b, 3u);
        ASSERT_EQ(seq[at].vertices.size(), 5u);
    }
    for (size_t i = 0; i < 5; i++) {
        EXPECT_EQ(seq[1].vertices[i].y, float(100 + 20 * (i % 2)) - 0.5f) << i;
        EXPECT_EQ(seq[3].vertices[i].y, seq[1].vertices[i].y + 600.0f) << i;
    }
}

// A kind other than quads announced with a multiple of 65536 vertices has a
// group size of 0; one a little below 100000 has groups whose second copies
// would reach past the vertex array.
TEST_F(StereoTest, HugeAnnouncementsStayInsideTheVertexArray)
{
    drawing();
    // 65536 has its low 16 bits all zero, which is where the group size of 0 comes from.
    for (uint32_t n : {65536u, 99999u}) {
        SCOPED_TRACE(n);
        gx_begin(GX_TRIANGLE_FAN, n);
        for (uint32_t i = 0; i < n; i++)
            gx_vertex_pos(float(i % 640), 100.0f, 0.0f);
        gx_end();
    }
    // Nothing is compared here: the test passes by both batches getting through gx_end.
    take();
}

// ---------------------------------------------------------------- composition

struct StereoComposeTest : StereoTest {
    // A member of the fixture outlives TearDown, so the files a test writes are still there while
    // the state is reset.
    TempDataDir data;
};

TEST_F(StereoComposeTest, BothViewsAreComposedWithTheirOuterColumnsCut)
{
    render_ready_two_eye_device(1920, 1080, 1);
    // The shift is cut from both sides: 640 - 2 x 4 = 632.
    gx_set_stereo_depth(5);  // eye shift 4, visible width 632
    gx_comp_offset = GxCompOffset{2.7f, -3.2f};
    gx_comp_colour = GxCompColour{200, 10, 20, 30};
    const std::vector<GpuRecordedCommand> all = render_frame();

    std::vector<GpuRecordedCommand> quads;
    std::vector<GpuViewport> viewports_before;
    GpuViewport viewport{};
    // Tracks whether the bound target is the composition's and which viewport was set last, so
    // that each quad can be paired with the viewport it was drawn under.
    bool into_a = false;
    for (const GpuRecordedCommand& c : all) {
        if (c.op == GpuOp::set_render_target) into_a = c.texture == gx_filter_target_a;
        if (c.op == GpuOp::set_viewport) viewport = c.viewport;
        if (c.op == GpuOp::draw_primitive && into_a) {
            quads.push_back(c);
            viewports_before.push_back(viewport);
        }
    }
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_TRUE(same_viewport(viewports_before[0], 4, 0, 632, 480));
    EXPECT_TRUE(same_viewport(viewports_before[1], 4, 600, 632, 480));
    // Both draws carry the same quad over the full 1080 lines; just the viewport decides which
    // view each one fills.
    for (const GpuRecordedCommand& q : quads) {
        EXPECT_EQ(q.a, uint32_t(GPU_PT_TRIANGLEFAN));
        ASSERT_EQ(q.vertices.size(), 4u);
        // The offset truncated; one quad over both views, with the game target's picture.
        const float xs[4] = {1.5f, 641.5f, 641.5f, 1.5f}, ys[4] = {-3.5f, -3.5f, 1076.5f, 1076.5f};
        const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ(q.vertices[size_t(i)].x, xs[i]) << i;
            EXPECT_EQ(q.vertices[size_t(i)].y, ys[i]) << i;
            EXPECT_EQ(q.vertices[size_t(i)].u, us[i]) << i;
            EXPECT_EQ(q.vertices[size_t(i)].v, vs[i]) << i;
            // The colour 200, 10, 20, 30 is packed with alpha first: C8, 0A, 14, 1E.
            EXPECT_EQ(q.vertices[size_t(i)].colour, 0xC80A141Eu) << i;
        }
    }
    // Composition draws with other emitters, so it has to put the two-eye set back before more of
    // the game is drawn.
    EXPECT_EQ(gx_emitters.position, gx_position_stereo) << "the two-eye set is back";
}

TEST_F(StereoComposeTest, TheViewsGoSideBySideTheSecondOnTheLeft)
{
    // Each half is 960 wide. At scale 1 across and 2 down the picture is 640 x 960, centred at
    // (160, 60), so it ends at (800, 1020); the right half has the same rectangle moved by 960.
    const struct {
        const char* name;
        uint8_t fit;
        GpuRect left, right;
        bool panels;
        GpuRect panel_left, panel_right;
    } cases[] = {
        {"whole-number scale: the picture in each half, panels beside it", 0, {160, 60, 800, 1020},
         {1120, 60, 1760, 1020}, true, {0, 0, 160, 1080}, {800, 0, 960, 1080}},
        {"stretch: each view fills its half", 2, {0, 0, 960, 1080}, {960, 0, 1920, 1080}, false, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs a new device, and the reset shuts down the recording one, so recording is
        // started again.
        render_reset_all();
        gpu_start_recording();
        // The fit has to be set after the reset and before the device is made ready, because the
        // layout is worked out there.
        gx_fit_mode = c.fit;
        render_ready_two_eye_device(1920, 1080, 1);
        render_select_mask();
        const std::vector<GpuRecordedCommand> copies = only(render_frame(), GpuOp::stretch_rect);
        // Two copies for the views, and with panels two more for each half.
        ASSERT_EQ(copies.size(), c.panels ? 6u : 2u);
        EXPECT_EQ(copies[0].texture, gx_filter_target_a);
        EXPECT_EQ(copies[0].texture2, nullptr);
        EXPECT_TRUE(same_rect(copies[0].rect, GpuRect{0, 600, 640, 1080}));
        EXPECT_TRUE(same_rect(copies[0].rect2, c.left));
        EXPECT_TRUE(same_rect(copies[1].rect, GpuRect{0, 0, 640, 480}));
        EXPECT_TRUE(same_rect(copies[1].rect2, c.right));
        for (const GpuRecordedCommand& copy : copies)
            EXPECT_EQ(copy.a, uint32_t(GPU_TEXF_LINEAR));
        if (!c.panels) continue;
        // The right half repeats the left half's panels 960 columns further on.
        const GpuRect moved_left{c.panel_left.left + 960, 0, c.panel_left.right + 960, 1080};
        const GpuRect moved_right{c.panel_right.left + 960, 0, c.panel_right.right + 960, 1080};
        EXPECT_TRUE(same_rect(copies[2].rect2, c.panel_left));
        EXPECT_TRUE(same_rect(copies[3].rect2, c.panel_right));
        EXPECT_TRUE(same_rect(copies[4].rect2, moved_left));
        EXPECT_TRUE(same_rect(copies[5].rect2, moved_right));
        EXPECT_EQ(copies[4].texture, gx_mask_texture.d3d_texture);
    }
}

TEST_F(StereoComposeTest, TheFilterRunsOverBothViewsAndItsOutputIsCopied)
{
    // The data root and the filter file must be in place before the device is made ready, since
    // the technique is expected straight after.
    files_set_data_root(data.data);
    data.write("data/filter.obj", "x");
    gx_filter = 1;
    render_ready_two_eye_device(1920, 1080, 1);
    ASSERT_NE(gx_filter_technique, 0u);
    const std::vector<GpuRecordedCommand> all = render_frame();
    const std::vector<GpuRecordedCommand> passes = only(all, GpuOp::effect_draw);
    ASSERT_EQ(passes.size(), 1u);
    float height;
    // The recorded argument holds the bits of a float, so they are copied rather than converted.
    // The value 1080 shows that one pass covers both views.
    std::memcpy(&height, &passes[0].e, 4);
    EXPECT_EQ(height, 1080.0f);
    EXPECT_EQ(passes[0].texture, gx_filter_target_a);
    const std::vector<GpuRecordedCommand> copies = only(all, GpuOp::stretch_rect);
    ASSERT_EQ(copies.size(), 2u);
    // The filter reads target a, and the copies come from target b. There are two because no side
    // panel is selected.
    EXPECT_EQ(copies[0].texture, gx_filter_target_b);
    EXPECT_EQ(copies[1].texture, gx_filter_target_b);
}

// ---------------------------------------------------------------- layout

TEST_F(StereoTest, SideBySideLaysThePictureOutInHalfTheBackBuffer)
{
    // The source columns refer to a panel picture 320 wide: the left panel ends at column 160 and
    // the right one starts there. src_from and src_to are the outer ends, which move inwards when
    // a bar is too narrow for the full 160.
    const struct {
        const char* name;
        uint32_t width, height;
        uint8_t method, fit, fit_after;
        float scale_x, scale_y, offset_x, offset_y;
        bool panels;
        GpuRect dest_left, dest_right;
        int32_t src_from, src_to;
    } cases[] = {
        {"whole-number scale in a 960 x 540 half, twice as high", 1920, 1080, 1, 0, 0, 1.0f, 2.0f, 160.0f, 60.0f, true,
         {0, 0, 160, 1080}, {800, 0, 960, 1080}, 0, 320},
        {"aspect fit in the half: panels cut to the bar", 1920, 1080, 1, 1, 1, 1.125f, 2.25f, 120.0f, 0.0f, true,
         {0, 0, 120, 1080}, {840, 0, 960, 1080}, 40, 280},
        {"a half below 640 x 480 fits by aspect for good", 1280, 720, 1, 0, 1, 0.75f, 1.5f, 80.0f, 0.0f, true,
         {0, 0, 80, 720}, {560, 0, 640, 720}, 40, 280},
        {"stretch over the half: no panels", 1920, 1080, 1, 2, 2, 1.5f, 1.125f, 0.0f, 0.0f, false, {}, {}, 0, 0},
        {"\"Stereo\" 3 has method 0: the whole back buffer", 1920, 1080, 0, 0, 0, 2.0f, 2.0f, 320.0f, 60.0f, true,
         {0, 0, 320, 1080}, {1600, 0, 1920, 1080}, 0, 320},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        render_reset_all();
        gpu_start_recording();
        gx_fit_mode = c.fit;
        render_ready_two_eye_device(c.width, c.height, c.method);
        // The fit mode can be changed by the layout itself: a half that is too small turns 0 into
        // 1.
        EXPECT_EQ(gx_fit_mode, c.fit_after);
        EXPECT_EQ(gx_scale_x, c.scale_x);
        EXPECT_EQ(gx_scale_y, c.scale_y);
        EXPECT_EQ(gx_offset_x, c.offset_x);
        EXPECT_EQ(gx_offset_y, c.offset_y);
        EXPECT_EQ(gx_panels_on, c.panels ? 1 : 0);
        if (c.panels) {
            EXPECT_TRUE(same_rect(gx_panel_dest_left, c.dest_left));
            EXPECT_TRUE(same_rect(gx_panel_dest_right, c.dest_right));
            EXPECT_TRUE(same_rect(gx_panel_src_left, GpuRect{c.src_from, 0, 160, 540}));
            EXPECT_TRUE(same_rect(gx_panel_src_right, GpuRect{160, 0, c.src_to, 540}));
        }
        // The target keeps its two-view size in every row, including the one with method 0.
        EXPECT_TRUE(same_viewport(gx_full_viewport, 0, 0, 640, 1080));
        for (GpuTexture* t : {gx_main_target, gx_filter_target_a, gx_filter_target_b})
            EXPECT_EQ(gpu_texture_height(t), 1080u);
    }
    // Leaving two-eye output keeps the fit the small half forced.
    render_reset_all();
    gpu_start_recording();
    render_ready_two_eye_device(1280, 720, 1);
    // Dropping the request and updating the layout brings back a 480-line viewport, while the fit
    // mode is not restored.
    stereo_requested = 0;
    gx_update_screen_layout();
    EXPECT_EQ(gx_fit_mode, 1);
    EXPECT_TRUE(same_viewport(gx_full_viewport, 0, 0, 640, 480));
}

// ---------------------------------------------------------------- device

TEST_F(StereoTest, QuadBufferRequestStartsSideBySideInFullScreen)
{
    // The full-screen flag and the settings must be in place before gx_take_settings, and that
    // call has to come before the device is created.
    fullscreen.store(1);
    cfg_full_screen = 1;
    cfg_stereo = 2;
    cfg_depth = 7;
    gx_take_settings();
    ASSERT_EQ(gx_init_device(), GPU_OK);
    // The device works from the start: no failure reported, no recovery needed.
    EXPECT_EQ(device_state.load(), GX_DEVICE_READY);
    EXPECT_EQ(device_lost.load(), 0);
    EXPECT_EQ(stereo_requested, 1);
    // The requested 2 has settled on method 1, side by side.
    EXPECT_EQ(stereo_method, 1);
    EXPECT_EQ(gx_stereo_active, 1);
    EXPECT_EQ(gpu_texture_height(gx_main_target), 1080u);
    // The logical back size stays 640 x 480 even though the target is 1080 lines high.
    EXPECT_EQ(gx_back_width, 640u);
    EXPECT_EQ(gx_back_height, 480u);
    gx_bind_main_target();
    EXPECT_EQ(gx_emitters.position, gx_position_stereo);

    // A later reset keeps side by side.
    gx_release_device_resources();
    ASSERT_EQ(gx_create_or_reset_device(), GPU_OK);
    gx_create_targets();
    EXPECT_EQ(device_state.load(), GX_DEVICE_READY);
    EXPECT_EQ(stereo_method, 1);
    EXPECT_EQ(gpu_texture_height(gx_main_target), 1080u);
}

TEST_F(StereoTest, AStartInAWindowEndsTwoEyeOutputUntilItIsChosenAgain)
{
    // The full-screen flag keeps its value from the reset, so this start is in a window.
    cfg_stereo = 1;
    gx_take_settings();
    ASSERT_EQ(gx_init_device(), GPU_OK);
    // The windowed start clears both the request and the method, so the target has a single view's
    // 480 lines.
    EXPECT_EQ(stereo_requested, 0);
    EXPECT_EQ(stereo_method, 0);
    EXPECT_EQ(gpu_texture_height(gx_main_target), 480u);

    // Switching to full screen does not bring it back.
    gx_release_device_resources();
    fullscreen.store(1);
    ASSERT_EQ(gx_create_or_reset_device(), GPU_OK);
    gx_create_targets();
    // The active flag is 1 here although the request is 0, and the target still has 480 lines: its
    // height follows the request.
    EXPECT_EQ(gx_stereo_active, 1);
    EXPECT_EQ(stereo_requested, 0);
    EXPECT_EQ(gpu_texture_height(gx_main_target), 480u);

    // A new choice does, at the next device recreation.
    stereo_requested = 1;
    // Both values were cleared by the windowed start, so a new choice has to set both. It takes
    // effect when the targets are made again.
    stereo_method = 1;
    gx_release_device_resources();
    ASSERT_EQ(gx_create_or_reset_device(), GPU_OK);
    gx_create_targets();
    EXPECT_EQ(gpu_texture_height(gx_main_target), 1080u);
}

}  // namespace
