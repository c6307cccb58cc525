// The immediate-mode layer on the recording device: what each primitive kind
// hands to the device, the preset caches, the clip viewport and the rounded panel.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/gx.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "recording_device.h"

namespace {

using GxTest = RecordingDeviceTest;

// Vertex i sits at (10 i, 5 i) with colour (255, i, 2 i, 3 i) and uv (i / 100, 0.5).
void emit_numbered(uint32_t count)
{
    // The position comes first because it opens the vertex that the colour and uv then fill in.
    // The z of 7 is deliberately not 0, though the mono entries don't store it.
    for (uint32_t i = 0; i < count; ++i) {
        gx_vertex_pos(float(10 * i), float(5 * i), 7.0f);
        gx_vertex_colour(255, uint8_t(i), uint8_t(2 * i), uint8_t(3 * i));
        gx_vertex_uv(float(i) / 100.0f, 0.5f);
    }
}

// One gx_begin to gx_end pass and the draw expected from it. Where drawn is false, op and the
// counts after it are fillers that the test doesn't read.
struct KindCase {
    const char* name;
    int32_t kind;
    // The count given to gx_begin; it may exceed the count emitted, and the draw then covers what
    // was emitted.
    uint32_t announced;
    uint32_t emitted;
    bool drawn;
    GpuOp op;
    uint32_t type;
    uint32_t prims;
    uint32_t vertices;  // handed to the device
};

// Primitive counts follow from the vertices: 12 as quads are 3 quads or 6 triangles, a fan of 6
// gives 6 - 2 = 4 triangles, and a line strip of 5 gives 4 lines. With 8 announced and 4 emitted,
// one quad remains, so 2 triangles. A lone quad goes out as a fan without indices, but a batch
// stays indexed even when just one of its quads arrives.
const KindCase kind_cases[] = {
    {"one quad", GX_QUADS, 4, 4, true, GpuOp::draw_primitive, GPU_PT_TRIANGLEFAN, 2, 4},
    {"quad batch", GX_QUADS, 12, 12, true, GpuOp::draw_indexed_primitive, GPU_PT_TRIANGLELIST, 6, 12},
    {"quad batch half emitted", GX_QUADS, 8, 4, true, GpuOp::draw_indexed_primitive, GPU_PT_TRIANGLELIST, 2, 4},
    {"quad batch none emitted", GX_QUADS, 8, 0, false, GpuOp::present, 0, 0, 0},
    {"unknown code draws as quads", 0x42, 4, 4, true, GpuOp::draw_primitive, GPU_PT_TRIANGLEFAN, 2, 4},
    {"triangles", GX_TRIANGLES, 6, 6, true, GpuOp::draw_primitive, GPU_PT_TRIANGLELIST, 2, 6},
    {"fan", GX_TRIANGLE_FAN, 6, 6, true, GpuOp::draw_primitive, GPU_PT_TRIANGLEFAN, 4, 6},
    {"line strip", GX_LINE_STRIP, 5, 5, true, GpuOp::draw_primitive, GPU_PT_LINESTRIP, 4, 5},
    {"triangle strip never drawn", GX_TRIANGLE_STRIP, 4, 4, false, GpuOp::present, 0, 0, 0},
    {"lines never drawn", GX_LINES, 4, 4, false, GpuOp::present, 0, 0, 0},
    {"points never drawn", GX_POINTS, 3, 3, false, GpuOp::present, 0, 0, 0},
};

TEST_F(GxTest, EachKindReachesTheDeviceAsItsPrimitive)
{
    for (const KindCase& c : kind_cases) {
        SCOPED_TRACE(c.name);
        gx_begin(c.kind, c.announced);
        emit_numbered(c.emitted);
        gx_end();
        // Taking the commands also empties the recorder, so the next case starts with an empty
        // list.
        const auto drawn = draws(take());
        if (!c.drawn) {
            EXPECT_TRUE(drawn.empty());
            continue;
        }
        ASSERT_EQ(drawn.size(), 1u);
        const GpuRecordedCommand& d = drawn[0];
        EXPECT_EQ(d.op, c.op);
        EXPECT_EQ(d.a, c.type);
        EXPECT_EQ(d.b, c.prims);
        ASSERT_EQ(d.vertices.size(), c.vertices);
        for (uint32_t i = 0; i < c.vertices; ++i) {
            // Positions are moved by half a pixel on both axes: vertex 1, given at (10, 5),
            // arrives at (9.5, 4.5). Halves are exact in float, so plain equality works.
            EXPECT_EQ(d.vertices[i].x, float(10 * i) - 0.5f);
            EXPECT_EQ(d.vertices[i].y, float(5 * i) - 0.5f);
        }
    }
}

TEST_F(GxTest, QuadBatchIsOneIndexedListOfTwoTrianglesPerQuad)
{
    gx_begin(GX_QUADS, 12);
    emit_numbered(12);
    gx_end();
    const auto drawn = draws(take());
    ASSERT_EQ(drawn.size(), 1u);
    // Each quad is split along the diagonal from its second to its fourth vertex, as 0 1 3 and 1 2
    // 3. The next quad repeats the pattern with 4 added.
    EXPECT_EQ(drawn[0].indices, (std::vector<uint32_t>{0, 1, 3, 1, 2, 3, 4, 5, 7, 5, 6, 7, 8, 9, 11, 9, 10, 11}));
}

TEST_F(GxTest, PositionOpensAWhiteVertexAndSurplusVerticesGetNoSlot)
{
    // Three slots are announced, and four vertices follow. The first has a position only and the
    // third has no uv, which shows the defaults that a position call writes.
    gx_begin(GX_TRIANGLES, 3);
    gx_vertex_pos(10.0f, 20.0f, 99.0f);  // position only
    gx_vertex_pos(30.0f, 40.0f, 0.0f);
    gx_vertex_colour(0x80, 1, 2, 3);
    gx_vertex_uv(0.25f, 0.75f);
    gx_vertex_pos(50.0f, 60.0f, 0.0f);
    gx_vertex_colour(0x10, 0x20, 0x30, 0x40);
    // A fourth vertex was not announced: it must not land anywhere, nor recolour the third.
    gx_vertex_pos(70.0f, 80.0f, 0.0f);
    // These two calls come after a position that got no slot, so they must be dropped and not
    // applied to the last vertex stored.
    gx_vertex_colour(0xEE, 0xEE, 0xEE, 0xEE);
    gx_vertex_uv(9.0f, 9.0f);
    gx_end();

    const auto drawn = draws(take());
    ASSERT_EQ(drawn.size(), 1u);
    ASSERT_EQ(drawn[0].vertices.size(), 3u);
    const GpuVertex& a = drawn[0].vertices[0];
    EXPECT_EQ(a.x, 9.5f);
    EXPECT_EQ(a.y, 19.5f);
    EXPECT_EQ(a.z, 0.0f) << "z is not stored in mono";
    EXPECT_EQ(a.rhw, 1.0f);
    // Opaque white is what a vertex keeps when no colour call follows its position.
    EXPECT_EQ(a.colour, 0xFFFFFFFFu);
    EXPECT_EQ(a.u, 0.0f);
    EXPECT_EQ(a.v, 0.0f);
    // Colours are packed with alpha in the top byte, then red, green and blue: (0x80, 1, 2, 3)
    // becomes 0x80010203.
    EXPECT_EQ(drawn[0].vertices[1].colour, 0x80010203u);
    EXPECT_EQ(drawn[0].vertices[1].u, 0.25f);
    EXPECT_EQ(drawn[0].vertices[1].v, 0.75f);
    EXPECT_EQ(drawn[0].vertices[2].colour, 0x10203040u);
    EXPECT_EQ(drawn[0].vertices[2].u, 0.0f);
}

// A quad handed over whole lands as its four vertices handed one by one through
// the entries do: in a batch with room, in its last slots, past them, and through
// entries other than the mono set. With the mono set the same holds for the
// upright quad given by its edges, alone or written with a pass's others
// (GxMonoQuads, which takes them one by one where they do not all fit).
TEST_F(GxTest, AWholeQuadLandsAsItsVerticesOneByOne)
{
    // Upright, with corners in perimeter order, so its edges can also be passed as corners 0 and
    // 2. The four colours differ, so a swapped corner shows up.
    const GxQuad quad = {{1.5f, 30, 30, 1.5f}, {-2, -2, 40.25f, 40.25f}, {0x11223344u, 0x55667788u, 0x99AABBCCu, 0xDDEEFF00u},
                         {0.125f, 0.5f, 0.5f, 0.125f}, {0, 0, 1, 1}};
    // The reference that the other ways of emitting the quad are measured against.
    auto one_by_one = [&quad] {
        for (int i = 0; i < 4; i++) {
            const uint32_t c = quad.colour[i];
            gx_vertex_pos(quad.x[i], quad.y[i], 3.0f);
            gx_vertex_colour(uint8_t(c >> 24), uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c));
            gx_vertex_uv(quad.u[i], quad.v[i]);
        }
    };
    struct Case {
        const char* name;
        uint32_t announced;
        int quads;  // the quad given this many times
        bool recording_position;  // the position entry replaced by one that records
    };
    // Two quads need 8 slots. With 6 announced the second quad gets two of its four vertices, and
    // with 4 it gets none; each way must stop at the same vertex.
    const Case cases[] = {
        {"room for both", 8, 2, false},
        {"the second cut after two vertices", 6, 2, false},
        {"no room for the second", 4, 2, false},
        {"no room at all", 0, 1, false},
        {"other entries", 8, 2, true},
    };
    // Static, because the replacement position entry below is a lambda without captures and can
    // reach only variables of static storage.
    static std::vector<float> positions;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Way 0 sends single vertices, 1 uses gx_vertex_quad, 2 uses gx_vertex_rect_mono and 3
        // writes through GxMonoQuads.
        constexpr int WAYS = 4;
        std::vector<GpuVertex> got[WAYS];
        uint32_t emitted[WAYS] = {}, cursor[WAYS] = {};
        std::vector<float> seen[WAYS];
        bool current[WAYS] = {};
        // Ways 2 and 3 belong to the mono set, so with a replaced position entry just the first
        // two are compared.
        const int ways = c.recording_position ? 2 : WAYS;
        for (int way = 0; way < ways; way++) {
            positions.clear();
            // The replacement notes x and passes the vertex on, so the vertices still land. Equal
            // notes from ways 0 and 1 show that a whole quad also goes through the replaced entry,
            // once per vertex.
            if (c.recording_position)
                gx_emitters.position = [](float x, float y, float z) {
                    positions.push_back(x);
                    gx_position_mono(x, y, z);
                };
            gx_begin(GX_QUADS, c.announced);
            if (way == 3) {
                GxMonoQuads out{uint32_t(c.quads)};
                // Room is granted for the whole pass or not at all: two quads need 8 slots, so 6
                // announced gives a null at, even though the first quad would fit.
                EXPECT_EQ(out.at != nullptr, c.announced >= 4u * uint32_t(c.quads));
                // With a null at, the quads go one by one through gx_vertex_rect_mono, which
                // handles the cut itself.
                for (int k = 0; k < c.quads; k++)
                    out.at ? out.rect(quad.x[0], quad.y[0], quad.x[2], quad.y[2], quad.colour, quad.u, quad.v)
                           : gx_vertex_rect_mono(quad.x[0], quad.y[0], quad.x[2], quad.y[2], quad.colour, quad.u,
                                                 quad.v);
                // Commit comes after the last rect and before the counters are read below, which
                // must then match those of the other ways. It is called only when room was
                // granted.
                if (out.at)
                    out.commit();
            }
            // Way 3 has already emitted its quads above, so the loop condition skips it.
            for (int k = 0; way < 3 && k < c.quads; k++) {
                if (way == 0)
                    one_by_one();
                else if (way == 1)
                    gx_vertex_quad(quad, 3.0f);
                else
                    gx_vertex_rect_mono(quad.x[0], quad.y[0], quad.x[2], quad.y[2], quad.colour, quad.u, quad.v);
            }
            // Read before the trailing colour and gx_end, while the counters still describe the
            // pass just emitted.
            emitted[way] = gx_emitted;
            cursor[way] = gx_vertex_cursor;
            // Records whether a vertex is still open for a colour or uv. After a vertex that got
            // no slot there must be none, whichever way it was sent.
            current[way] = gx_current_vertex != nullptr;
            // A colour after the quad goes where the entries would put it.
            gx_vertex_colour(1, 2, 3, 4);
            gx_end();
            // Puts the mono entries back before the next way or case, which would otherwise start
            // with the recording one.
            gx_emitters = gx_mono_emitters;
            seen[way] = positions;
            // A way that draws nothing leaves its list empty, and this too must agree with way 0.
            for (const GpuRecordedCommand& d : draws(take()))
                got[way].insert(got[way].end(), d.vertices.begin(), d.vertices.end());
        }
        for (int way = 1; way < ways; way++) {
            SCOPED_TRACE(way);
            EXPECT_EQ(emitted[way], emitted[0]);
            EXPECT_EQ(cursor[way], cursor[0]);
            EXPECT_EQ(current[way], current[0]);
            EXPECT_EQ(seen[way], seen[0]);
            // Fatal, because the loop below indexes both lists with the size of the first.
            ASSERT_EQ(got[way].size(), got[0].size());
            // Bytes are compared instead of chosen fields, so z, rhw, colour and uv count too, and
            // 0.0 differs from -0.0.
            for (size_t i = 0; i < got[0].size(); i++)
                EXPECT_EQ(std::memcmp(&got[way][i], &got[0][i], sizeof(GpuVertex)), 0) << "vertex " << i;
        }
    }
}

// An announcement larger than the arrays must be limited in gx_begin's count and in the vertices
// stored. The three kinds have different limits: whole quads that the index array covers, whole
// triangles that fit the slots, and for a fan the slots themselves.
TEST_F(GxTest, AnnouncementsBeyondTheArraysAreCutToThem)
{
    struct Case {
        const char* name;
        int32_t kind;
        uint32_t announced;
        GpuOp op;
        uint32_t prims;
        uint32_t vertices;
    };
    const Case cases[] = {
        // Quads are bounded by the index array: 20,000 quads.
        {"quads", GX_QUADS, GX_MAX_QUADS * 4 + 8, GpuOp::draw_indexed_primitive, GX_MAX_QUADS * 2, GX_MAX_QUADS * 4},
        {"triangles", GX_TRIANGLES, GX_VERTEX_SLOTS + 30, GpuOp::draw_primitive, GX_VERTEX_SLOTS / 3,
         GX_VERTEX_SLOTS / 3 * 3},
        {"fan", GX_TRIANGLE_FAN, GX_VERTEX_SLOTS * 2, GpuOp::draw_primitive, GX_VERTEX_SLOTS - 2, GX_VERTEX_SLOTS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gx_begin(c.kind, c.announced);
        // Emits the full announced count, so the vertices beyond the limit are really sent and
        // have to be dropped.
        for (uint32_t i = 0; i < c.announced; ++i) {
            gx_vertex_pos(float(i % 640), 1.0f, 0.0f);
            gx_vertex_colour(255, 1, 2, 3);
            gx_vertex_uv(0.5f, 0.5f);
        }
        gx_end();
        const auto drawn = draws(take());
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].op, c.op);
        // Triangles round down to whole ones, hence the division by 3 before multiplying again; a
        // fan filling n slots has n - 2 triangles.
        EXPECT_EQ(drawn[0].b, c.prims);
        EXPECT_EQ(drawn[0].vertices.size(), c.vertices);
    }
}

TEST_F(GxTest, NothingIsDrawnBeforeTheFirstScene)
{
    // With this at 0 a pass may still be begun, filled and ended, but no draw comes out. Quads and
    // triangles are both tried.
    gx_in_scene = 0;
    gx_begin(GX_QUADS, 4);
    emit_numbered(4);
    gx_end();
    gx_begin(GX_TRIANGLES, 3);
    emit_numbered(3);
    gx_end();
    EXPECT_TRUE(draws(take()).empty());
}

// ---------------------------------------------------------------- clip viewport

bool same_viewport(const GpuViewport& v, uint32_t x, uint32_t y, uint32_t w, uint32_t h)
{
    return v.x == x && v.y == y && v.width == w && v.height == h && v.min_z == 0.0f && v.max_z == 1.0f;
}

TEST_F(GxTest, ClipViewportCutsNegativeOriginAndLastsOneQuadPrimitive)
{
    // A negative origin is moved to 0 and the size shrinks by the same amount, which keeps the far
    // edge in place: 100 - 10 = 90 wide and 100 - 20 = 80 high.
    gx_set_viewport(-10, -20, 100, 100);
    EXPECT_EQ(gx_clip_active, 1);
    gx_begin(GX_QUADS, 4);
    emit_numbered(4);
    gx_end();
    // The clip is used up by the quad pass, so a caller has to set it again before the next one.
    EXPECT_EQ(gx_clip_active, 0);

    const auto all = take();
    // Order: clip viewport, the quad inside it, the full viewport back.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].op, GpuOp::set_viewport);
    EXPECT_TRUE(same_viewport(all[0].viewport, 0, 0, 90, 80));
    EXPECT_EQ(all[1].op, GpuOp::draw_primitive);
    EXPECT_EQ(all[2].op, GpuOp::set_viewport);
    EXPECT_TRUE(same_viewport(all[2].viewport, 0, 0, 640, 480));
}

TEST_F(GxTest, ClipViewportDoesNotClipOtherKinds)
{
    // The clip viewport is sent first, but the triangle pass restores the full one before its
    // draw, so the clip has no effect on it.
    gx_set_viewport(100, 100, 50, 50);
    gx_begin(GX_TRIANGLES, 3);
    emit_numbered(3);
    gx_end();
    const auto all = take();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_TRUE(same_viewport(all[0].viewport, 100, 100, 50, 50));
    EXPECT_EQ(all[1].op, GpuOp::set_viewport);
    EXPECT_TRUE(same_viewport(all[1].viewport, 0, 0, 640, 480)) << "the triangles are drawn on the whole screen";
    EXPECT_EQ(all[2].op, GpuOp::draw_primitive);
}

TEST_F(GxTest, ClipRectIsTruncatedAndResetToTheViewRect)
{
    // Truncation is toward zero, so -5.5 becomes -5, where rounding down would give -6. The stored
    // rectangle keeps the negative y; the viewport sent starts at 0 and is 50 - 5 = 45 high.
    gx_set_clip_rect(10.9f, -5.5f, 100.7f, 50.2f);
    EXPECT_EQ(gx_clip_enabled, 1);
    EXPECT_EQ(gx_clip_rect.x, 10);
    EXPECT_EQ(gx_clip_rect.y, -5);
    EXPECT_EQ(gx_clip_rect.width, 100);
    EXPECT_EQ(gx_clip_rect.height, 50);
    auto vps = only(take(), GpuOp::set_viewport);
    ASSERT_EQ(vps.size(), 1u);
    EXPECT_TRUE(same_viewport(vps[0].viewport, 10, 0, 100, 45));

    // Both the stored rectangle and the device viewport go back, so a viewport command is expected
    // here as well.
    gx_reset_clip_rect();
    EXPECT_EQ(gx_clip_enabled, 0);
    EXPECT_EQ(gx_clip_rect.x, 0);
    EXPECT_EQ(gx_clip_rect.width, 640);
    EXPECT_EQ(gx_clip_rect.height, 480);
    vps = only(take(), GpuOp::set_viewport);
    ASSERT_EQ(vps.size(), 1u);
    EXPECT_TRUE(same_viewport(vps[0].viewport, 0, 0, 640, 480));
}

// ---------------------------------------------------------------- presets

struct BlendSeen {
    // A value left at 0 means that the state was not seen. If a state is set more than once, the
    // last value stays.
    uint32_t src = 0, dst = 0;
    uint32_t stage1_colour = 0, stage1_alpha = 0;
    // Counts the whole list, including commands the fields above don't track, so an unexpected
    // extra one changes the number.
    size_t commands = 0;
};

BlendSeen blend_seen(const std::vector<GpuRecordedCommand>& all)
{
    BlendSeen s;
    s.commands = all.size();
    for (const GpuRecordedCommand& c : all) {
        if (c.op == GpuOp::set_render_state && c.a == GPU_RS_SRCBLEND) s.src = c.b;
        if (c.op == GpuOp::set_render_state && c.a == GPU_RS_DESTBLEND) s.dst = c.b;
        if (c.op == GpuOp::set_texture_stage_state && c.a == 1 && c.b == GPU_TSS_COLOROP) s.stage1_colour = c.c;
        if (c.op == GpuOp::set_texture_stage_state && c.a == 1 && c.b == GPU_TSS_ALPHAOP) s.stage1_alpha = c.c;
    }
    return s;
}

TEST_F(GxTest, SelectingTheCachedBlendPresetIssuesNothing)
{
    // The four commands are the source and destination factors plus the colour and alpha
    // operations of stage 1.
    gx_set_blend_preset(2);
    const BlendSeen first = blend_seen(take());
    EXPECT_EQ(first.commands, 4u);
    EXPECT_EQ(first.src, GPU_BLEND_SRCALPHA);
    EXPECT_EQ(first.dst, GPU_BLEND_INVSRCALPHA);

    // The preset number is the cache key: an equal number returns without touching the device.
    gx_set_blend_preset(2);
    EXPECT_TRUE(take().empty());

    // 10 marks a caller's own blend: no state changes, but the next 2 applies again.
    gx_set_blend_preset(10);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(gx_blend_preset, 10);
    gx_set_blend_preset(2);
    EXPECT_EQ(blend_seen(take()).commands, 4u);
}

TEST_F(GxTest, BlendPresetsSetTheirFactorsAndStageOne)
{
    constexpr uint32_t OFF = GPU_TOP_DISABLE;
    constexpr uint32_t FACTOR = GPU_TOP_BLENDCURRENTALPHA;
    struct Case {
        int32_t preset;
        uint32_t src, dst, stage1;
    };
    const Case cases[] = {
        {1, GPU_BLEND_ZERO, GPU_BLEND_ZERO, OFF},
        {2, GPU_BLEND_SRCALPHA, GPU_BLEND_INVSRCALPHA, OFF},
        {3, GPU_BLEND_SRCALPHA, GPU_BLEND_INVSRCALPHA, OFF},
        {4, GPU_BLEND_SRCALPHA, GPU_BLEND_ONE, OFF},
        {5, GPU_BLEND_SRCALPHA, GPU_BLEND_ONE, OFF},
        {6, GPU_BLEND_ZERO, GPU_BLEND_SRCCOLOR, OFF},
        {7, GPU_BLEND_ONE, GPU_BLEND_INVSRCCOLOR, OFF},
        {8, GPU_BLEND_SRCALPHA, GPU_BLEND_ONE, OFF},
        {9, GPU_BLEND_DESTCOLOR, GPU_BLEND_INVSRCALPHA, FACTOR},
        {11, GPU_BLEND_INVDESTALPHA, GPU_BLEND_INVSRCALPHA, OFF},
        {12, GPU_BLEND_INVDESTCOLOR, GPU_BLEND_INVSRCCOLOR, OFF},
        {13, GPU_BLEND_ZERO, GPU_BLEND_SRCCOLOR, OFF},  // the start-up custom blend: codes 0 and 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        // Clears the cached number so that each preset in the table really sends its states.
        gx_blend_preset = 0;
        gx_set_blend_preset(c.preset);
        const BlendSeen s = blend_seen(take());
        EXPECT_EQ(s.src, c.src);
        EXPECT_EQ(s.dst, c.dst);
        EXPECT_EQ(s.stage1_colour, c.stage1);
        // The alpha operation follows the colour one: it selects its first argument when stage 1
        // is in use, as for preset 9, and is disabled otherwise.
        EXPECT_EQ(s.stage1_alpha, c.stage1 == FACTOR ? GPU_TOP_SELECTARG1 : OFF);
    }
    // Numbers without a blend of their own send nothing, yet they replace the cached number, so a
    // later preset 2 is applied again.
    for (int32_t preset : {0, 14, -1}) {
        SCOPED_TRACE(preset);
        gx_blend_preset = 2;
        gx_set_blend_preset(preset);
        EXPECT_TRUE(take().empty());
        EXPECT_EQ(gx_blend_preset, preset);
    }
}

TEST_F(GxTest, BlendFactorCodes)
{
    struct Case {
        int32_t code;
        uint32_t as_src, as_dst;
    };
    // Codes 2 and 3 name the colour of the opposite side: destination colour as a source factor,
    // source colour as a destination factor. Code 8 also differs by side, and codes outside the
    // table, such as 9 and -3, become zero.
    const Case cases[] = {
        {0, GPU_BLEND_ZERO, GPU_BLEND_ZERO},
        {1, GPU_BLEND_ONE, GPU_BLEND_ONE},
        {2, GPU_BLEND_DESTCOLOR, GPU_BLEND_SRCCOLOR},
        {3, GPU_BLEND_INVDESTCOLOR, GPU_BLEND_INVSRCCOLOR},
        {4, GPU_BLEND_SRCALPHA, GPU_BLEND_SRCALPHA},
        {5, GPU_BLEND_INVSRCALPHA, GPU_BLEND_INVSRCALPHA},
        {6, GPU_BLEND_DESTALPHA, GPU_BLEND_DESTALPHA},
        {7, GPU_BLEND_INVDESTALPHA, GPU_BLEND_INVDESTALPHA},
        {8, GPU_BLEND_DESTCOLOR, GPU_BLEND_INVSRCALPHA},
        {9, GPU_BLEND_ZERO, GPU_BLEND_ZERO},
        {-3, GPU_BLEND_ZERO, GPU_BLEND_ZERO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The mode argument never changes the factors.
        gx_set_blend_factors(7, c.code, 1);
        BlendSeen s = blend_seen(take());
        EXPECT_EQ(s.src, c.as_src);
        EXPECT_EQ(s.stage1_colour, GPU_TOP_DISABLE);
        // The code now sits in the destination place. Only there does 8 switch stage 1 on; as a
        // source factor it leaves the stage disabled.
        gx_set_blend_factors(0, 1, c.code);
        s = blend_seen(take());
        EXPECT_EQ(s.dst, c.as_dst);
        EXPECT_EQ(s.stage1_colour, c.code == 8 ? GPU_TOP_BLENDCURRENTALPHA : GPU_TOP_DISABLE);
    }

    // Preset 13 takes its factors from these two codes when it is selected. Source 4 gives source
    // alpha; destination 8 gives inverse source alpha and turns on stage 1.
    gx_custom_blend_src = 4;
    gx_custom_blend_dst = 8;
    gx_set_blend_preset(13);
    const BlendSeen s = blend_seen(take());
    EXPECT_EQ(s.src, GPU_BLEND_SRCALPHA);
    EXPECT_EQ(s.dst, GPU_BLEND_INVSRCALPHA);
    EXPECT_EQ(s.stage1_colour, GPU_TOP_BLENDCURRENTALPHA);

    struct Sanitised {
        int32_t code, fallback, expect;
    };
    // Codes 0, 5 and 7 pass unchanged, while -1, 8 and 9 give the fallback. Note that 8 is refused
    // here although gx_set_blend_factors gives it a meaning.
    for (const Sanitised& c : {Sanitised{9, 3, 3}, Sanitised{5, 3, 5}, Sanitised{0, 3, 0}, Sanitised{7, 1, 7},
                               Sanitised{8, 1, 1}, Sanitised{-1, 2, 2}}) {
        EXPECT_EQ(gx_blend_factor_or_default(c.code, c.fallback), c.expect) << c.code;
    }
}

// The flags separate a state set to 0 from one not set at all, which matters for the texture
// factor, whose expected value is 0.
struct StageSeen {
    bool colour_op_set = false;
    uint32_t colour_op = 0;
    bool factor_set = false;
    uint32_t factor = 0;
    // Counted apart from the pointer, because binding null is also a bind and leaves texture null.
    int textures_set = 0;
    GpuTexture* texture = nullptr;
};

StageSeen stage_seen(const std::vector<GpuRecordedCommand>& all)
{
    StageSeen s;
    for (const GpuRecordedCommand& c : all) {
        if (c.op == GpuOp::set_texture_stage_state && c.a == 0 && c.b == GPU_TSS_COLOROP) {
            s.colour_op_set = true;
            s.colour_op = c.c;
        }
        if (c.op == GpuOp::set_render_state && c.a == GPU_RS_TEXTUREFACTOR) {
            s.factor_set = true;
            s.factor = c.b;
        }
        if (c.op == GpuOp::set_texture && c.a == 0) {
            s.textures_set++;
            s.texture = c.texture;
        }
    }
    return s;
}

// Adds a texture bound through a sprite, so that the presets have something to take off and put
// back.
struct GxTextureTest : GxTest {
    GpuTexture* texture = nullptr;
    TextureRecord record{};
    SpriteRecord sprite{};
    void SetUp() override
    {
        GxTest::SetUp();
        texture = gpu_create_texture(8, 8, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED);
        ASSERT_NE(texture, nullptr);
        record = TextureRecord{texture, 8, 8};
        sprite_init_on_texture(&sprite, &record);
        sprite_bind_texture(&sprite);
        // Discards the creation and bind commands; otherwise the set-up bind would be counted in
        // textures_set.
        take();
    }
};

TEST_F(GxTextureTest, StagePresetsSetTheirOperationOnStageZero)
{
    struct Case {
        int32_t preset;
        bool sets_op;
        uint32_t op;
        bool zeroes_factor;
    };
    const Case cases[] = {
        {1, false, 0, false},
        {2, true, GPU_TOP_ADD, true},
        {4, true, GPU_TOP_SUBTRACT, false},
        {5, true, GPU_TOP_ADD, true},
        {6, false, 0, false},
        {0, false, 0, false},
        {7, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        // Matches no preset in the table, so the cache can't swallow the call.
        gx_stage_preset = 99;
        gx_set_texture_stage_preset(c.preset);
        const StageSeen s = stage_seen(take());
        EXPECT_EQ(s.colour_op_set, c.sets_op);
        if (c.sets_op) {
            EXPECT_EQ(s.colour_op, c.op);
        }
        EXPECT_EQ(s.factor_set, c.zeroes_factor);
        if (c.zeroes_factor) {
            EXPECT_EQ(s.factor, 0u);
        }
        EXPECT_EQ(s.textures_set, 0) << "the texture is still bound";
        EXPECT_EQ(gx_stage_preset, c.preset);
    }
    // The last case left 7 in the cache, so this call repeats it.
    gx_set_texture_stage_preset(7);
    EXPECT_TRUE(take().empty()) << "the cached preset costs nothing";
}

TEST_F(GxTextureTest, UntexturedPresetThenTexturedPresetRebindsTheTexture)
{
    // Preset 3 binds null on stage 0 and also clears gx_bound_texture, so the bind cache agrees
    // with the device.
    gx_set_texture_stage_preset(3);
    StageSeen s = stage_seen(take());
    EXPECT_EQ(s.colour_op, GPU_TOP_ADD);
    EXPECT_EQ(s.textures_set, 1);
    EXPECT_EQ(s.texture, nullptr);
    EXPECT_EQ(gx_untextured, 1);
    EXPECT_EQ(gx_bound_texture, nullptr);

    // Leaving preset 3 restores the texture without a sprite call. The gx_untextured flag stays at
    // 1 all the same, so it can't be read as the current state of stage 0.
    gx_set_texture_stage_preset(2);
    s = stage_seen(take());
    EXPECT_EQ(s.colour_op, GPU_TOP_ADD);
    EXPECT_EQ(s.textures_set, 1);
    EXPECT_EQ(s.texture, texture) << "the texture taken off by preset 3 is back on stage 0";
    EXPECT_EQ(s.factor, 0u);
    EXPECT_EQ(gx_untextured, 1) << "only a sprite bind clears it";

    // Preset 4 (subtract) rebinds the same way.
    gx_set_texture_stage_preset(3);
    take();
    gx_set_texture_stage_preset(4);
    s = stage_seen(take());
    EXPECT_EQ(s.texture, texture);
}

TEST_F(GxTextureTest, SpriteBindAfterUntexturedPresetReachesTheDevice)
{
    gx_set_texture_stage_preset(3);
    take();
    // The cache forgot the texture, so binding the same one again really binds it.
    sprite_bind_texture(&sprite);
    const StageSeen s = stage_seen(take());
    EXPECT_EQ(s.textures_set, 1);
    EXPECT_EQ(s.texture, texture);
    EXPECT_EQ(gx_untextured, 0);

    // The sprite bind reset gx_untextured to 0, so the textured preset sends its operation but no
    // second bind.
    gx_set_texture_stage_preset(2);
    EXPECT_EQ(stage_seen(take()).textures_set, 0) << "nothing to rebind once the sprite bound it";
}

TEST_F(GxTest, TextureFactorTakesRedGreenBlueAlphaInMemoryOrder)
{
    const uint8_t bytes[4] = {0x10, 0x20, 0x30, 0x40};  // red, green, blue, alpha
    uint32_t value;
    std::memcpy(&value, bytes, 4);
    // Red and blue change places on the way: on a little-endian machine the four bytes read as
    // 0x40302010, and the device gets 0x40102030, alpha on top.
    gx_set_texture_factor(value);
    const auto states = only(take(), GpuOp::set_render_state);
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].a, GPU_RS_TEXTUREFACTOR);
    EXPECT_EQ(states[0].b, 0x40102030u);
}

TEST_F(GxTest, ViewStateResetSelectsTheNormalPresets)
{
    // Starts from a rectangle that differs from the full screen, so the checks below show that the
    // reset wrote it.
    gx_view_rect = GxRectF{5, 5, 10, 10};
    gx_reset_view_state();
    EXPECT_EQ(gx_view_rect.width, 640.0f);
    EXPECT_EQ(gx_view_rect.height, 480.0f);
    EXPECT_EQ(gx_blend_preset, 2);
    EXPECT_EQ(gx_stage_preset, 2);
    const BlendSeen s = blend_seen(take());
    EXPECT_EQ(s.src, GPU_BLEND_SRCALPHA);
}

// ---------------------------------------------------------------- rounded panel

TEST_F(GxTextureTest, RoundedPanelIsOneFanOf42Vertices)
{
    // scale 2 of 100 x 50 is 200 x 100; offsets (5, -5) put its top left at (225, 185).
    gx_draw_rounded_panel(2.0f, 100.0f, 50.0f, 0x90, 5.0f, -5.0f);
    const auto all = take();
    const auto drawn = draws(all);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].a, GPU_PT_TRIANGLEFAN);
    // One centre, four arcs of 10 points and a closing point make 42 vertices, and a fan of 42 has
    // 40 triangles.
    EXPECT_EQ(drawn[0].b, 40u);
    const auto& v = drawn[0].vertices;
    ASSERT_EQ(v.size(), 42u);
    for (const GpuVertex& p : v) {
        // The alpha argument goes into the top byte above a fixed grey of 0x32 in each channel.
        EXPECT_EQ(p.colour, 0x90323232u);
        EXPECT_EQ(p.u, 0.0f);
        EXPECT_EQ(p.v, 0.0f);
    }
    struct Point {
        int index;
        float x, y;
    };
    // The corner radius is 10, and the points of an arc are 10 degrees apart, so vertex 1 is at
    // 270 degrees and vertex 5 at 310. There the offsets are 10 sin 50 = 7.66 to the left and 10
    // cos 50 = 6.43 upward.
    const Point points[] = {
        {0, 320, 240},                           // the screen centre, not moved by the offsets
        {1, 215, 185},   {10, 225, 175},         // top-left arc, 270 to 360 degrees
        {5, 225 - 7.66044f, 185 - 6.42788f},     // ... at 310 degrees
        {11, 425, 175},  {20, 435, 185},         // top-right arc
        {21, 435, 285},  {30, 425, 295},         // bottom-right arc
        {31, 225, 295},  {40, 215, 285},         // bottom-left arc
        {41, 215, 184},                          // closing point
    };
    for (const Point& p : points) {
        // Arc points come from sine and cosine, so they are compared with a tolerance; the usual
        // half-pixel shift applies here too.
        EXPECT_NEAR(v[p.index].x, p.x - 0.5f, 1e-3) << p.index;
        EXPECT_NEAR(v[p.index].y, p.y - 0.5f, 1e-3) << p.index;
    }

    // Untextured while drawing; afterwards the texture is back and preset 2 is recorded.
    const StageSeen s = stage_seen(all);
    EXPECT_EQ(s.texture, texture);
    // One bind takes the texture off and one puts it back; s.texture holds the later of the two.
    EXPECT_EQ(s.textures_set, 2);
    EXPECT_EQ(s.factor, 0u);
    EXPECT_EQ(s.colour_op, GPU_TOP_ADD);
    EXPECT_EQ(gx_stage_preset, 2);
    EXPECT_EQ(gx_blend_preset, 2);
    // The order has to be read from the list itself, since the summary above keeps just the final
    // state.
    size_t draw_at = 0, first_texture_at = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i].op == GpuOp::draw_primitive) draw_at = i;
        if (all[i].op == GpuOp::set_texture && first_texture_at == 0) first_texture_at = i;
    }
    EXPECT_LT(first_texture_at, draw_at);
    EXPECT_EQ(all[first_texture_at].texture, nullptr) << "the panel is drawn without the texture";
}

}  // namespace
