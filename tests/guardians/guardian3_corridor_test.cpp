// Guardian 3's corridor and entrance: the ring of rows and their parts, the
// recycling at both ends, the end row, the world pause, the masks by lane run,
// the drawing by blend kind and shade, and the entrance layers' slide and fade.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/game_flags.h"
#include "core/task_ref.h"
#include "guardians/guardian3_fixture.h"
#include "platform/gpu.h"
#include "render/sprite.h"
#include "world/bossroom_state.h"

namespace {

// The ring is built by make() and not in SetUp, so a test of a single part can alter the map and
// go without a ring, which leaves s null.
struct Guardian3CorridorTest : Guardian3Test {
    CorridorScenery* s = nullptr;
    void make() { s = guardian3_scenery_create(REFERENCE); }
    void TearDown() override
    {
        // The scenery goes first, before the base fixture takes down what it was built on.
        guardian3_scenery_destroy(s);
        Guardian3Test::TearDown();
    }
    Task* row(int i) const { return guardian3_scenery_row(s, i); }
    static float z(const Task* r) { return r->floats[GUARDIAN3_ROW_FLOAT_Z]; }
    // A slot whose row has left gives null and is not counted, which lets the end-row test watch
    // the ring run down to 0.
    int rows_alive() const
    {
        int n = 0;
        for (int i = 0; i < GUARDIAN3_ROWS; i++)
            n += row(i) ? 1 : 0;
        return n;
    }
    // Every row but i leaves the ring.
    void keep_only(int keep)
    {
        // With the other rows gone, the tile and mask draws read after a step come from the kept
        // row alone, so they can be counted exactly.
        for (int i = 0; i < GUARDIAN3_ROWS; i++)
            if (i != keep && row(i)) {
                task_kill_with_destroy(row(i));
                s->rows[i] = nullptr;
            }
    }
};

// gtest constructs the fixture before it calls SetUp, so the flag already stands when SetUp runs.
struct Guardian3CorridorDrawTest : Guardian3CorridorTest {
    Guardian3CorridorDrawTest() { device = true; }
};

// One part a row should carry: slot indexes the row's ptrs, room is the map room its tiles come
// from, x and y are its own position, and chunks is how many chunks it should have made.
struct PartCase {
    int slot, room;
    float x, y;
    int chunks;
};

TEST_F(Guardian3CorridorTest, TheRingHoldsThirtyRowsOfSixPartsOneChunkAPlane)
{
    make();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->lane, 2);
    EXPECT_FLOAT_EQ(corridor_vanishing_point.x, 320.0f);
    EXPECT_FLOAT_EQ(corridor_vanishing_point.y, 240.0f);
    ASSERT_EQ(rows_alive(), 30);
    EXPECT_EQ(ObjectBench::only(guardian3_scenery_controller_create)->list, 16);
    const PartCase parts[] = {
        {GUARDIAN3_ROW_PTR_TOP, 2, -120.0f, 0.0f, 1},     {GUARDIAN3_ROW_PTR_BOTTOM, 3, -120.0f, 360.0f, 2},
        {GUARDIAN3_ROW_PTR_LEFT, 5, -80.0f, 40.0f, 1},    {GUARDIAN3_ROW_PTR_RIGHT, 4, 680.0f, 40.0f, 1},
        {GUARDIAN3_ROW_PTR_END_LEFT, 6, 150.0f, 180.0f, 1}, {GUARDIAN3_ROW_PTR_END_RIGHT, 7, 190.0f, 180.0f, 1},
    };
    for (int i = 0; i < GUARDIAN3_ROWS; i++) {
        SCOPED_TRACE(i);
        const Task* r = row(i);
        // The rows stand 20 apart going away from the viewer. With row 0 at -95, row 29 starts at
        // -675, well inside the far limit of -845.
        EXPECT_FLOAT_EQ(z(r), REFERENCE - 20.0f * float(i));
        EXPECT_EQ(r->ints[GUARDIAN3_ROW_INT_INDEX], i);
        EXPECT_EQ(r->list, 15);
        EXPECT_EQ(r->work[GUARDIAN3_ROW_WORK_LANE], 1);
        EXPECT_EQ(r->work[GUARDIAN3_ROW_WORK_MARKED], 0) << "the first rows are not marked";
        EXPECT_FLOAT_EQ(r->floats[GUARDIAN3_ROW_FLOAT_NEAR], -60.0f);
        EXPECT_FLOAT_EQ(r->floats[GUARDIAN3_ROW_FLOAT_FAR], -845.0f);
        for (const PartCase& p : parts) {
            const Task* part = static_cast<Task*>(r->ptrs[p.slot]);
            ASSERT_NE(part, nullptr);
            EXPECT_FLOAT_EQ(part->x, p.x);
            EXPECT_FLOAT_EQ(part->y, p.y);
            EXPECT_EQ(part->ints[GUARDIAN3_PART_INT_CHUNKS], p.chunks);
            // Kinds count from 1 while their totals start at KIND_FIRST, so kind 1 is read at
            // offset 0 and kind 3 at offset 2.
            for (int k = 1; k <= 3; k++)
                EXPECT_EQ(part->work[GUARDIAN3_WORK_KIND_FIRST + k - 1], map.tiles_of_kind(p.room, k)) << p.room;
        }
    }
    // The water's planes come last first: its glints (plane 1) are chunk 0.
    const Task* water = static_cast<Task*>(row(0)->ptrs[GUARDIAN3_ROW_PTR_BOTTOM]);
    // The part's total for kind 3 sits wholly in chunk 0, and chunk 1 has none, which shows the
    // order of the two planes.
    EXPECT_EQ(static_cast<Task*>(water->ptrs[0])->work[GUARDIAN3_WORK_KIND_FIRST + 2], map.tiles_of_kind(3, 3));
    EXPECT_EQ(static_cast<Task*>(water->ptrs[1])->work[GUARDIAN3_WORK_KIND_FIRST + 2], 0);
}

TEST_F(Guardian3CorridorTest, APartKeepsSixteenChunksAtMostAndAMissingRoomMakesNone)
{
    MapLayerDesc& l = map.descs[2].layers[0];
    l.depth = 20;
    // resize gives the value only to the elements it adds, so planes the room already had keep
    // their tiles. The 20 planes exceed the limit of 16 by four.
    l.tiles.resize(size_t(l.width) * l.height * l.depth, 0x0801);
    map.rebuild();
    // Chunks are counted as a difference from here, so that any made earlier would not matter.
    const int before = ObjectBench::count_made_by(guardian3_scenery_chunk_create);
    Task* part = guardian3_scenery_part_create(2, &map.field, 0.0f, 0.0f);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->ints[GUARDIAN3_PART_INT_CHUNKS], 16);
    EXPECT_EQ(ObjectBench::count_made_by(guardian3_scenery_chunk_create) - before, 16) << "none left over";
    task_kill_with_destroy(part);
    // Killing the part must take its 16 chunks along, which brings the count back to where it
    // began.
    EXPECT_EQ(ObjectBench::count_made_by(guardian3_scenery_chunk_create), before);

    // One number on each side of the rooms in use: 8 follows room 7, the highest a row's parts
    // take, and -1 lies below room 0. The part is still made, only empty.
    for (int missing : {8, -1}) {
        Task* none = guardian3_scenery_part_create(missing, &map.field, 0.0f, 0.0f);
        ASSERT_NE(none, nullptr);
        EXPECT_EQ(none->ints[GUARDIAN3_PART_INT_CHUNKS], 0);
        EXPECT_EQ(none->work[GUARDIAN3_WORK_KIND_FIRST], 0);
        task_kill_with_destroy(none);
    }
}

TEST_F(Guardian3CorridorTest, RowsPastTheNearLimitReturnBehindTheRowBeforeThemWithTheCurrentSway)
{
    make();
    bench.step(3);
    EXPECT_FLOAT_EQ(z(row(0)), REFERENCE) << "no speed, no move";
    s->scroll_speed = 3.0f;
    s->sway = 40.0f;
    s->rise = -10.0f;
    s->lane = 3;
    flag_words[3] |= GUARDIAN3_FW3_MARK;
    // Row 0 stands at -95 and passes -60 in its 12th frame.
    bench.step(11);
    EXPECT_FLOAT_EQ(z(row(0)), REFERENCE + 33.0f);
    bench.step();
    Task* r0 = row(0);
    // In the 12th frame row 0 reaches -59, past the limit, while row 29 has come from -675 to
    // -639. Row 0 therefore lands at -659, and the ring keeps its spacing of 20.
    EXPECT_FLOAT_EQ(z(r0), z(row(29)) - 20.0f);
    // Sway, rise, lane and mark are taken over at the moment of return, so a bend enters the
    // corridor at its far end.
    EXPECT_FLOAT_EQ(r0->x, 40.0f);
    EXPECT_FLOAT_EQ(r0->y, -10.0f);
    EXPECT_EQ(r0->work[GUARDIAN3_ROW_WORK_LANE], 3);
    EXPECT_EQ(r0->work[GUARDIAN3_ROW_WORK_MARKED], 1);
    EXPECT_EQ(s->last_row, 0);
    EXPECT_EQ(r0->depth, int32_t(z(r0)));
    EXPECT_FLOAT_EQ(r0->z, z(r0) / 10.0f);
    // At -659 the scale is 95 / 659, about 0.144, and the offset is 40 * 659 / 95, about 277.5.
    // The two multiply back to the sway of 40.
    EXPECT_FLOAT_EQ(r0->floats[GUARDIAN3_ROW_FLOAT_SCALE], REFERENCE / z(r0));
    EXPECT_FLOAT_EQ(r0->floats[GUARDIAN3_ROW_FLOAT_OX], 40.0f * z(r0) / REFERENCE);
    EXPECT_FLOAT_EQ(r0->floats[GUARDIAN3_ROW_FLOAT_TILT], -0.4f);

    // The next row follows without the mark.
    flag_words[3] &= ~GUARDIAN3_FW3_MARK;
    // Row 1 stands at -79 by now. Six frames bring it to -61, still short of the limit, and the
    // seventh to -58, so it returns behind row 0.
    bench.step(7);
    EXPECT_EQ(s->last_row, 1);
    EXPECT_FLOAT_EQ(z(row(1)), z(row(0)) - 20.0f);
    EXPECT_EQ(row(1)->work[GUARDIAN3_ROW_WORK_MARKED], 0);

    // Scrolling back, the farthest row returns in front of the row after it.
    s->scroll_speed = -5.0f;
    // Row 1 is now the farthest, at -658. At 5 a frame it would reach -848 in the 38th frame, so
    // it returns to -248, in front of row 2 at -268. The limit of 100 frames leaves room for that.
    bool returned = false;
    for (int f = 0; f < 100 && !returned; f++) {
        float before[GUARDIAN3_ROWS];
        for (int i = 0; i < GUARDIAN3_ROWS; i++)
            before[i] = z(row(i));
        bench.step();
        for (int i = 0; i < GUARDIAN3_ROWS; i++) {
            EXPECT_GE(z(row(i)), -845.0f) << i;
            // With a negative speed a row's z falls from frame to frame, so a z that grew marks
            // the row that was moved to the front.
            if (z(row(i)) > before[i]) {
                returned = true;
                EXPECT_FLOAT_EQ(z(row(i)), z(row((i + 1) % GUARDIAN3_ROWS)) + 20.0f) << i;
                EXPECT_EQ(row(i)->work[GUARDIAN3_ROW_WORK_LANE], 3);
            }
        }
    }
    EXPECT_TRUE(returned);
}

TEST_F(Guardian3CorridorTest, TheEndFlagMakesOneEndRowAndThenTheRingEmptiesRowByRow)
{
    make();
    // The speed equals the spacing of the rows, so no more than one passes the near limit in a
    // frame. Row 0 goes from -95 to -55 in the two steps below, which brings the first recycling.
    s->scroll_speed = 20.0f;
    flag_words[3] |= GUARDIAN3_FW3_END;
    bench.step(2);
    ASSERT_NE(flag_words[3] & GUARDIAN3_FW3_ENDED, 0u);
    int ends = 0;
    // The rows are read without a null check, so all thirty must still be in the ring here; the
    // emptying starts after the end row is made.
    for (int i = 0; i < GUARDIAN3_ROWS; i++)
        ends += row(i)->work[GUARDIAN3_ROW_WORK_END];
    EXPECT_EQ(ends, 1);
    int alive = rows_alive(), frames = 0;
    while (alive > 0 && frames < 100) {
        bench.step();
        frames++;
        const int now = rows_alive();
        EXPECT_LE(alive - now, 1) << "one by one";
        alive = now;
    }
    EXPECT_EQ(alive, 0);
    // The rows must have taken their parts and chunks with them.
    EXPECT_EQ(ObjectBench::count_made_by(guardian3_scenery_part_task_create), 0);
    EXPECT_EQ(ObjectBench::count_made_by(guardian3_scenery_chunk_create), 0);
}

TEST_F(Guardian3CorridorTest, TheWorldPauseHoldsTheRowsAndMakesNoMasks)
{
    make();
    // Marked rows are the ones that can have masks, so their absence below comes from the pause
    // and not from a missing mark.
    for (int i = 0; i < GUARDIAN3_ROWS; i++)
        row(i)->work[GUARDIAN3_ROW_WORK_MARKED] = 1;
    // At this speed a single frame that slipped through the pause would show in z.
    s->scroll_speed = 100.0f;
    flag_words[0] |= GUARDIAN3_FW0_WORLD_PAUSE;
    corridor_vanishing_point = {300.0f, 250.0f};
    bench.step(3);
    for (int i = 0; i < GUARDIAN3_ROWS; i++) {
        const Task* r = row(i);
        EXPECT_FLOAT_EQ(z(r), REFERENCE - 20.0f * float(i));
        EXPECT_EQ(r->work[GUARDIAN3_ROW_WORK_MASK_LEFT] + r->work[GUARDIAN3_ROW_WORK_MASK_RIGHT], 0);
        EXPECT_FLOAT_EQ(r->floats[GUARDIAN3_ROW_FLOAT_VX], 300.0f) << "the copy still follows";
    }
    // The same setup gives masks as soon as the pause lifts, which proves that the zeros above
    // were the pause's doing.
    flag_words[0] &= ~GUARDIAN3_FW0_WORLD_PAUSE;
    bench.step();
    int masks = 0;
    for (int i = 0; i < GUARDIAN3_ROWS; i++)
        masks += row(i)->work[GUARDIAN3_ROW_WORK_MASK_LEFT];
    EXPECT_GT(masks, 0);
}

// The lane of one row and the screen x of its walls' inner edges, written by hand in place of what
// drawing would leave there.
struct EdgeRow {
    int index, lane;
    float left, right;
};
// last_row decides where the visit starts, and left and right list the expected rows in rising
// index order.
struct MaskCase {
    const char* what;
    int last_row;
    int split;  // rows from 0 to this one run in lane 3, the rest in lane 2
    std::vector<EdgeRow> rows;
    std::vector<int> left, right;  // rows given a mask
};

TEST_F(Guardian3CorridorTest, EachRunOfOneLaneMasksBesideItsInnermostWalls)
{
    // Stands for a row whose edges have not been tested. The innermost left edge is the largest
    // one, so this value would win there if it were compared and not passed over.
    constexpr float N = 100000.0f;
    // The visit runs down the indices from the row before last_row, wrapping from 0 to 29. In the
    // first case it meets 27, 24 and 21: the largest left edge is 30 and the smallest right edge
    // 590, shared by 24 and 21, and 24 comes first. In the last case it starts at 23, so 21 is met
    // before 27 and takes the tie. In the lane case row 27 is alone in its run and gets both
    // masks, while 21 beats 24 with 25 against 20 and 610 against 620.
    const MaskCase cases[] = {
        {"one run, the first visited wins a tie", 0, -1,
         {{27, 2, 10.0f, 600.0f}, {24, 2, 30.0f, 590.0f}, {21, 2, 30.0f, 590.0f}},
         {24}, {24}},
        {"untested rows are passed over", 0, -1, {{27, 2, N, N}, {24, 2, 5.0f, 630.0f}}, {24}, {24}},
        {"a new lane starts a new run", 0, 24,
         {{27, 2, 10.0f, 600.0f}, {24, 3, 20.0f, 620.0f}, {21, 3, 25.0f, 610.0f}},
         {21, 27}, {21, 27}},
        {"the visit starts before the row moved last", 24, -1,
         {{27, 2, 50.0f, 600.0f}, {21, 2, 50.0f, 600.0f}},
         {21}, {21}},
    };
    make();
    Task* controller = ObjectBench::only(guardian3_scenery_controller_create);
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one ring, so edges and masks left by the case before must be cleared. A
        // split of -1 puts no row in lane 3.
        for (int i = 0; i < GUARDIAN3_ROWS; i++) {
            Task* r = row(i);
            r->work[GUARDIAN3_ROW_WORK_LANE] = i <= c.split ? 3 : 2;
            r->floats[GUARDIAN3_ROW_FLOAT_LEFT] = r->floats[GUARDIAN3_ROW_FLOAT_RIGHT] = N;
            r->work[GUARDIAN3_ROW_WORK_MASK_LEFT] = r->work[GUARDIAN3_ROW_WORK_MASK_RIGHT] = 0;
        }
        for (const EdgeRow& e : c.rows) {
            Task* r = row(e.index);
            r->work[GUARDIAN3_ROW_WORK_LANE] = e.lane;
            r->floats[GUARDIAN3_ROW_FLOAT_LEFT] = e.left;
            r->floats[GUARDIAN3_ROW_FLOAT_RIGHT] = e.right;
        }
        s->last_row = c.last_row;
        // The update is called directly, so that it reads the edges exactly as set above.
        guardian3_scenery_controller_update(controller);
        std::vector<int> left, right;
        for (int i = 0; i < GUARDIAN3_ROWS; i++) {
            if (row(i)->work[GUARDIAN3_ROW_WORK_MASK_LEFT])
                left.push_back(i);
            if (row(i)->work[GUARDIAN3_ROW_WORK_MASK_RIGHT])
                right.push_back(i);
        }
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(right, c.right);
    }
}

TEST_F(Guardian3CorridorTest, TheShadeRunsFromClearAtMinusTwoHundredToFullAtMinusNineHundred)
{
    // The shade is linear between the two limits and held at 0 and 255 outside them. At -550,
    // halfway, 255 * 350 / 700 is 127.5, cut to 127. Alpha stays at 255 throughout.
    const struct {
        float depth;
        uint8_t shade;
    } cases[] = {{-100.0f, 0}, {-200.0f, 0}, {-550.0f, 127}, {-900.0f, 255}, {-2000.0f, 255}};
    SpriteRecord sprite{};
    for (const auto& c : cases) {
        guardian3_scenery_depth_shade(&sprite, c.depth);
        for (const auto& corner : sprite.corner_colours) {
            EXPECT_EQ(corner[0], c.shade) << c.depth;
            EXPECT_EQ(corner[1], c.shade);
            EXPECT_EQ(corner[2], c.shade);
            EXPECT_EQ(corner[3], 255);
        }
    }
}

// ---------------------------------------------------------------- drawing

size_t quads_where(const std::vector<BenchDraw>& draws, int stage, int blend)
{
    // Quads are summed and not draws, because tiles of several parts can share one batch.
    size_t n = 0;
    for (const BenchDraw& d : draws)
        if (d.stage == stage && d.blend == blend)
            n += d.quad_count();
    return n;
}

TEST_F(Guardian3CorridorDrawTest, AMarkedThirdRowDrawsItsMasksWallsAndTopOthersOnlyTheirWater)
{
    make();
    // The leading 0 only lets the kind number serve as the index. Kind 1 is drawn with blend 2,
    // kinds 2 and 3 with blend 4.
    const int water[4] = {0, map.tiles_of_kind(3, 1), map.tiles_of_kind(3, 2), map.tiles_of_kind(3, 3)};
    keep_only(3);
    Task* r = row(3);
    r->floats[GUARDIAN3_ROW_FLOAT_Z] = -200.0f;
    bench.step();
    EXPECT_EQ(quads_where(bench.draws(), 4, 2), size_t(water[1])) << "an unmarked row: its water alone";
    EXPECT_EQ(quads_where(bench.draws(), 4, 4), size_t(water[2] + water[3]));
    EXPECT_EQ(quads_where(bench.draws(), 3, 2), 0u);

    r->work[GUARDIAN3_ROW_WORK_MARKED] = 1;
    bench.step(2);
    EXPECT_EQ(r->work[GUARDIAN3_ROW_WORK_TOP_DRAWN] + r->work[GUARDIAN3_ROW_WORK_LEFT_DRAWN] +
                  r->work[GUARDIAN3_ROW_WORK_RIGHT_DRAWN],
              3);
    // Two black masks at the walls' inner edges.
    std::vector<const BenchDraw*> masks;
    // The stage tells masks from tiles: masks are drawn with stage 3, tiles with stage 4. The left
    // mask comes first and runs from the screen's edge to the left wall; the right one runs from
    // the right wall to 640.
    for (const BenchDraw& d : bench.draws())
        if (d.stage == 3)
            masks.push_back(&d);
    ASSERT_EQ(masks.size(), 2u);
    EXPECT_FLOAT_EQ(masks[0]->vertices[0].x, 0.0f);
    EXPECT_NEAR(masks[0]->vertices[1].x, r->floats[GUARDIAN3_ROW_FLOAT_LEFT], 0.01f);
    EXPECT_NEAR(masks[1]->vertices[0].x, r->floats[GUARDIAN3_ROW_FLOAT_RIGHT], 0.01f);
    EXPECT_FLOAT_EQ(masks[1]->vertices[1].x, 640.0f);
    EXPECT_FLOAT_EQ(masks[0]->vertices[2].y, 480.0f);
    EXPECT_EQ(masks[0]->vertices[0].colour >> 24, 0xFFu) << "opaque black";
    EXPECT_EQ(masks[0]->vertices[0].colour & 0xFFFFFFu, 0u);
    // The roof and walls show their alpha tiles only, in one batch.
    const size_t walls = size_t(map.tiles_of_kind(2, 1) + map.tiles_of_kind(4, 1) + map.tiles_of_kind(5, 1));
    // The water's kind 1 tiles use the same stage and blend as the walls, so they are part of the
    // sum.
    EXPECT_EQ(quads_where(bench.draws(), 4, 2), walls + size_t(water[1]));
}

TEST_F(Guardian3CorridorDrawTest, APartBelowTheScreenDrawsNothingAndTheEndRowOnlyItsEndPiece)
{
    make();
    keep_only(4);
    Task* r = row(4);
    r->work[GUARDIAN3_ROW_WORK_MARKED] = 1;
    r->floats[GUARDIAN3_ROW_FLOAT_Z] = -400.0f;
    corridor_vanishing_point.y = 600.0f;  // the water's origin projects below 479
    bench.step(2);
    EXPECT_TRUE(bench.draws().empty()) << "index 4 draws no walls; its water is below the screen";

    corridor_vanishing_point.y = 240.0f;
    r->work[GUARDIAN3_ROW_WORK_END] = 1;
    bench.step();
    // Rooms 6 and 7 are the row's left and right end parts. The total must match them exactly, so
    // a quad from the water, roof or walls would break it.
    const size_t end = size_t(map.tiles_of_kind(6, 1) + map.tiles_of_kind(7, 1) + map.tiles_of_kind(6, 2) +
                              map.tiles_of_kind(7, 2));
    size_t quads = 0;
    for (const BenchDraw& d : bench.draws())
        quads += d.quad_count();
    EXPECT_EQ(quads, end);
    // At 2.588 times the row's scale, unshaded at a tenth of its depth.
    const float scale = REFERENCE / -400.0f * 2.588f;
    const BenchDraw& first = bench.draws()[0];
    EXPECT_NEAR(first.vertices[1].x - first.vertices[0].x, 20.0f * scale, 0.01f);
    // The colour holds the shade to take off. A tenth of the depth is -40, nearer than the -200
    // where shading begins, so nothing is taken off.
    EXPECT_EQ(first.vertices[0].colour & 0xFFFFFFu, 0u);
}

// ---------------------------------------------------------------- entrance

struct Guardian3EntranceTest : Guardian3Test {
    Guardian3EntranceTest() { device = true; }
};

TEST_F(Guardian3EntranceTest, TheEntranceSlidesWithTheCorridorAndFadesInSeventeenFramesWithItsFarChild)
{
    // Room 0 with 17 planes, one tile in each added one: chunks 0..14 (the
    // added planes, last first) are drawn near, 15 and 16 far.
    MapLayerDesc& l = map.descs[0].layers[0];
    const size_t plane = size_t(l.width) * l.height;
    l.depth = 17;
    // The added planes start out empty, so the loop below gives each exactly one tile. Chunks run
    // from the last plane: plane 16 is chunk 0 and plane 2 is chunk 14, while the room's own
    // planes 1 and 0 become the far chunks 15 and 16.
    l.tiles.resize(plane * l.depth, 0);
    for (size_t p = 2; p < 17; p++)
        l.tiles[p * plane + p] = 0x0833;
    map.rebuild();
    bossroom_exit_table[3] = -1;
    bossroom_exit_table[7] = -1;
    Task* r = ride();
    bench.step(2);
    Task* near_layers = ObjectBench::only(guardian3_channel_create);
    Task* far_child = ObjectBench::only(guardian3_channel_far_create);
    EXPECT_EQ(near_layers->depth, DEPTH_BASE + 3);
    EXPECT_EQ(far_child->depth, DEPTH_BASE + 7);
    // Counting by texture keeps draws made with other pictures out of the sum.
    const auto entrance_quads = [&] {
        size_t n = 0;
        for (const BenchDraw& d : bench.draws())
            if (d.texture == "map00_1.png")
                n += d.quad_count();
        return n;
    };
    EXPECT_GT(entrance_quads(), 15u);
    {
        // The near layers alone: the 15 planes added last, which come first.
        Task* kept = far_child;
        // Only the far child's drawing is switched off, so it stays alive and in step. The
        // function is put back for the fade that follows.
        kept->draw_fn = nullptr;
        bench.step();
        EXPECT_EQ(entrance_quads(), 15u);
        kept->draw_fn = guardian3_channel_far_draw;
    }

    ASSERT_TRUE(run_to(r, GUARDIAN3_APPROACH));
    const float x = near_layers->x;
    EXPECT_GT(x, 640.0f) << "moved as far as the corridor";
    // The layers die during the loop, so the raw pointer may be read only while its ref is alive.
    const TaskRef near_ref(near_layers), far_ref(far_child);
    int frames = 0;
    while (near_ref.alive() && frames < 40) {
        bench.step();
        frames++;
        if (near_ref.alive()) {
            EXPECT_FLOAT_EQ(near_layers->x, x) << "it stands once the slide is done";
            // Alpha is 240 after the arrival frame and reaches 0 in the 16th frame of this loop.
            // The far child must be gone in that frame, while the near layers last until the 17th.
            EXPECT_EQ(far_ref.alive(), near_layers->sprite.corner_colours[0][3] != 0) << "they end together";
        }
    }
    // The arrival frame took the first 15 off: 16 more, then the end.
    EXPECT_EQ(frames, 17) << "255 in steps of 15, then the end";
    EXPECT_FALSE(far_ref.alive());
}

}  // namespace
