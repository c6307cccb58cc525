// Drawing animation figures and single cells through the immediate-mode layer:
// the exact vertices on the recording device (positions, snapping, rotation,
// mirroring, texture windows, scaling), the part-batch depth controls, and draws
// that must emit nothing.
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "anim_fixture.h"
#include "core/maths.h"
#include "core/task.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "recording_device.h"
#include "render/view.h"

namespace {

// What the depth controls held when each vertex was emitted.
struct DepthSeen {
    uint8_t part_batch;
    int16_t counter;
    uint8_t fixed_on;
    int16_t fixed;
};
std::vector<DepthSeen> depth_seen;

void recording_position(float x, float y, float z)
{
    depth_seen.push_back({gx_part_batch, gx_part_counter, gx_fixed_depth_on, gx_fixed_depth});
    gx_position_mono(x, y, z);
}

struct AnimDrawTest : RecordingDeviceTest {
    AnimTestSets fixture;
    TextureRecord texture{};
    Task task{};
    AnimInstance* figure = nullptr;

    void SetUp() override
    {
        RecordingDeviceTest::SetUp();
        fixture.start();
        math_reset();
        view_reset();
        texture = TextureRecord{gpu_create_texture(256, 128, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED), 256, 128};
        sprite_init_on_texture(&task.sprite, &texture);
        const uint8_t colours[4][4] = {{1, 2, 3, 0x80}, {4, 5, 6, 0x20}, {7, 8, 9, 0x30}, {10, 11, 12, 0x40}};
        std::memcpy(task.sprite.corner_colours, colours, sizeof colours);
        task.view = 2;
        task.x = 100.3f;
        task.y = 50.6f;
        task.z = 7.0f;

        // Cell 0 is 20 x 10 at (16, 8), cell 1 is 10 x 30 at (40, 0). The figure:
        // part 0 plain, part 1 mirrored, part 2 turned by 90 degrees.
        MddFileDesc f;
        f.cells = {{16, 8, 20, 10, {}}, {40, 0, 10, 30, {}}};
        MddPartSpec mirrored{1, 1, -7, 4, 0, true};
        f.sequences = {{false, {{1, 0, {{0, 0, 5, -3, 0}, mirrored, {0, 2, 0, 0, 90}}}}}};
        fixture.load(1, f);
        figure = anim_create(1);
        anim_set_key(0, figure);
        depth_seen.clear();
        take();
    }
    void TearDown() override
    {
        anim_free(figure);
        fixture.stop();
        math_reset();
        view_reset();
        depth_seen.clear();
        RecordingDeviceTest::TearDown();
    }

    static std::vector<GpuVertex> drawn_vertices()
    {
        const auto d = draws(take());
        if (d.size() != 1) {
            ADD_FAILURE() << d.size() << " draws";
            return {};
        }
        return d[0].vertices;
    }
    static uint32_t argb(const uint8_t* corner, uint8_t alpha)
    {
        return uint32_t(alpha) << 24 | uint32_t(corner[0]) << 16 | uint32_t(corner[1]) << 8 | corner[2];
    }
    // One quad's four corners against an axis-aligned rectangle, its window
    // (left, top, right, bottom) and mirroring.
    void expect_quad(const GpuVertex* v, float x, float y, float w, float h, const float (&uv)[4], bool mirrored,
                     uint8_t alpha) const
    {
        const float xs[4] = {x, x + w, x + w, x};
        const float ys[4] = {y, y, y + h, y + h};
        const float us[4] = {uv[0], uv[2], uv[2], uv[0]};
        const float vs[4] = {uv[1], uv[1], uv[3], uv[3]};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(testing::Message() << "corner " << i);
            const int c = mirrored ? (i ^ 1) : i;  // mirroring swaps left and right windows
            EXPECT_FLOAT_EQ(v[i].x, xs[i] - 0.5f);
            EXPECT_FLOAT_EQ(v[i].y, ys[i] - 0.5f);
            EXPECT_FLOAT_EQ(v[i].u, us[c]);
            EXPECT_FLOAT_EQ(v[i].v, vs[c]);
            EXPECT_EQ(v[i].colour, argb(task.sprite.corner_colours[i], alpha));
        }
    }
    // The texture window of a cell rectangle, inset by 0.4 texel.
    static void window(float (&uv)[4], float x, float y, float w, float h)
    {
        uv[0] = (x + 0.4f) / 256.0f;
        uv[1] = (y + 0.4f) / 128.0f;
        uv[2] = (x + (w - 0.4f)) / 256.0f;
        uv[3] = (y + (h - 0.4f)) / 128.0f;
    }
};

// The corners of an axis-aligned quad turned clockwise by 90 degrees about (cx, cy).
void expect_quad_turned_90(const GpuVertex* v, float x, float y, float w, float h, float cx, float cy)
{
    const float xs[4] = {x, x + w, x + w, x};
    const float ys[4] = {y, y, y + h, y + h};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(v[i].x, cx - (ys[i] - cy) - 0.5f, 1e-3) << "corner " << i;
        EXPECT_NEAR(v[i].y, cy + (xs[i] - cx) - 0.5f, 1e-3) << "corner " << i;
    }
}

TEST_F(AnimDrawTest, AFigureIsOneBatchOfSnappedPartQuads)
{
    gx_untextured = 1;
    anim_draw(&task, figure, 2.0f, 1.0f);
    const auto all = take();
    const auto binds = only(all, GpuOp::set_texture);
    ASSERT_EQ(binds.size(), 1u);
    EXPECT_EQ(binds[0].texture, texture.d3d_texture);
    EXPECT_EQ(gx_untextured, 0) << "back to textured drawing";
    EXPECT_FLOAT_EQ(task.draw_x, 100.3f) << "view 2: no scroll";
    const auto d = draws(all);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].op, GpuOp::draw_indexed_primitive);
    const auto& v = d[0].vertices;
    ASSERT_EQ(v.size(), 12u);

    // Base (102.3, 51.6). Part 0: centre (107.3, 48.6), top left (97.3, 43.6)
    // snapped to (97, 44), quad 0.4 smaller than the cell.
    float uv0[4], uv1[4];
    window(uv0, 16, 8, 20, 10);
    window(uv1, 40, 0, 10, 30);
    expect_quad(&v[0], 97, 44, 19.6f, 9.6f, uv0, false, 0x80);
    // Part 1, mirrored: top left (90.3, 40.6) snapped to (90, 41).
    expect_quad(&v[4], 90, 41, 9.6f, 29.6f, uv1, true, 0x80);
    // Part 2 turns about its unsnapped centre (102.3, 51.6); top left (92.3, 46.6) snaps to (92, 47).
    expect_quad_turned_90(&v[8], 92, 47, 19.6f, 9.6f, 102.3f, 51.6f);
    EXPECT_FLOAT_EQ(v[8].u, uv0[0]);
    EXPECT_FLOAT_EQ(v[10].v, uv0[3]);

    anim_draw(&task, figure, 0.0f, 0.0f);
    EXPECT_TRUE(only(take(), GpuOp::set_texture).empty()) << "the bound texture is not bound again";
}

TEST_F(AnimDrawTest, WorldObjectsDrawAtTheirPositionLessTheirViewsScroll)
{
    task.view = 1;
    view_records[1].scroll_x = 40.0f;
    view_records[1].scroll_y = 20.0f;
    anim_draw_uv_shift(&task, figure, 0.0f, 0.0f, 32.0f, 64.0f);
    EXPECT_FLOAT_EQ(task.draw_x, 60.3f);
    EXPECT_FLOAT_EQ(task.draw_y, 30.6f);
    const auto v = drawn_vertices();
    ASSERT_EQ(v.size(), 12u);
    // Part 0: top left (60.3 + 5 - 10, 30.6 - 3 - 5) = (55.3, 22.6), snapped (55, 23);
    // the window is shifted by (32, 64) texels.
    float uv[4];
    window(uv, 16 + 32, 8 + 64, 20, 10);
    expect_quad(&v[0], 55, 23, 19.6f, 9.6f, uv, false, 0x80);
}

TEST_F(AnimDrawTest, PartBatchCarriesTheCounterBaseAndAFixedDepthForOneBatch)
{
    gx_emitters.position = recording_position;
    struct Case {
        const char* name;
        void (*draw)(Task*, AnimInstance*);
        int16_t counter;
        uint8_t fixed_on;
        int16_t fixed;
    };
    const Case cases[] = {
        {"plain", [](Task* t, AnimInstance* a) { anim_draw(t, a, 0, 0); }, 0, 0, 0},
        {"counter base", [](Task* t, AnimInstance* a) { anim_draw_parts(t, a, 0, 0, 0, 0, 5); }, 5, 0, 0},
        {"fixed depth", [](Task* t, AnimInstance* a) { anim_draw_uv_shift_depth(t, a, 0, 0, 0, 0, -12); }, 0, 1, -12},
        {"scaled with a base", [](Task* t, AnimInstance* a) { anim_draw_scaled_depth(t, a, 0, 0, 0, 0, 9); }, 9, 0, 0},
        {"cell", [](Task* t, AnimInstance*) { anim_draw_cell(1, 0, t, 0, 1, 1, 0, 0, 0, 0); }, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        depth_seen.clear();
        c.draw(&task, figure);
        ASSERT_FALSE(depth_seen.empty());
        for (const DepthSeen& s : depth_seen) {
            EXPECT_EQ(s.part_batch, 1);
            EXPECT_EQ(s.fixed_on, c.fixed_on);
            EXPECT_EQ(s.fixed, c.fixed);
        }
        EXPECT_EQ(depth_seen[0].counter, c.counter);
        EXPECT_EQ(gx_part_batch + gx_part_counter + gx_fixed_depth_on + gx_fixed_depth, 0) << "cleared after";
        take();
    }
}

TEST_F(AnimDrawTest, ScaledFiguresGrowAboutTheFirstPart)
{
    anim_scale_rotate(figure, 2.0f, 0.0f);
    anim_draw_scaled(&task, figure, 0.0f, 0.0f, 0.0f, 0.0f);
    const auto v = drawn_vertices();
    ASSERT_EQ(v.size(), 12u);
    // Full scaled cell sizes; the window keeps the inset and the unscaled rectangle.
    float uv0[4], uv1[4];
    window(uv0, 16, 8, 20, 10);
    window(uv1, 40, 0, 10, 30);
    // Part 0 is the pivot, at its own place: top left (100.3 + 5 - 20, 50.6 - 3 - 10) = (85.3, 37.6).
    expect_quad(&v[0], 85, 38, 40.0f, 20.0f, uv0, false, 0x80);
    // Part 1 is (-12, 7) from the pivot, twice as far when drawn: centre (81.3, 61.6).
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(v[4 + i].x, (i == 1 || i == 2 ? 91.0f : 71.0f) - 0.5f, 1e-3) << i;
        EXPECT_NEAR(v[4 + i].y, (i >= 2 ? 92.0f : 32.0f) - 0.5f, 1e-3) << i;
    }
    EXPECT_FLOAT_EQ(v[4].u, uv1[2]) << "mirrored";
    // Part 2 at (0, 0) is (-5, 3) from the pivot, drawn at (-10, 6) from it: centre
    // (95.3, 53.6), top left (75.3, 43.6) snapped to (75, 44), turned 90.
    expect_quad_turned_90(&v[8], 75, 44, 40.0f, 20.0f, 95.3f, 53.6f);
}

TEST_F(AnimDrawTest, PartRangesAreCutToTheKeyAndEmptyOnesDrawNothing)
{
    anim_draw_part_range(&task, figure, 3.0f, 4.0f, 0.0f, 0.0f, 1, 99);
    EXPECT_FLOAT_EQ(task.draw_x, 103.3f) << "left moved by the offset";
    EXPECT_FLOAT_EQ(task.draw_y, 54.6f);
    auto v = drawn_vertices();
    ASSERT_EQ(v.size(), 8u) << "parts 1 and 2";
    float uv1[4];
    window(uv1, 40, 0, 10, 30);
    expect_quad(&v[0], 91, 44, 9.6f, 29.6f, uv1, true, 0x80);  // (103.3 - 7 - 5, 54.6 + 4 - 15)

    anim_draw_part_range_plain(&task, figure, 0.0f, 0.0f, 2, 3);
    EXPECT_EQ(drawn_vertices().size(), 4u);

    const struct {
        int32_t first, last;
    } empty[] = {{2, 2}, {3, 9}, {2, 1}};
    for (const auto& r : empty) {
        SCOPED_TRACE(testing::Message() << r.first << ".." << r.last);
        anim_draw_part_range(&task, figure, 0, 0, 0, 0, r.first, r.last);
        anim_draw_part_range_scaled(&task, figure, 0, 0, 0, 0, r.first, r.last, 0);
        EXPECT_TRUE(take().empty()) << "no batch, no bind";
    }
}

TEST_F(AnimDrawTest, OnePartByItsIdAndOnePartInsideTheCallersBatch)
{
    anim_draw_part(1, figure, &task, 200.0f, 100.0f);
    auto d = draws(take());
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].a, GPU_PT_TRIANGLEFAN) << "a batch of one quad";
    float uv1[4];
    window(uv1, 40, 0, 10, 30);
    expect_quad(d[0].vertices.data(), 188, 89, 9.6f, 29.6f, uv1, true, 0x80);  // (200 - 7 - 5, 100 + 4 - 15)

    anim_draw_part(7, figure, &task, 200.0f, 100.0f);
    EXPECT_TRUE(draws(take()).empty()) << "an id the figure never showed";

    gx_begin(GX_QUADS, 8);
    anim_draw_cell_at(&figure->parts[0], &task, 10.0f, 20.0f, 0x33);
    anim_draw_cell_at(&figure->parts[1], &task, 10.0f, 20.0f, 0x33);
    EXPECT_EQ(gx_vertex_cursor, 8u);
    gx_end();
    const auto v = drawn_vertices();
    float uv0[4];
    window(uv0, 16, 8, 20, 10);
    expect_quad(&v[0], 5, 12, 19.6f, 9.6f, uv0, false, 0x33);
}

TEST_F(AnimDrawTest, ACellDrawsAtTheObjectWithItsOwnOrientation)
{
    task.orient = SPRITE_MIRROR;
    anim_draw_cell(1, 0, &task, 0, 1.0f, 1.0f, 8.0f, 0.0f, -4.0f, 6.0f);
    const auto v = drawn_vertices();
    ASSERT_EQ(v.size(), 4u);
    // Top left (96.3, 56.6) snapped to (96, 57); the quad keeps the cell's whole size.
    float uv[4];
    window(uv, 24, 8, 20, 10);
    expect_quad(v.data(), 96, 57, 20.0f, 10.0f, uv, true, 0x80);
}

TEST_F(AnimDrawTest, ARotatedScaledCellTurnsAboutItsQuadsCentre)
{
    // Cell 20 x 10, scale 2 x 1, rotation 90: a 40 x 10 quad turned about the point
    // 20 right and 5 down of the object's screen position.
    task.x = 100.0f;
    task.y = 50.0f;
    anim_draw_cell_scaled(1, 0, &task, 90, 2.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    const auto v = drawn_vertices();
    ASSERT_EQ(v.size(), 4u);
    expect_quad_turned_90(v.data(), 100, 50, 40.0f, 10.0f, 120.0f, 55.0f);
}

TEST_F(AnimDrawTest, CellsThatDoNotExistOrHaveNoSizeDrawNothing)
{
    const struct {
        const char* name;
        uint16_t set, cell;
        float sx, sy;
    } cases[] = {
        {"width scaled to 0", 1, 0, 0.0f, 1.0f},
        {"height scaled to 0", 1, 0, 1.0f, 0.0f},
        {"cell past the set's", 1, 2, 1.0f, 1.0f},
        {"set without cells", 3, 0, 1.0f, 1.0f},
        {"no such set", 2000, 0, 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        anim_draw_cell(c.set, c.cell, &task, 0, c.sx, c.sy, 0, 0, 0, 0);
        EXPECT_TRUE(take().empty());
    }
}

TEST_F(AnimDrawTest, NothingToShowOpensNoBatch)
{
    // A single-quad batch with nothing emitted would draw whatever the last
    // primitive left in the vertex array.
    AnimInstance* empty = anim_create(3);  // a set without keys
    anim_draw(&task, empty, 0, 0);
    anim_draw_scaled(&task, empty, 0, 0, 0, 0);
    anim_free(empty);
    EXPECT_TRUE(draws(take()).empty());

    task.sprite.valid = 0;  // a picture that failed to load
    anim_draw_part_range(&task, figure, 0, 0, 0, 0, 0, 1);
    anim_draw_cell(1, 0, &task, 0, 1, 1, 0, 0, 0, 0);
    anim_draw_part(0, figure, &task, 0, 0);
    EXPECT_TRUE(draws(take()).empty());
    EXPECT_EQ(gx_fixed_depth_on, 0);
}

TEST_F(AnimDrawTest, SnappingRoundsUpOnlyFractionsAboveTheThreshold)
{
    const struct {
        float in, out;
    } cases[] = {{2.5f, 3.0f}, {2.4f, 2.0f}, {-2.7f, -2.0f}, {-2.5f, -2.0f}, {7.0f, 7.0f}, {0.4995f, 1.0f}};
    for (const auto& c : cases) {
        float x = c.in, y = -c.in;
        anim_snap_to_pixel(x, y);
        EXPECT_EQ(x, c.out) << c.in;
        float expected_y = -c.in;
        anim_snap_to_pixel(expected_y, expected_y);
        EXPECT_EQ(y, expected_y);
    }
    // The snapped quad ignores any rotation left in the matrix.
    math_set_rotation_about(45.0f, 0.0f, 0.0f);
    gx_begin(GX_QUADS, 4);
    task.sprite.width = 4.0f;
    task.sprite.height = 2.0f;
    anim_draw_quad_snapped(&task.sprite, 10.6f, 3.2f, 0.0f, 0xFF, 0);
    gx_end();
    const auto v = drawn_vertices();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].x, 11.0f - 0.5f);
    EXPECT_EQ(v[0].y, 3.0f - 0.5f);
    EXPECT_EQ(math_pivot.angle, 0.0f);
}

}  // namespace
