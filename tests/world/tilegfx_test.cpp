// Tile graphics on the recording device: tile words to sheet cells, orientation
// and blend passes; tile-layer sub-slot windows and their chunks; chunk drawing
// with alpha skipping, chunk colours and forced blends; whole layer planes about
// a centre; room windows with and without plane 0.
#include <cmath>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/subslot.h"
#include "core/task.h"
#include "render/sprite.h"
#include "world/tilegfx.h"
#include "tile_fixture.h"

namespace {

// The tests build small tile rooms, draw them through an object and compare the recorded GPU calls
// with hand-computed quads, blend states and tile counts. SetUp makes the object on the fixture's
// sheet. Some tests hand the room straight to a draw call, while the chunk tests first start a
// sub-slot, whose start builds one chunk per plane, and then draw from those chunks. What is drawn
// stays on the recording device until take() collects it, so a take() before a draw throws away
// earlier records and one after it yields that draw alone.
TextureRecord* task_sheet = nullptr;

// A creator receives nothing but its task, so the sheet reaches it through task_sheet. The sprite
// made here supplies the texture and the default vertex colour that the draws below are checked
// against.
void tile_object_create(Task* t)
{
    sprite_init_on_texture(&t->sprite, task_sheet);
    t->view = 2;
    t->field_no = 0;
    t->z = -5.0f;
}

struct TilegfxTest : TileTest {
    Task* obj = nullptr;

    void SetUp() override
    {
        TileTest::SetUp();
        // This must come before task_create, because the creator reads task_sheet to bind the
        // sprite.
        task_sheet = &sheet;
        obj = task_create(16, tile_object_create);
        ASSERT_NE(obj, nullptr);
    }

    // A tile-layer sub-slot over the room at (x, y) of w x h pixels.
    SubSlot* start_subslot(SubSlotPool* pool, TileRoom& room, float x, float y, float w, float h)
    {
        // The init function is handed no arguments directly: it gets width, height and room from
        // the task argument stack, pushed in this order, and the window's corner from
        // task_spawn_pos. All of them must be in place before the start call.
        task_push_float(w);
        task_push_float(h);
        task_push_ptr(&room.room);
        task_spawn_pos.x = x;
        task_spawn_pos.y = y;
        return task_subslot_start(pool, room_tilelayer_subslot_init);
    }
    // The sub-slot keeps its chunk pool behind an untyped pointer, so the cast has to match what
    // the init function stored there.
    static SubSlotPool* chunks_of(SubSlot* s) { return static_cast<SubSlotPool*>(s->ptrs[TILELAYER_PTR_CHUNKS]); }
};

// Texels become texture coordinates on a 1000 x 200 sheet. With 20-texel cells that is 50 tiles to
// a row, so tile 5 starts at texel 100 of row 0 and tile 50 at texel 0 of the second row. The
// product uses the reciprocal, since the results are compared exactly.
float u_of(float texel)
{
    return texel * (1.0f / 1000.0f);
}
float v_of(float texel)
{
    return texel * (1.0f / 200.0f);
}

TEST_F(TilegfxTest, TileWordsPickTheirSheetCellOrientationAndBlendPass)
{
    TileRoom room;
    room.add_layer(4, 2);
    room.set(0, 0, 0, 0, tile_word(5, 1, 0x2000));  // mirrored, alpha pass
    room.set(0, 0, 1, 0, tile_word(50, 2));         // additive pass
    room.set(0, 0, 2, 0, tile_word(7, 0));          // never drawn by the passes
    room.set(0, 0, 3, 0, tile_word(3, 3));
    room.set(0, 0, 0, 1, tile_word(9, 1));
    obj->draw_x = 100.0f;
    obj->draw_y = 50.0f;
    // The 80 x 40 window covers all 4 x 2 cells from the layer's corner. Cell (0, 0) lands on the
    // object's draw position (100, 50), and each further cell adds 20 pixels.
    tilegfx_draw_tiled_fill_once(obj, &room.room, 0.0f, 0.0f, 0.0f, 0.0f, 80.0f, 40.0f);

    const auto all = take();
    const std::vector<std::pair<uint32_t, uint32_t>> want_blends = {{GPU_BLEND_SRCALPHA, GPU_BLEND_INVSRCALPHA},
                                                                    {GPU_BLEND_SRCALPHA, GPU_BLEND_ONE},
                                                                    {GPU_BLEND_DESTCOLOR, GPU_BLEND_INVSRCALPHA}};
    EXPECT_EQ(blends(all), want_blends) << "presets 2, 4 and 9, each set once";
    const auto d = draws(all);
    ASSERT_EQ(d.size(), 3u) << "one batch per blend kind";
    ASSERT_EQ(d[0].vertices.size(), 8u) << "the two alpha tiles, row by row";
    EXPECT_EQ(d[1].vertices.size(), 4u);
    EXPECT_EQ(d[2].vertices.size(), 4u);
    // The order is by pass first and by row within a pass: the alpha tile of the second row, at
    // (100, 70), comes before the additive tile of the first row, at (120, 50). Nothing appears at
    // (140, 50), where the kind 0 tile lies.
    const std::vector<std::pair<float, float>> want_corners = {{100, 50}, {100, 70}, {120, 50}, {160, 50}};
    EXPECT_EQ(corners(all), want_corners);

    // Tile 5 mirrored: texels 100..120 of row 0 with left and right swapped.
    const GpuVertex* m = d[0].vertices.data();
    // The texture window is drawn in by 0.4 texel on each side, giving 100.4 to 119.6 for this
    // cell. Mirroring swaps u between vertices 0 and 1 and leaves v alone. Vertices run top left,
    // top right, bottom right, bottom left, and their recorded positions sit half a pixel low,
    // hence the 0.5 added in the position checks.
    EXPECT_EQ(m[0].u, u_of(100.0f + 19.6f));
    EXPECT_EQ(m[1].u, u_of(100.0f + 0.4f));
    EXPECT_EQ(m[0].v, v_of(0.4f));
    EXPECT_EQ(m[2].v, v_of(19.6f));
    EXPECT_EQ(m[2].x + 0.5f, 120.0f) << "20 pixels wide";
    EXPECT_EQ(m[0].colour, 0xFF000000u) << "opaque black corners, the sprite's alpha";
    // Tile 50: the first cell of the second sheet row.
    const GpuVertex* a = d[1].vertices.data();
    EXPECT_EQ(a[0].u, u_of(0.4f));
    EXPECT_EQ(a[1].u, u_of(19.6f));
    // 50 tiles fill the first row, so this cell spans texels 20 to 40 down the sheet, less the
    // same 0.4 inset.
    EXPECT_EQ(a[0].v, v_of(20.4f));
    EXPECT_EQ(a[2].v, v_of(20.0f + 19.6f));
}

TEST_F(TilegfxTest, SubSlotWindowsAreAlignedToTilesAndCutToTheMainLayer)
{
    TileRoom room;
    room.add_layer(10, 8);  // 200 x 160 pixels
    // Inputs are in pixels, and so are the expected window's corner and size. In the first case 25
    // drops by its remainder 5 to 20, 47 drops by 7 to 40, and the 30-pixel sides grow to 40, two
    // whole tiles. In the third, 160 + 60 would pass the layer's 200 pixels, so 40 remain.
    const struct {
        float x, y, w, h;
        int32_t x0, y0, ww, wh;
    } cases[] = {
        {25, 47, 30, 30, 20, 40, 40, 40},
        {0, 0, 200, 160, 0, 0, 200, 160},
        {170, 150, 60, 30, 160, 140, 40, 20},  // cut at the right and bottom edges
        {-25, -5, 10, 10, -25, -5, 20, 20},    // a negative remainder is not lowered
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.w << " x " << c.h);
        SubSlotPool* pool = task_subslot_pool_create(1);
        SubSlot* s = start_subslot(pool, room, c.x, c.y, c.w, c.h);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->vars[TILELAYER_VAR_X0].i, c.x0);
        EXPECT_EQ(s->vars[TILELAYER_VAR_Y0].i, c.y0);
        EXPECT_EQ(s->vars[TILELAYER_VAR_W].i, c.ww);
        EXPECT_EQ(s->vars[TILELAYER_VAR_H].i, c.wh);
        // The area is that of the whole main layer in cells, 10 x 8, and so stays 80 however small
        // the window is.
        EXPECT_EQ(s->ints[TILELAYER_INT_MAIN_AREA], 80);
        task_subslot_pool_free(pool);
    }
}

TEST_F(TilegfxTest, ChunksComeOnePerPlaneLastLayerFirstWithTheirKindCounts)
{
    TileRoom room;
    room.add_layer(4, 3, 2);  // main layer, two planes
    room.add_layer(4, 3, 1);
    room.room.header = 7;
    room.set(0, 0, 0, 0, tile_word(1, 1));
    room.set(0, 0, 1, 0, tile_word(2, 1));
    room.set(0, 1, 0, 0, tile_word(3, 2));
    room.set(0, 1, 2, 2, tile_word(4, 3));  // below the window
    room.set(1, 0, 1, 1, tile_word(5, 3));
    room.set(1, 0, 2, 1, tile_word(6, 0));  // kind 0: not counted
    SubSlotPool* pool = task_subslot_pool_create(1);
    // 60 x 40 pixels make a window of 3 x 2 cells. A tile in row 2 is therefore outside it,
    // whatever its column.
    SubSlot* s = start_subslot(pool, room, 0, 0, 60, 40);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->ints[TILELAYER_INT_CHUNKS], 3);
    EXPECT_EQ(s->ints[TILELAYER_INT_HEADER], 7);
    SubSlotPool* chunks = chunks_of(s);
    ASSERT_NE(chunks, nullptr);
    ASSERT_EQ(chunks->count, 3);
    // The plane offset counts cells into the layer's data: plane 1 of a 4 x 3 layer starts at 12.
    // The three counts are for kinds 1 to 3, so the two kind 1 tiles of plane 0 give {2, 0, 0}.
    const struct {
        int layer;
        int32_t plane_offset;
        int32_t counts[3];
    } want[] = {{1, 0, {0, 0, 1}}, {0, 12, {0, 1, 0}}, {0, 0, {2, 0, 0}}};
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        const SubSlot& c = chunks->slots[i];
        EXPECT_TRUE(c.active);
        EXPECT_EQ(c.ptrs[CHUNK_PTR_LAYER], &room.layers[size_t(want[i].layer)]);
        EXPECT_EQ(c.ptrs[CHUNK_PTR_SUBSLOT], s);
        EXPECT_EQ(c.ints[CHUNK_INT_PLANE], want[i].plane_offset);
        // A fresh chunk is opaque with no red, so it draws until its owner lowers the alpha.
        EXPECT_EQ(c.ints[CHUNK_INT_ALPHA], 255);
        EXPECT_EQ(c.ints[CHUNK_INT_RED], 0);
        for (int k = 0; k < 3; k++)
            EXPECT_EQ(c.vars[CHUNK_VAR_COUNT_FIRST + k].i, want[i].counts[k]) << "kind " << k + 1;
    }

    // A window moved by its owner is counted anew on the next run.
    s->vars[TILELAYER_VAR_Y0].i = 20;
    // With the top at 20 the window covers rows 1 and 2. The kind 3 tile in row 2 of plane 1 comes
    // in, and the two kind 1 tiles in row 0 of plane 0 drop out, so that count falls from 2 to 0.
    task_subslot_pool_run(pool);
    EXPECT_EQ(chunks->slots[1].vars[CHUNK_VAR_COUNT_FIRST + 2].i, 1) << "plane 1's kind-3 tile is inside now";
    EXPECT_EQ(chunks->slots[2].vars[CHUNK_VAR_COUNT_FIRST].i, 0);
    task_subslot_pool_free(pool);
}

TEST_F(TilegfxTest, ChunksWithoutAlphaAreSkippedAndChunkColoursTintTheRest)
{
    TileRoom room;
    room.add_layer(2, 1, 2);
    room.set(0, 0, 0, 0, tile_word(1, 1));
    room.set(0, 1, 1, 0, tile_word(2, 1));
    SubSlotPool* pool = task_subslot_pool_create(1);
    SubSlot* s = start_subslot(pool, room, 0, 0, 40, 20);
    SubSlot* chunks = chunks_of(s)->slots;  // plane 1, then plane 0
    // This silences plane 1. What remains is plane 0's tile at the window's first cell, whose
    // sheet cell starts at texel 20.
    chunks[0].ints[CHUNK_INT_ALPHA] = 0;
    chunks[1].ints[CHUNK_INT_RED] = 10;
    chunks[1].ints[CHUNK_INT_GREEN] = 20;
    chunks[1].ints[CHUNK_INT_BLUE] = 30;
    chunks[1].ints[CHUNK_INT_ALPHA] = 200;
    obj->x = 300.0f;
    obj->y = 200.0f;

    // The first corner is the object's position plus the offset: 300 + 5 and 200 + 6. The 40 x 20
    // window then has its centre at (325, 216), and half a turn about it carries (305, 206) to
    // (345, 226). Colours are packed as alpha, red, green, blue, so 200, 10, 20, 30 read C8, 0A,
    // 14, 1E.
    const struct {
        const char* name;
        bool chunk_colours;
        float rotation;
        float x, y;  // the quad's first corner
        uint32_t colour;
    } cases[] = {
        {"sprite colours", false, 0.0f, 305.0f, 206.0f, 0xFF000000u},
        {"chunk colours", true, 0.0f, 305.0f, 206.0f, 0xC80A141Eu},
        {"turned about the window's centre", false, 180.0f, 345.0f, 226.0f, 0xFF000000u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        take();
        tilegfx_draw_chunks_transformed(s, obj, &obj->sprite, c.chunk_colours, 5.0f, 6.0f, c.rotation, 1.0f, 0);
        const auto d = draws(take());
        ASSERT_EQ(d.size(), 1u) << "the chunk with alpha 0 draws nothing";
        ASSERT_EQ(d[0].vertices.size(), 4u);
        // Positions go through the rotation's floating-point arithmetic, so they are compared
        // within a tolerance, while the texture coordinates are compared exactly.
        EXPECT_NEAR(d[0].vertices[0].x + 0.5f, c.x, 1e-3f);
        EXPECT_NEAR(d[0].vertices[0].y + 0.5f, c.y, 1e-3f);
        EXPECT_EQ(d[0].vertices[0].colour, c.colour);
        EXPECT_EQ(d[0].vertices[0].u, u_of(20.0f + 0.4f)) << "tile 2";
        EXPECT_EQ(d[0].vertices[1].u, u_of(20.0f + 19.7f)) << "the chunk passes' edge";
    }
    task_subslot_pool_free(pool);
}

TEST_F(TilegfxTest, ForcedBlendTypesDrawEveryCountedTileInOnePass)
{
    TileRoom room;
    room.add_layer(4, 1);
    room.set(0, 0, 0, 0, tile_word(1, 1));
    room.set(0, 0, 1, 0, tile_word(2, 2));
    room.set(0, 0, 2, 0, tile_word(3, 3));
    room.set(0, 0, 3, 0, tile_word(4, 0));  // not counted, so not in the batch
    SubSlotPool* pool = task_subslot_pool_create(1);
    SubSlot* s = start_subslot(pool, room, 0, 0, 80, 20);
    SubSlot* chunk = &chunks_of(s)->slots[0];
    // Type 0 keeps each tile's own kind and needs three batches, ending on preset 9. Types 1 to 3
    // put all three counted tiles into a single batch under one preset, whatever their kinds.
    const struct {
        int32_t type;
        size_t draws;
        std::vector<std::pair<uint32_t, uint32_t>> blends;
        int32_t preset_after;
    } cases[] = {
        {0, 3, {{GPU_BLEND_SRCALPHA, GPU_BLEND_INVSRCALPHA}, {GPU_BLEND_SRCALPHA, GPU_BLEND_ONE},
                {GPU_BLEND_DESTCOLOR, GPU_BLEND_INVSRCALPHA}}, 9},
        {1, 1, {{GPU_BLEND_SRCALPHA, GPU_BLEND_INVSRCALPHA}}, 2},
        {2, 1, {{GPU_BLEND_SRCALPHA, GPU_BLEND_ONE}}, 4},
        {3, 1, {{GPU_BLEND_INVDESTALPHA, GPU_BLEND_INVSRCALPHA}}, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Clearing the recorded preset makes every case send its blend states, even if the case
        // before ended on the same one.
        gx_blend_preset = 0;
        take();
        tilegfx_draw_chunk(chunk, obj, obj->sprite, 0.0f, 0.0f, c.type);
        const auto all = take();
        EXPECT_EQ(draws(all).size(), c.draws);
        EXPECT_EQ(corners(all).size(), 3u);
        EXPECT_EQ(blends(all), c.blends);
        EXPECT_EQ(gx_blend_preset, c.preset_after);
        // Type 0 is left out because it ends on preset 9 and begins with preset 2, so a second
        // draw has to send states again.
        if (c.type != 0) {
            tilegfx_draw_chunk(chunk, obj, obj->sprite, 0.0f, 0.0f, c.type);
            EXPECT_TRUE(blends(take()).empty()) << "the recorded preset holds: no states again";
        }
    }
    task_subslot_pool_free(pool);
}

TEST_F(TilegfxTest, RoomWindowsLeaveOutOnlyTheFirstLayersPlaneZeroWithoutTheFlag)
{
    TileRoom room;
    room.add_layer(3, 1, 2);
    room.add_layer(3, 1, 1);
    // Each plane holds one tile in a column of its own, so a corner's x tells which plane drew it:
    // 0 for the second layer, 20 for plane 1 of the first layer and 40 for its plane 0. The second
    // layer's tile is in a plane 0 too, and must survive without the flag.
    room.set(1, 0, 0, 0, tile_word(1, 1));
    room.set(0, 1, 1, 0, tile_word(2, 1));
    room.set(0, 0, 2, 0, tile_word(3, 1));
    obj->draw_x = obj->draw_y = 0.0f;
    for (bool plane0 : {true, false}) {
        SCOPED_TRACE(plane0);
        take();
        tilegfx_draw_tiled_fill(obj, &room.room, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 60.0f, 20.0f, plane0);
        std::vector<std::pair<float, float>> want = {{0, 0}, {20, 0}};
        if (plane0)
            want.emplace_back(40.0f, 0.0f);
        EXPECT_EQ(corners(take()), want) << "the last layer first, the last plane first";
    }

    // Turned: the tile rotates about the window's centre, with the full 20-texel window.
    obj->draw_x = obj->draw_y = 100.0f;
    take();
    // The window starts 40 pixels into the layer and so holds just the third column. Unturned it
    // would cover (100, 100) to (120, 120). A quarter turn about (110, 110) takes its top-left
    // corner to (120, 100).
    tilegfx_draw_tiled_fill(obj, &room.room, 90.0f, 0.0f, 0.0f, 40.0f, 0.0f, 20.0f, 20.0f, true);
    const auto d = draws(take());
    ASSERT_EQ(d.size(), 1u);
    EXPECT_NEAR(d[0].vertices[0].x + 0.5f, 120.0f, 1e-3f);
    EXPECT_NEAR(d[0].vertices[0].y + 0.5f, 100.0f, 1e-3f);
    EXPECT_EQ(d[0].vertices[1].u, u_of(60.0f + 20.0f)) << "tile 3";
}

TEST_F(TilegfxTest, WholeLayersDrawEveryPlaneCentredThroughTheScale)
{
    TileRoom room;
    room.add_layer(2, 2, 2);
    room.set(0, 1, 0, 0, tile_word(1, 0));  // the blend kind does not matter here
    room.set(0, 0, 1, 1, tile_word(2, 2));
    // The block draw adds its quads to a batch the caller has opened, so both planes end up in one
    // draw. The batch is sized for two quads of four vertices.
    gx_begin(GX_QUADS, 8);
    tilegfx_draw_block_transformed(obj, &room.layers[0], 320.0f, 240.0f, 0.0f, 2.0f);
    gx_end();
    // The draw leaves the tile width in the object's own sprite, so a caller cannot count on its
    // earlier size afterwards.
    EXPECT_EQ(obj->sprite.width, 20.0f);
    const auto d = draws(take());
    ASSERT_EQ(d.size(), 1u);
    ASSERT_EQ(d[0].vertices.size(), 8u) << "empty cells skipped";
    // Plane 1's tile at the top-left quarter, doubled about the centre.
    EXPECT_NEAR(d[0].vertices[0].x + 0.5f, 280.0f, 1e-3f);
    EXPECT_NEAR(d[0].vertices[0].y + 0.5f, 200.0f, 1e-3f);
    EXPECT_NEAR(d[0].vertices[2].x + 0.5f, 320.0f, 1e-3f);
    EXPECT_NEAR(d[0].vertices[4].x + 0.5f, 320.0f, 1e-3f);
    EXPECT_NEAR(d[0].vertices[6].y + 0.5f, 280.0f, 1e-3f);
    EXPECT_EQ(d[0].vertices[1].u, u_of(20.0f + 19.7f));
}

}  // namespace
