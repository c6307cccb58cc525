// Layered backgrounds on the recording device: copies that follow each other as
// a layer drifts, the turn flag, next rooms, the window drawn from a copy's
// position, colour modes, and the set's controller and its end.
#include <vector>

#include <gtest/gtest.h>

#include "core/subslot.h"
#include "core/task.h"
#include "world/bg.h"
#include "world/tilegfx.h"
#include "tile_fixture.h"
#include "world/room.h"

namespace {

// Holds the rooms, the maps over them and the set under test. A test calls add_room, then
// one_layer, and then drives the layer task by hand. The vectors have to outlive the set, because
// scene points into room_maps and bg_create is handed scene.
struct BgTest : TileTest {
    std::vector<TileRoom> rooms;
    std::vector<RoomMap> room_maps;
    FieldMap scene{};
    BgLayerSet* set = nullptr;

    void SetUp() override
    {
        TileTest::SetUp();
        field_buffers[0].first_picture = sheet;
    }
    void TearDown() override
    {
        // Runs before the base tear-down. The last test destroys its set itself and clears the
        // pointer, so this call then gets null.
        bg_destroy(set);
        TileTest::TearDown();
    }
    // A scene room whose single layer of width x height is filled with `word`.
    void add_room(uint16_t width, uint16_t height, uint16_t word, uint8_t depth = 1)
    {
        rooms.emplace_back();
        // Taken after the vector has grown and used only inside this call, since a later add_room
        // may move the rooms in memory.
        TileRoom& r = rooms.back();
        r.add_layer(width, height, depth);
        for (int p = 0; p < depth; p++)
            for (int y = 0; y < height; y++)
                for (int x = 0; x < width; x++)
                    r.set(0, p, x, y, word);
    }
    // The scene map over the rooms, and a set of one layer on it.
    Task* one_layer(float x, float y, float factor_x, float factor_y, uint8_t repeat, float speed_x, float speed_y = 0,
                    int32_t vertical = 0)
    {
        // Tests may call this several times over the same rooms, so the maps are rebuilt each
        // time. push_back can move them while the vector grows, which is why scene takes the data
        // pointer only after the loop.
        room_maps.clear();
        for (TileRoom& r : rooms) {
            r.finish();
            room_maps.push_back(r.room);
        }
        scene.rooms = room_maps.data();
        scene.room_count = uint8_t(room_maps.size());
        set = bg_create(1, vertical, &scene);
        set->speed_x = speed_x;
        set->speed_y = speed_y;
        return bg_set_layer(set, 0, 0, -50, factor_x, factor_y, repeat, x, y, 0, 0, 0, 255, BG_COLOUR_PLAIN, 0);
    }
    BgLayer& layer() { return set->layers[0]; }
    BgCopy& copy(int i) { return layer().copies[i]; }
    // The active slots of a copy and the plane each draws.
    std::vector<const void*> slot_planes(int i)
    {
        std::vector<const void*> out;
        SubSlotPool* pool = copy(i).slots;
        // A copy without a pool gives an empty list. The planes come out in slot order, so tests
        // can also compare their order.
        for (int32_t s = 0; pool && s < pool->count; s++)
            if (pool->slots[s].active)
                out.push_back(pool->slots[s].ptrs[BG_SLOT_PTR_TILES]);
        return out;
    }
    // The draws of the layer task alone.
    std::vector<GpuRecordedCommand> draw_layer()
    {
        // Throws away what was recorded before, so that the second take returns only what the
        // layer's own draw issued.
        take();
        bg_layer_draw(layer().task);
        return draws(take());
    }
};

TEST_F(BgTest, ARepeatingLayerSetsUpItsOtherCopyJustPastItsEnd)
{
    // 32 tiles of 20 pixels make 640, exactly the screen's width, so the smallest drift to the
    // left uncovers the right side.
    add_room(32, 24, tile_word(1, 1));
    Task* t = one_layer(0, 0, 0.5f, 0, 1, -2.0f);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(layer().newest, 1) << "the first copy is copy 1";
    EXPECT_EQ(copy(1).state, BG_COPY_SHOWN);
    EXPECT_EQ(copy(0).state, BG_COPY_GONE);

    // Copy 1 moves by 0.5 * -2 = -1, which brings its right end from 640 to 639. Copy 0 is
    // therefore set up at -1 + 640 + 0.8 = 639.8.
    ASSERT_TRUE(bg_layer_update(t));
    EXPECT_EQ(copy(1).x, -1.0f) << "factor 0.5 of speed -2";
    EXPECT_EQ(copy(0).x, -1.0f + 640.0f + 0.8f) << "its right end came on screen";
    EXPECT_EQ(copy(0).state, BG_COPY_SHOWN);
    EXPECT_EQ(layer().newest, 0);
    EXPECT_EQ(copy(1).turn, 0);
    EXPECT_EQ(slot_planes(0), std::vector<const void*>{rooms[0].layers[0].tiles});

    // Three more steps of -1 take copy 1 from -1 to -4 and copy 0 from 639.8 to 636.8. Copy 0 has
    // only moved, so it was not set up a second time.
    for (int i = 0; i < 3; i++)
        bg_layer_update(t);
    EXPECT_EQ(copy(1).x, -4.0f);
    EXPECT_EQ(copy(0).x, -1.0f + 640.0f + 0.8f - 3.0f) << "one follow-up per turn";
}

TEST_F(BgTest, ALayerWithoutRepeatHasNoFollowUp)
{
    add_room(32, 24, tile_word(1, 1));
    Task* t = one_layer(0, 0, 1.0f, 0, 0, -2.0f);
    // 400 steps of -2 are 800 pixels, more than the 640 the copy needs to leave the screen.
    for (int i = 0; i < 400; i++)
        bg_layer_update(t);
    EXPECT_EQ(copy(0).state, BG_COPY_GONE);
    EXPECT_EQ(copy(1).state, BG_COPY_GONE) << "it drifted off";
    EXPECT_TRUE(draw_layer().empty());
}

TEST_F(BgTest, ASpeedThatTurnsGivesBackTheTurnFlagForOneMoreCopy)
{
    add_room(32, 24, tile_word(1, 1));
    Task* t = one_layer(0, 0, 0.5f, 0, 1, -2.0f);
    bg_layer_update(t);
    bg_layer_update(t);
    ASSERT_EQ(copy(1).turn, 0);
    // Copy 0 stands at 638.8 here and moves to 639.8. Copy 1 would reach -1 by moving alone; 639.8
    // - 640 + 0.8 = 0.6 shows that it was set up anew.
    set->speed_x = 2.0f;
    const float before = copy(0).x;
    bg_layer_update(t);
    EXPECT_EQ(copy(0).x, before + 1.0f);
    EXPECT_EQ(copy(0).turn, 0) << "it spent its turn";
    EXPECT_EQ(copy(1).x, before + 1.0f - 640.0f + 0.8f) << "set up before copy 0's left end";
    EXPECT_EQ(layer().newest, 1);
}

TEST_F(BgTest, ACopyDrawsTheColumnsOnScreenFromItsWholePixelPosition)
{
    // The expected texture corners put tile 60 at pixel (200, 20) of a sheet of 1000 by 200: with
    // 50 tiles in a row, 60 is row 1, column 10.
    add_room(40, 24, tile_word(60, 1));
    // At x = -50 the first two columns end at -10 and are left out, so drawing starts with column
    // 2 at -50 + 40 = -10. 33 columns are the 32 that fill 640 pixels plus one for a partly shown
    // column.
    const struct {
        float x;
        int32_t first_column;
        float first_left;
    } cases[] = {{-50.0f, 2, -10.0f}, {0.0f, 0, 0.0f}, {600.0f, 0, 600.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        // one_layer overwrites the set pointer, so the set of the previous pass has to end first.
        // The first pass hands over null.
        bg_destroy(set);
        Task* t = one_layer(c.x, 0, 1.0f, 0, 0, 0.0f);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(copy(1).first_column, c.first_column);
        EXPECT_EQ(copy(1).end_column - copy(1).first_column, 33) << "at most 33 columns";
        const auto d = draw_layer();
        ASSERT_EQ(d.size(), 1u);
        ASSERT_EQ(d[0].vertices.size(), 33u * 24u * 4u);
        // Vertices lie half a pixel up and left of the whole position, and texture corners are
        // drawn in by 0.4 of a pixel. Vertex 4 opens the second quad, which sits one tile lower in
        // the same column.
        EXPECT_EQ(d[0].vertices[0].x + 0.5f, c.first_left);
        EXPECT_EQ(d[0].vertices[4].y + 0.5f, 20.0f) << "column by column";
        EXPECT_EQ(d[0].vertices[1].u, (200.0f + 19.6f) * (1.0f / 1000.0f));
        EXPECT_EQ(d[0].vertices[0].v, (20.0f + 0.4f) * (1.0f / 200.0f));
    }
}

TEST_F(BgTest, FollowUpsShowTheNextRoomHorizontallyForGoodVerticallyOnce)
{
    add_room(32, 24, tile_word(1, 1));
    add_room(32, 24, tile_word(2, 1));
    const uint16_t* next_plane = rooms[1].layers[0].tiles;

    Task* t = one_layer(0, 0, 1.0f, 0, 0, -2.0f);
    // Repeat is 0 here, so the follow-up comes from next_room alone.
    layer().next_room = 1;
    bg_layer_update(t);
    EXPECT_EQ(copy(0).x, -2.0f + 640.0f + 0.8f);
    EXPECT_EQ(slot_planes(0), std::vector<const void*>{next_plane});
    EXPECT_EQ(layer().next_room, 1) << "kept for later follow-ups";

    bg_destroy(set);
    // Now the set is vertical: 24 tiles are 480 pixels high, and the follow-up lands at -2 + 480 =
    // 478.
    t = one_layer(0, 0, 0, 1.0f, 0, 0.0f, -2.0f, 1);
    layer().next_room = 1;
    bg_layer_update(t);
    EXPECT_EQ(copy(0).y, -2.0f + 480.0f) << "no gap between vertical copies";
    EXPECT_EQ(copy(0).x, 0.0f);
    EXPECT_EQ(slot_planes(0), std::vector<const void*>{next_plane});
    EXPECT_EQ(layer().next_room, BG_NO_ROOM) << "one follow-up only";
}

TEST_F(BgTest, ACopySetUpAgainDrawsOnlyItsNewPlanes)
{
    add_room(32, 24, tile_word(1, 1), 2);
    Task* t = one_layer(0, 0, 1.0f, 0, 1, -20.0f);
    // Each turn of the speed allows one more follow-up, so the two copies are
    // set up again in turn.
    for (float speed : {-20.0f, 20.0f, -20.0f, 20.0f}) {
        set->speed_x = speed;
        bg_layer_update(t);
    }
    const uint16_t* planes = rooms[0].layers[0].tiles;
    // Each plane has 32 * 24 words, and plane 1 is listed before plane 0. Slots still active from
    // an earlier set-up would make the list longer than two.
    const std::vector<const void*> want = {planes + 32 * 24, planes};
    EXPECT_EQ(slot_planes(0), want);
    EXPECT_EQ(slot_planes(1), want);
}

TEST_F(BgTest, ColourModesTintThroughTheirStageAndPutTheAdditiveStageBack)
{
    add_room(32, 24, tile_word(1, 1));
    const struct {
        int32_t mode;
        uint32_t colour_op;
        uint32_t vertex_colour;
    } cases[] = {{BG_COLOUR_PLAIN, 0, 0xFF000000u},
                 {BG_COLOUR_ADD, GPU_TOP_ADD, 0x80302010u},
                 {BG_COLOUR_SUBTRACT, GPU_TOP_SUBTRACT, 0x80302010u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        bg_destroy(set);
        one_layer(0, 0, 1.0f, 0, 0, 0.0f);
        layer().colour_mode = c.mode;
        layer().colour[0] = 0x10;  // blue, green, red, alpha
        layer().colour[1] = 0x20;
        layer().colour[2] = 0x30;
        layer().colour[3] = 0x80;
        // Starts from a value other than the 2 expected afterwards, so the test sees the draw
        // itself set the stage.
        gx_stage_preset = 0;
        take();
        bg_layer_draw(layer().task);
        const auto all = take();
        const auto d = draws(all);
        ASSERT_EQ(d.size(), 1u);
        EXPECT_EQ(d[0].vertices[0].colour, c.vertex_colour);
        std::vector<uint32_t> ops;
        for (const GpuRecordedCommand& cmd : all)
            if (cmd.op == GpuOp::set_texture_stage_state && cmd.a == 0 && cmd.b == GPU_TSS_COLOROP)
                ops.push_back(cmd.c);
        // Plain drawing writes the additive operation once. The other modes write their own first
        // and the additive one after it, so BG_COLOUR_ADD records GPU_TOP_ADD twice.
        std::vector<uint32_t> want = {GPU_TOP_ADD};
        if (c.mode != BG_COLOUR_PLAIN)
            want = {c.colour_op, GPU_TOP_ADD};
        EXPECT_EQ(ops, want);
        EXPECT_EQ(gx_stage_preset, 2);
    }
}

TEST_F(BgTest, TheControllerCountsTheScrollAndTheSetEndsItsTasks)
{
    add_room(0, 0, 0);  // a room with nothing in it
    // Far to the left and drifting left, every copy of an empty room is at once
    // followed by the next: the chain stops instead of running the stack out.
    Task* t = one_layer(-30000.0f, 0, 1.0f, 0, 1, -1.5f);
    ASSERT_NE(t, nullptr);
    // Fetched now because the set can't be asked for its controller once it has ended.
    Task* controller = set->controller;
    EXPECT_EQ(t->pause_mask, TASK_PAUSE_TRANSITION);
    EXPECT_EQ(controller->pause_mask, 0u);
    EXPECT_EQ(t->list, BG_LAYER_LIST);
    EXPECT_EQ(controller->list, BG_CONTROLLER_LIST);
    // Four frames of -1.5 give -6. After the switch to vertical one frame adds speed y, -6 + 2 =
    // -4, although speed x is still set.
    frame_step(4);
    EXPECT_EQ(set->scroll_total, -6.0f);
    EXPECT_EQ(set->scroll_total64, -6.0);
    set->vertical = 1;
    set->speed_y = 2.0f;
    frame_step(1);
    EXPECT_EQ(set->scroll_total, -4.0f) << "a vertical set counts speed y";

    bg_destroy(set);
    set = nullptr;
    EXPECT_FALSE(t->active);
    EXPECT_FALSE(controller->active);
}

}  // namespace
