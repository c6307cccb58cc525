// Room tile-layer objects on the recording device: the window each plane shows
// for the view's scroll with parallax, the edge states that end planes scrolled
// out of sight, warps and the guardian-room curtain, the blend passes and their
// batch sizes, and the guardian map's planes.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "data/mapfile.h"
#include "platform/gpu.h"
#include "render/gx.h"
#include "render/texture.h"
#include "world/tilegfx.h"
#include "guardians/bossroom.h"
#include "world/room.h"
#include "world/room_layer.h"
#include "render/view.h"
#include "world_env.h"

namespace {

// Packs a tile word: the number takes the low 11 bits and the kind the bits above, so word(3, 1)
// is 3 + 2048 = 2051. A number of 2048 or more would spill into the kind.
constexpr uint16_t word(int number, int kind)
{
    return uint16_t(number | kind << 11);
}

// Room 0 of field 0: 2 x 2 screens (main layer 0, 64 x 48), a layer of 48 x 36
// behind it and a one-screen layer behind that. Room 1: one screen.
MapWorldDesc layer_world(const MapLayerDesc& main)
{
    MapWorldDesc w;
    w.fields.resize(1);
    MapRoomDesc big = map_room(2, 2);
    // Replaced rather than appended, so the caller's layer stays index 0, and the two pushed after
    // it become layers 1 and 2, the indices plane() takes.
    big.layers[0] = main;
    big.layers.push_back(map_layer(48, 36));
    big.layers.push_back(map_layer(32, 24));
    w.fields[0].rooms = {big, map_room(1, 1)};
    return w;
}

// Runs room planes on a recording device. A test loads a world, sets the view's scroll, then
// either calls a plane's update directly to read its verdict and window, or steps a whole frame
// and examines the recorded draws. Tiles are 20 pixels, so a 640 x 480 screen is 32 x 24 of them.
struct RoomLayerTest : WorldTest {
    TextureRecord sheet{};

    void SetUp() override
    {
        WorldTest::SetUp();
        ASSERT_EQ(gpu_create_device(GpuPresentParams{640, 480, true, false, 0}), GPU_OK);
        sheet = TextureRecord{gpu_create_texture(1000, 200, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED), 1000, 200};
        // Both field buffers get the same sheet, so the planes find a picture whichever buffer
        // they draw from.
        field_buffers[0].first_picture = field_buffers[1].first_picture = sheet;
    }

    // Loads room `room` of a world whose big room has this main layer; the planes
    // of the main layer, the 48-wide layer and the one-screen layer.
    void load(const MapLayerDesc& main, int room = 0)
    {
        load_world(layer_world(main));
        // Some tests load several times. Clearing the tasks first keeps planes of an earlier load
        // off the list, so the snapshot taken below holds this load's planes alone.
        task_clear_all();
        room_load(0, uint8_t(room), 0, 0.0f, 0.0f);
        planes = tasks_on_list(ROOM_LAYER_LIST);
    }
    // Finds a plane by the tile array it shows, as the tasks carry that pointer. It compares with
    // room 0's layers, so null comes back when no plane in the snapshot shows that layer.
    Task* plane(int layer) const
    {
        const MapLayer* layers = msd_base_world.fields[0].rooms[0].layers;
        for (Task* t : planes)
            if (t->ptrs[ROOM_LAYER_PTR_TILES] == layers[layer].tiles)
                return t;
        return nullptr;
    }
    static void scroll(float x, float y)
    {
        view_records[view_index].scroll_x = x;
        view_records[view_index].scroll_y = y;
    }
    // One frame's draw commands, up to the composition's first change of target.
    static std::vector<GpuRecordedCommand> frame()
    {
        // Without this the commands of earlier frames would be counted as this frame's batches.
        gpu_recording_clear();
        frame_step();
        std::vector<GpuRecordedCommand> out;
        for (const GpuRecordedCommand& c : gpu_recorded_commands()) {
            // Draws after the first change of target put the finished picture together; counted
            // here, they would pass for tile batches.
            if (c.op == GpuOp::set_render_target)
                break;
            if (c.op == GpuOp::draw_primitive || c.op == GpuOp::draw_indexed_primitive)
                out.push_back(c);
        }
        return out;
    }
    // Takes the x of each quad's first vertex, four vertices to a quad. Vertices sit half a pixel
    // to the left of the pixel grid, so 299.5 is given back as 300, a value the tests can compare
    // exactly.
    static std::vector<float> quad_lefts(const std::vector<GpuRecordedCommand>& draws)
    {
        std::vector<float> out;
        for (const GpuRecordedCommand& d : draws)
            for (size_t v = 0; v + 3 < d.vertices.size(); v += 4)
                out.push_back(d.vertices[v].x + 0.5f);
        return out;
    }

    // Taken once by load() and not refreshed, so a plane that ends in a later frame is still
    // listed here; ask it for its verdict before stepping that frame.
    std::vector<Task*> planes;
};

// The end column and row of a fill are exclusive, so passing w and h covers the whole layer.
MapLayerDesc filled(uint16_t w, uint16_t h, uint16_t tile)
{
    MapLayerDesc l = map_layer(w, h);
    map_fill_tiles(l, 0, 0, 0, w, h, tile);
    return l;
}

// Each case calls the update directly on planes from a single load, with nothing drawn, and reads
// back the window it worked out.
TEST_F(RoomLayerTest, EachPlaneShowsTheWindowOfItsParallaxScroll)
{
    load(map_layer(64, 48));
    const struct {
        const char* name;
        int layer;
        float scroll_x, scroll_y;
        // The first value is the plane's position in layer pixels, the second the screen x of its
        // first column. At scroll 10 that is 10 and -10, and a 33rd column fills the right edge.
        // At scroll 1000 the window starts a whole tile early, at 980 and -20, and 15 columns end
        // at 280, which is the layer's 1280 less 1000.
        int32_t first_col_pixel, pixel_x, columns;
        int32_t first_row_pixel, pixel_y, rows;
    } cases[] = {
        {"at rest", 0, 0, 0, 0, 0, 32, 0, 0, 24},
        {"10 into the room: the partly shown column", 0, 10, 0, 10, -10, 33, 0, 0, 24},
        {"down by 250", 0, 0, 250, 0, 0, 32, 250, -10, 25},
        {"half-speed layer at 640 shows from 320", 1, 640, 0, 320, 0, 33, 0, 0, 24},
        {"one-screen layer stands still", 2, 640, 480, 0, 0, 32, 0, 0, 24},
        {"neighbour room 300 to the left", 0, -300, 0, 0, 300, 18, 0, 0, 24},
        {"the same for the half-speed layer", 1, -300, 0, 0, 300, 18, 0, 0, 24},
        {"past the room's right edge", 0, 1000, 0, 980, -20, 15, 0, 0, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Left of the room the half-speed plane moves at full speed with the others: at -300 it
        // starts at x 300, not 150, so the planes of a neighbour slide in together.
        Task* t = plane(c.layer);
        ASSERT_NE(t, nullptr);
        scroll(c.scroll_x, c.scroll_y);
        ASSERT_TRUE(room_layer_update(t));
        EXPECT_EQ(t->work[ROOM_LAYER_WORK_FIRST_COL_PIXEL], c.first_col_pixel);
        EXPECT_EQ(t->work[ROOM_LAYER_WORK_PIXEL_X], c.pixel_x);
        EXPECT_EQ(t->work[ROOM_LAYER_WORK_COLUMNS], c.columns);
        EXPECT_EQ(t->work[ROOM_LAYER_WORK_FIRST_ROW_PIXEL], c.first_row_pixel);
        EXPECT_EQ(t->work[ROOM_LAYER_WORK_PIXEL_Y], c.pixel_y);
        EXPECT_EQ(t->work[ROOM_LAYER_WORK_ROWS], c.rows);
    }
    // The ratio compares how far each layer can travel beyond one screen: 16 columns against the
    // main layer's 32. A layer one screen wide has no travel, hence 0 below.
    EXPECT_EQ(plane(1)->floats[ROOM_LAYER_FLOAT_FX], 0.5f) << "(48 - 32) / (64 - 32)";
    EXPECT_EQ(plane(2)->floats[ROOM_LAYER_FLOAT_FX], 0.0f);
}

TEST_F(RoomLayerTest, ANeighbourScrollingInFromTheLeftDrawsEighteenColumnsFromColumnZero)
{
    load(filled(64, 48, word(3, 1)));
    scroll(-300.0f, 0.0f);
    const auto d = frame();
    ASSERT_EQ(d.size(), 1u) << "only the main layer has tiles";
    const std::vector<float> lefts = quad_lefts(d);
    // From x 300 to the screen's edge at 640 there are 17 columns; the 18th begins at 640 exactly.
    // The 24 rows are all in view.
    ASSERT_EQ(lefts.size(), 18u * 24u);
    EXPECT_EQ(lefts.front(), 300.0f);
    EXPECT_EQ(lefts.back(), 300.0f + 17 * 20) << "column by column, the edge column last";
}

// A plane in range is kept for the first frame out of it and ends on the second, and coming back
// in range starts that over. One created off the left ends on its second frame too, while one
// created past the right edge, at 64 * 20 = 1280, is kept waiting.
TEST_F(RoomLayerTest, PlanesEndOnceScrolledOutAfterHavingBeenInRange)
{
    const struct {
        const char* name;
        std::vector<float> scrolls;
        std::vector<bool> kept;
    } cases[] = {
        {"in range, then a screen to the left", {0, -640, -640}, {true, true, false}},
        {"created out of range on the left", {-700, -700}, {true, false}},
        {"in range, then past the right edge", {640, 1280, 1280}, {true, true, false}},
        {"created past the right edge waits", {1280, 1280, 1280}, {true, true, true}},
        {"back in range before the end", {0, -640, 0, -640, -640}, {true, true, true, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The edge state is held by the plane itself, so every case needs a freshly created one.
        load(map_layer(64, 48));
        Task* t = plane(0);
        for (size_t i = 0; i < c.scrolls.size(); i++) {
            scroll(c.scrolls[i], 0.0f);
            EXPECT_EQ(room_layer_update(t), c.kept[i]) << "frame " << i;
        }
    }
}

TEST_F(RoomLayerTest, AWarpEndsThePlanesOfTheViewItLeft)
{
    load(map_layer(64, 48));
    ASSERT_EQ(planes.size(), 3u);
    const int view = view_index;
    for (uint32_t bits : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(bits);
        flag_words[15] = bits;
        // The view index plus one is the view's bit: view 0 ends on bits 1 and 3 and is kept on 0
        // and 2, view 1 ends on 2 and 3. The same planes serve all four rounds because the verdict
        // follows the bits of the moment.
        const bool ends = (bits & uint32_t(view + 1)) != 0;
        for (Task* t : planes)
            EXPECT_EQ(room_layer_update(t), !ends);
    }
}

TEST_F(RoomLayerTest, KindsAreCountedThenDrawnOneBatchEachAndKindZeroNever)
{
    MapLayerDesc main = map_layer(64, 48);
    map_fill_tiles(main, 0, 0, 0, 3, 1, word(1, 1));
    map_fill_tiles(main, 0, 5, 5, 7, 6, word(2, 2));
    map_fill_tiles(main, 0, 9, 9, 10, 10, word(3, 3));
    map_fill_tiles(main, 0, 12, 0, 13, 1, word(4, 0));
    // Column 40 lies outside the 32 columns shown at rest, so this tile must not raise the count
    // of kind 1 above 3.
    map_fill_tiles(main, 0, 40, 0, 41, 1, word(5, 1));  // on the next screen
    load(main);
    const auto d = frame();
    Task* t = plane(0);
    // Kind 0 is counted though it gets no batch. The one counted is the tile numbered 4; the blank
    // words filling the rest of the window are not.
    EXPECT_EQ(t->work[ROOM_LAYER_WORK_COUNT_FIRST + 0], 1);
    EXPECT_EQ(t->work[ROOM_LAYER_WORK_COUNT_FIRST + 1], 3);
    EXPECT_EQ(t->work[ROOM_LAYER_WORK_COUNT_FIRST + 2], 2);
    EXPECT_EQ(t->work[ROOM_LAYER_WORK_COUNT_FIRST + 3], 1);
    ASSERT_EQ(d.size(), 3u);
    // Four vertices to a tile: 3, 2 and 1 tiles of kinds 1, 2 and 3 give 12, 8 and 4, in the order
    // of the kinds.
    EXPECT_EQ(d[0].vertices.size(), 12u);
    EXPECT_EQ(d[1].vertices.size(), 8u);
    EXPECT_EQ(d[2].vertices.size(), 4u);
    EXPECT_EQ(d[0].c, 12u) << "the alpha batch holds exactly its tiles";
}

TEST_F(RoomLayerTest, AtTheRoomsFarCornerNothingPastTheLayerIsRead)
{
    // Read as one run, the column past the right edge would be the next row's
    // first tile, and the row past the bottom would lie beyond the layer.
    MapLayerDesc main = map_layer(64, 48);
    // The window starts at column 32, row 24 and is 33 x 25, so it reaches column 64, one too
    // many. Read as a run, row 24 column 64 is index 24 * 64 + 64 = 1600, which is row 25 column
    // 0, where this tile lies. The one in row 47 does the same for row 46.
    map_fill_tiles(main, 0, 0, 25, 1, 26, word(6, 1));
    map_fill_tiles(main, 0, 0, 47, 1, 48, word(6, 1));
    load(main);
    scroll(640.0f, 480.0f);
    const auto d = frame();
    EXPECT_TRUE(d.empty());
    // The window keeps its extra column and row even here; it is the single cells outside the
    // layer that are passed over, which is why the count stays 0.
    EXPECT_EQ(plane(0)->work[ROOM_LAYER_WORK_COLUMNS], 33);
    EXPECT_EQ(plane(0)->work[ROOM_LAYER_WORK_ROWS], 25);
    EXPECT_EQ(plane(0)->work[ROOM_LAYER_WORK_COUNT_FIRST + 1], 0);
}

// A guardian map's plane over a 32 x 24 layer whose tiles are all of kind 1, on
// the area picture (animated-tile class 1).
Task* boss_plane(std::vector<uint16_t>& tiles)
{
    tiles.assign(32 * 24, word(7, 1));
    // The arguments are pushed for the create call that follows. The tile pointer leads into the
    // caller's vector, so that storage outlives this helper; the second number, -99, becomes the
    // plane's depth.
    task_push_ptr(tiles.data());
    for (int32_t v : {1, -99, 32, 24, 32, 24, 0, 0, 3})
        task_push_int(v);
    return task_create(ROOM_LAYER_LIST, bossroom_layer_create);
}

TEST_F(RoomLayerTest, TheCurtainHidesItsColumnsFromTheRoomAndShowsOnlyThemOfTheGuardianMap)
{
    load(filled(64, 48, word(3, 1)));
    std::vector<uint16_t> boss_tiles;
    // Without this bit the guardian map's plane would end at its first update.
    flag_words[2] = FW2_BOSS_LAYERS_SHOWN;
    Task* boss = boss_plane(boss_tiles);
    ASSERT_NE(boss, nullptr);
    FieldMap guardian_map{};
    boss_map = &guardian_map;
    bossroom_curtain_active = 1;
    bossroom_curtain_first = 14;
    // The last column is included: 14 to 17 are four columns, from x 280 up to 360. The guardian
    // map draws those 4 and the room the other 28.
    bossroom_curtain_last = 17;
    const auto d = frame();
    ASSERT_EQ(d.size(), 2u) << "the guardian map at -99, then the room's main layer";
    const std::vector<float> boss_lefts = quad_lefts({d[0]}), room_lefts = quad_lefts({d[1]});
    ASSERT_EQ(boss_lefts.size(), 4u * 24u);
    EXPECT_EQ(boss_lefts.front(), 280.0f);
    EXPECT_EQ(boss_lefts.back(), 340.0f);
    EXPECT_EQ(room_lefts.size(), 28u * 24u);
    for (float x : room_lefts)
        EXPECT_TRUE(x < 280.0f || x >= 360.0f) << x;

    // Over the whole screen the room's planes end; the guardian map's draw every column.
    bossroom_curtain_first = 0;
    bossroom_curtain_last = 31;
    // Asked before the next frame is stepped, since the room's planes end in it.
    EXPECT_FALSE(room_layer_after_hit(plane(0)));
    EXPECT_FALSE(room_layer_update(plane(0)));
    const auto covered = frame();
    ASSERT_EQ(covered.size(), 1u);
    EXPECT_EQ(quad_lefts(covered).size(), 32u * 24u);
    bossroom_curtain_active = 0;
    EXPECT_TRUE(boss->active);
    // The map is a local of this test, so the global pointer to it is cleared before it goes out
    // of scope.
    boss_map = nullptr;
}

// A guardian room without a map of its own (slots 9 to 14) keeps the room's
// planes whole: the curtain hides no column of them and does not end them.
TEST_F(RoomLayerTest, WithoutAGuardianMapTheCurtainLeavesTheRoomsPlanesWhole)
{
    load(filled(64, 48, word(3, 1)));
    flag_words[2] = FW2_BOSS_LAYERS_SHOWN;
    // The flag and curtain are those of the test above; only the null map differs, and it alone
    // keeps all 32 columns drawn.
    boss_map = nullptr;
    bossroom_curtain_active = 1;
    bossroom_curtain_first = 14;
    bossroom_curtain_last = 17;
    EXPECT_EQ(quad_lefts(frame()).size(), 32u * 24u);
    bossroom_curtain_first = 0;
    bossroom_curtain_last = 31;
    EXPECT_TRUE(room_layer_after_hit(plane(0)));
    EXPECT_TRUE(room_layer_update(plane(0)));
    EXPECT_EQ(quad_lefts(frame()).size(), 32u * 24u);
    bossroom_curtain_active = 0;
}

// The shown bit keeps a plane alive and the ended bit overrules it, so both together end it just
// as neither does.
TEST_F(RoomLayerTest, GuardianMapPlanesLiveWhileTheirFlagBitsSaySo)
{
    std::vector<uint16_t> tiles;
    const struct {
        uint32_t bits;
        bool kept;
    } cases[] = {{0, false}, {FW2_BOSS_LAYERS_SHOWN, true}, {FW2_BOSS_LAYERS_SHOWN | FW2_BOSS_LAYERS_ENDED, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        Task* t = boss_plane(tiles);
        // A leftover count, to show that a kept plane's update starts its counts again from zero
        // rather than adding to the last frame's.
        t->work[ROOM_LAYER_WORK_COUNT_FIRST + 1] = 5;
        flag_words[2] = c.bits;
        EXPECT_EQ(bossroom_layer_update(t), c.kept);
        if (c.kept) {
            EXPECT_EQ(t->work[ROOM_LAYER_WORK_COUNT_FIRST + 1], 0);
        }
        EXPECT_EQ(t->depth, -99);
        // Each case makes its own plane over the same vector, so the old one goes before the
        // vector is filled again.
        task_kill(t);
    }
}

}  // namespace
