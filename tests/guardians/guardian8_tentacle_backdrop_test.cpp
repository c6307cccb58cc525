// The final guardian's tentacle-stage backdrop: its three scrolling layers and
// their wrap, the swirl out of black, the fade on its state 2, and the rising
// strip that floods the cell rows it passes until the backdrop is told to go.
#include <vector>

#include <gtest/gtest.h>

#include "core/subslot.h"
#include "core/task_ref.h"
#include "data/mapfile.h"
#include "guardians/guardian8_fixture.h"
#include "world/coll.h"

namespace {

// Rooms 6, 7, 8, 11 and 12 of a screen each (drawn on the bench's field texture, "b00.png"), room n holding n tiles of blend
// kind 1, so a draw's quad count names the room.
struct BackdropMap {
    // One more than the highest room number used, so a room number indexes all three arrays
    // directly. Rooms left out of the constructor's list stay zeroed, with no layers.
    static constexpr int ROOMS = 13;
    std::vector<uint16_t> tiles[ROOMS];
    MapLayer layers[ROOMS]{};
    RoomMap rooms[ROOMS]{};
    FieldMap field{};

    // The layers point into this object's own tile vectors and the field into its own rooms, so
    // the map has to stay where it was built. A copy would still point at the first one's storage.
    BackdropMap()
    {
        for (int n : {6, 7, 8, 11, 12}) {
            tiles[n].assign(32 * 24, 0);
            // Room 6 gets 0x0801 to 0x0806 in its first six cells and zero in the rest. With at
            // most 12 tiles in a row of 32, they all lie in the top row.
            for (int i = 0; i < n; i++)
                tiles[n][size_t(i)] = uint16_t(0x0800 | (i + 1));
            layers[n] = {32, 24, 1, tiles[n].data()};
            rooms[n].layer_count = 1;
            rooms[n].layers = &layers[n];
        }
        field.room_count = ROOMS;
        field.rooms = rooms;
    }
};

struct Guardian8BackdropTest : Guardian8Test {
    BackdropMap map;
    Task* c = nullptr;

    // The collision grid is global, so it is emptied here as well as in TearDown; cells flooded by
    // an earlier test would otherwise be counted by flooded_rows.
    void SetUp() override
    {
        Guardian8Test::SetUp();
        boss_map = &map.field;
        coll_dyngrid_clear();
    }
    void TearDown() override
    {
        // The map is a member of the fixture and dies with it, so the global pointer is dropped
        // first.
        boss_map = nullptr;
        coll_dyngrid_clear();
        Guardian8Test::TearDown();
    }
    Task* backdrop()
    {
        bench.scroll_to(0.0f, 0.0f);
        c = controller_waiting(GUARDIAN8_TENTACLES);
        return bench.spawn(7, guardian8_tentacle_backdrop_create, {.ptrs = {c}});
    }
    // The backdrop keeps one pool per layer in ptrs[1] to ptrs[3], so callers pass 1 plus the
    // layer number. Each pool's first two slots are the two stacked copies of that layer.
    static const SubSlotPool* pool(const Task* t, int slot) { return static_cast<const SubSlotPool*>(t->ptrs[slot]); }
    // Counts the rows whose cells all hold 5. A partly filled row fails the expectation but does
    // not stop the count, so one call reports every broken row.
    static int flooded_rows()
    {
        int rows = 0;
        for (int r = 0; r < COLL_GRID_ROWS; r++) {
            int cells = 0;
            for (int col = 0; col < COLL_GRID_COLUMNS; col++)
                cells += coll_dyngrid_cell(col, r) == 5;
            EXPECT_TRUE(cells == 0 || cells == COLL_GRID_COLUMNS) << "row " << r;
            rows += cells == COLL_GRID_COLUMNS;
        }
        return rows;
    }
};

TEST_F(Guardian8BackdropTest, TheLayersScrollUpAtTheirSpeedsAndWrap)
{
    Task* b = backdrop();
    struct Case {
        int frame;
        int layer;
        float first, second;
    };
    // Offsets start at -240 and move 1, 1.6 and 2 px a frame; a placement below
    // -480 gains 960, an offset below -960 gains 960.
    const Case cases[] = {
        {1, 0, -241.0f, 239.0f},  {1, 1, -241.0f, 239.0f},  // -241.6 cut to a whole number
        {1, 2, -242.0f, 238.0f},  {121, 0, -361.0f, 119.0f},
        {121, 2, 478.0f, 958.0f},  // offset -482
        {360, 2, 0.0f, 480.0f},    // offset -960, not below it: placed at -960 + 960
        {361, 2, -2.0f, 478.0f},   // -962 wraps to -2
    };
    int stepped = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << k.frame << " layer " << k.layer);
        // Frames in the table are counted from the spawn, so only the difference is stepped. The
        // cases have to stay in rising frame order; one with the same frame as the last steps
        // nothing.
        bench.step(k.frame - stepped);
        stepped = k.frame;
        const SubSlotPool* p = pool(b, 1 + k.layer);
        EXPECT_FLOAT_EQ(p->slots[0].y, k.first);
        // The second copy is placed 480 below the first after the first has wrapped: at frame 121
        // the offset -482 gives 478, and the second is then 958 rather than -2.
        EXPECT_FLOAT_EQ(p->slots[1].y, k.second);
    }
}

TEST_F(Guardian8BackdropTest, SwirlsOutOfBlackIntoPlaceThenFadesWhenTold)
{
    Task* b = backdrop();
    EXPECT_FLOAT_EQ(b->floats[3], 90.0f);
    EXPECT_FLOAT_EQ(b->floats[5], 2.0f);
    bench.step(17);
    EXPECT_EQ(b->sprite.corner_colours[0][3], 255);
    EXPECT_EQ(b->sprite.corner_colours[0][0], 255) << "still black under the subtraction";
    bench.step(51);
    EXPECT_EQ(b->sprite.corner_colours[2][1], 0) << "its colours come through";
    EXPECT_EQ(b->state, 0) << "still swirling";
    EXPECT_LT(b->floats[3], 90.0f * 0.5f);
    // The 17 and 51 frames already stepped are counted in, so the bounds below run from the spawn.
    // The limit of 2000 ends the loop if the swirl never finishes, and the state check then fails.
    int frames = 68;
    while (b->state == 0 && frames < 2000) {
        bench.step();
        frames++;
    }
    EXPECT_EQ(b->state, 1);
    EXPECT_FLOAT_EQ(b->floats[3], 0.0f);
    EXPECT_FLOAT_EQ(b->floats[5], 1.0f);
    EXPECT_GT(frames, 600);
    EXPECT_LT(frames, 800);
    // State 2 is written straight into the task, so the fade is timed from a known frame, after
    // the swirl has settled.
    b->state = 2;
    EXPECT_EQ(bench.frames_until_end(b, 100), 52);
}

TEST_F(Guardian8BackdropTest, TheStripFloodsEveryRowItPassesUntilTheBackdropFades)
{
    Task* b = backdrop();
    // The test never spawns the strip: creating the backdrop makes it, and exactly one is
    // expected.
    Task* strip = ObjectBench::only(guardian8_rising_strip_create);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->list, 8);
    strip->sprite.corner_colours[0][3] = 255;  // as on the field texture, which this bench leaves out
    bench.step();
    EXPECT_FLOAT_EQ(strip->floats[0], 460.0f);
    // If a row is 10 px high, row 46 starts at y 460, so a strip standing there has covered that
    // row and the one below it, and nothing higher.
    EXPECT_EQ(coll_dyngrid_cell(10, 46), 5);
    EXPECT_EQ(coll_dyngrid_cell(10, 47), 5);
    EXPECT_EQ(flooded_rows(), 2);
    bench.step(25);
    EXPECT_EQ(strip->state, 1) << "past y -20";
    EXPECT_EQ(flooded_rows(), COLL_GRID_ROWS);
    // Taken once the strip has risen, so the difference after ten more frames shows the wall
    // alone, moving 1 px a frame.
    const float wall = strip->floats[1];
    bench.step(10);
    EXPECT_FLOAT_EQ(strip->floats[1], wall - 10.0f) << "the wall scrolls on";
    b->state = 1;
    bench.step(5);
    EXPECT_EQ(flooded_rows(), COLL_GRID_ROWS) << "the backdrop's state 1 changes nothing";
    // The strip finds this out in its own update, so one step is enough both to empty the grid and
    // to start its fade.
    b->state = 2;
    bench.step();
    EXPECT_EQ(flooded_rows(), 0) << "cleared at once";
    EXPECT_EQ(strip->state, 2);
    EXPECT_EQ(bench.frames_until_end(strip, 100), 52);
}

TEST_F(Guardian8BackdropTest, AStripThatLosesItsBackdropLeavesTheFloodInPlace)
{
    Task* b = backdrop();
    Task* strip = ObjectBench::only(guardian8_rising_strip_create);
    bench.step(30);
    ASSERT_EQ(strip->state, 1);
    // Here the backdrop disappears without ever reaching state 2. The strip still goes to its own
    // state 2, but the clearing belongs to the other path, so the cells stay at 5 until something
    // else empties the grid.
    task_kill_with_destroy(b);
    bench.step();
    EXPECT_EQ(strip->state, 2);
    EXPECT_EQ(flooded_rows(), COLL_GRID_ROWS);
}

struct Guardian8BackdropDrawTest : Guardian8BackdropTest {
    // The test framework constructs the fixture before it calls SetUp, so the flag is already set
    // when the base SetUp runs.
    Guardian8BackdropDrawTest() { device = true; }
};

TEST_F(Guardian8BackdropDrawTest, EachLayerDrawsBothRecordsUnderTheSubtractionAndTheStripItsRoomAndWall)
{
    backdrop();
    bench.step();
    std::vector<size_t> subtracted, plain;
    for (const BenchDraw& d : bench.draws())
        if (d.texture == "b00.png")
            (d.stage == 4 ? subtracted : plain).push_back(d.quad_count());
    // Two equal counts in a row are one layer's two records. The order 8, 7, 6 also fixes which
    // room is drawn first, which matters for layers drawn over each other.
    EXPECT_EQ(subtracted, (std::vector<size_t>{8, 8, 7, 7, 6, 6}));
    EXPECT_EQ(plain, (std::vector<size_t>{11, 12}));
    bench.step(30);
    // The draws read here are those of the latest frame, so the list is rebuilt instead of added
    // to. By now 31 frames have passed, more than the 26 the strip needs to rise.
    plain.clear();
    for (const BenchDraw& d : bench.draws())
        if (d.texture == "b00.png" && d.stage != 4)
            plain.push_back(d.quad_count());
    EXPECT_EQ(plain, (std::vector<size_t>{12, 12})) << "risen, the two wall copies";
}

}  // namespace
