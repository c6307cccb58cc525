// Object distances and movement: floor, ceiling and wall distances over cells
// and solid boxes with the values for a missing surface, and coll_move's results
// at ledges, slopes, walls, steps, screen edges and on moving boxes; the snap
// onto a box, the push by moving boxes, the ground search and the box trim.
#include <cmath>
#include <cstdint>
#include <functional>

#include <gtest/gtest.h>

#include "terrain_env.h"
#include "world/objmove.h"

namespace {

// Cells are 10 pixels wide and high, and fill takes a cell range whose end is excluded: fill(8,
// 20, 13, 21) makes x 80 to 129 solid with its top at y 200. Boxes and objects are placed in
// pixels.
struct ObjMoveTest : TerrainTest {};

// The setup gets the fixture itself, so each case can draw its own cells and boxes before the
// object is placed.
struct DistanceCase {
    const char* what;
    std::function<void(ObjMoveTest&)> setup;
    float x, y;  // the object's box top-left (offsets 0)
    float expected;
};

TEST_F(ObjMoveTest, FloorDistanceMeasuresFromTheBottomToTheNearerOfGroundAndBoxes)
{
    // Results are positive above a surface and negative when sunk into it, with 20 when nothing is
    // found. The object is 40 high, so y 157 puts its bottom at 197, 3 above the row at 200, and y
    // 164 puts it 4 below that top.
    const DistanceCase cases[] = {
        {"standing on a solid row", [](ObjMoveTest& t) { t.fill(8, 20, 13, 21); }, 100, 160, 0},
        {"3 above it", [](ObjMoveTest& t) { t.fill(8, 20, 13, 21); }, 100, 157, 3},
        {"sunk 4 into it", [](ObjMoveTest& t) { t.fill(8, 20, 13, 21); }, 100, 164, -4},
        {"a rising slope under the centre at x 104", [](ObjMoveTest& t) { t.room.draw("/", {{'/', 0x81}}, 10, 20); },
         94, 160, 6},
        {"nothing within 20 below", [](ObjMoveTest&) {}, 100, 100, 20},
        {"terrain 15 below, beside every probe", [](ObjMoveTest& t) { t.fill(12, 21, 13, 22); }, 100, 155, 10},
        {"terrain at the box's right edge", [](ObjMoveTest& t) { t.fill(12, 20, 13, 21); }, 100, 160, 0},
        {"a box 5 below before ground 8 below",
         [](ObjMoveTest& t) {
             // The bottom is at 162 + 40 = 202, so the ground at 210 is 8 away and the box at 207
             // only 5; the nearer one wins.
             t.fill(8, 21, 13, 22);
             t.box(95, 207, 30, 10);
         },
         100, 162, 5},
        {"ground 3 below before a box 8 below",
         [](ObjMoveTest& t) {
             t.fill(8, 20, 13, 21);
             t.box(95, 205, 30, 10);
         },
         100, 157, 3},
        {"the bottom inside a box: the middle of its top edge", [](ObjMoveTest& t) { t.box(95, 190, 30, 30); }, 100,
         160, -10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // This has to come before the setup, so that cells and boxes of the previous case do not
        // count in this one.
        next_case();
        c.setup(*this);
        Task* o = object_at(c.x, c.y);
        EXPECT_EQ(coll_floor_distance(nullptr, o, 0, 0, 20, 40), c.expected);
        // The second form takes height and width first and the object after them, and has no skip
        // owner; it must agree with the first form.
        EXPECT_EQ(coll_floor_distance_at(40, 20, o, 0, 0), c.expected);
    }

    // The corner of a falling slope under the centre of a wide box: the surface of
    // the neighbours' edges, here a shallow slope's 5.
    next_case();
    // The centre is 80 + 20 = 100, the first pixel column of cell 10, where the falling slope
    // meets the shallow one in cell 9.
    room.draw(R"(3\)", {{'3', 0x83}, {'\\', 0x82}}, 9, 20);
    EXPECT_EQ(coll_floor_distance(nullptr, object_at(80, 160), 0, 0, 40, 40), 5.0f);
}

TEST_F(ObjMoveTest, FloorDistanceSkipsTheBoxesOfTheSkipOwner)
{
    Task* o = object_at(100, 160);
    // The boxes lie 5 and 10 below the bottom at 200, so the distance tells which of them was
    // skipped.
    coll_solidbox_add(95, 205, 30, 10, 0, 0, 0, o, 0, 0, 0);
    coll_solidbox_add(95, 210, 30, 10, 0, 0, 0, other, 0, 0, 0);
    turn_over();
    EXPECT_EQ(coll_floor_distance(nullptr, o, 0, 0, 20, 40), 10.0f) << "its own box is skipped";
    // A given skip owner takes the place of the object itself: the box of other is skipped, and
    // the object's own box, 5 below, counts again.
    EXPECT_EQ(coll_floor_distance(other, o, 0, 0, 20, 40), 5.0f) << "another skip owner's is";
}

TEST_F(ObjMoveTest, CeilingDistanceMeasuresFromTheTopAndMovingBoxesPushDown)
{
    // The signs are opposite to the floor's: positive means the head is inside by that much, and
    // -10 means nothing was found. A ceiling in row 10 ends at y 110, so a top at 105 gives 5.
    const DistanceCase cases[] = {
        {"touching a ceiling row", [](ObjMoveTest& t) { t.fill(8, 10, 13, 11); }, 100, 110, 0},
        {"5 inside it", [](ObjMoveTest& t) { t.fill(8, 10, 13, 11); }, 100, 105, 5},
        {"nothing near", [](ObjMoveTest&) {}, 100, 200, -10},
        {"a ceiling slope under the centre at x 114",
         [](ObjMoveTest& t) {
             // The slope is met at the centre, 104 + 10 = 114. A distance of 3 from the top at 103
             // puts its surface at y 106.
             t.fill(8, 9, 13, 10);
             t.room.draw("c", {{'c', 0xB5}}, 11, 10);
         },
         104, 103, 3},
        {"a box 2 into the head, standing still", [](ObjMoveTest& t) { t.box(95, 90, 30, 12); }, 100, 100, 2},
        {"the top inside a box: the middle of its bottom edge", [](ObjMoveTest& t) { t.box(95, 80, 30, 32); }, 100,
         100, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        next_case();
        c.setup(*this);
        Task* o = object_at(c.x, c.y);
        EXPECT_EQ(coll_ceiling_distance(o, 0, 0, 20), c.expected);
        // With surfaces that stand still the call only measures; the object must not be moved.
        EXPECT_EQ(o->y, c.y);
    }

    // The same box moving down 2 a frame takes the object down with it.
    next_case();
    // The box reaches down to 90 + 12 = 102, 2 into the head. Because it moves down, the call
    // itself shifts the object to 102 and then reports 0, so callers must expect y to change.
    box(95, 90, 30, 12, 0, 2);
    Task* o = object_at(100, 100);
    EXPECT_EQ(coll_ceiling_distance_at(20, o, 0, 0), 0.0f);
    EXPECT_EQ(o->y, 102.0f);
}

TEST_F(ObjMoveTest, WallDistanceMeasuresFromTheLeadingEdge)
{
    // The sign depends on the side. On the right, a wall entered by 2 gives -2 and no wall gives
    // 10; on the left these are 2 and -10. Touching a wall exactly counts as no wall: x 130 has
    // its right edge on the face at 150 and still gives 10.
    const struct {
        const char* what;
        std::function<void(ObjMoveTest&)> setup;
        float x, y;
        int32_t height;
        bool right;
        float expected;
    } cases[] = {
        {"a wall 1 to the right: out of reach", [](ObjMoveTest& t) { t.fill(15, 0, 16, 48); }, 129, 160, 40, true, 10},
        {"2 into a wall on the right", [](ObjMoveTest& t) { t.fill(15, 0, 16, 48); }, 132, 160, 40, true, -2},
        {"flush with a wall on the right", [](ObjMoveTest& t) { t.fill(15, 0, 16, 48); }, 130, 160, 40, true, 10},
        {"2 into a wall on the left", [](ObjMoveTest& t) { t.fill(5, 0, 6, 48); }, 58, 160, 40, false, 2},
        {"flush with a wall on the left", [](ObjMoveTest& t) { t.fill(5, 0, 6, 48); }, 60, 160, 40, false, -10},
        {"a low box on a rising slope: left to the floor",
         [](ObjMoveTest& t) {
             // The box stands on the floor at 180 + 20 = 200, so the slope in row 19 lies beside
             // its lower half.
             t.fill(0, 20, 64, 21);
             t.room.draw("/", {{'/', 0x81}}, 15, 19);
         },
         135, 180, 20, true, 10},
        {"the same cell solid: a wall", [](ObjMoveTest& t) { t.fill(0, 20, 64, 21); t.fill(15, 19, 16, 20); }, 135,
         180, 20, true, -5},
        {"a tall box on a rising slope: the slope's cell is left to the floor",
         [](ObjMoveTest& t) {
             t.fill(0, 20, 64, 21);
             t.room.draw("/", {{'/', 0x81}}, 15, 19);
         },
         135, 160, 40, true, 5},
        {"a low box on a slope rising to the left",
         [](ObjMoveTest& t) {
             // This mirrors the right-hand slope case, so the answer for no wall is -10 here.
             t.fill(0, 20, 64, 21);
             t.room.draw("\\", {{'\\', 0x82}}, 5, 19);
         },
         55, 180, 20, false, -10},
        {"the same cell solid on the left", [](ObjMoveTest& t) { t.fill(0, 20, 64, 21); t.fill(5, 19, 6, 20); }, 55,
         180, 20, false, 5},
        {"a box reaching 1 into the leading half", [](ObjMoveTest& t) { t.box(150, 100, 40, 60); }, 140, 110, 40,
         true, -1},
        {"a box reaching 1 into it from the left", [](ObjMoveTest& t) { t.box(90, 100, 40, 60); }, 120, 110, 40,
         false, 1},
        {"a box that stops short of the centre", [](ObjMoveTest& t) { t.box(152, 100, 40, 60); }, 140, 110, 40,
         true, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        next_case();
        c.setup(*this);
        Task* o = object_at(c.x, c.y);
        // Solid boxes are judged by the object's centre, not its edge: the box at 152 overlaps an
        // object spanning 140 to 160, yet it lies beyond the centre at 150 and gives 10.
        EXPECT_EQ(coll_wall_distance(nullptr, o, 0, 0, c.right ? 1 : 0, 20, c.height), c.expected);
    }
}

TEST_F(ObjMoveTest, CarefulMoveStopsOnTheLedgesCellBoundaryAndPlainMoveWalksOn)
{
    // Both sides of the gap end on a cell boundary, the left floor at x 200 and the right one at x
    // 300.
    fill(0, 20, 20, 21);  // floor up to x 199, a bottomless gap after it
    fill(30, 20, 64, 21);
    Task* o = object_at(178, 160);
    // The last argument, 1, asks for the careful move. A full step would reach 182, but the
    // leading pixel column may only get to 200, so the object stops at 181.
    EXPECT_EQ(coll_move(o, 1, 4, 0, 0, 20, 40, 0, 1), COLL_MOVE_LEDGE);
    EXPECT_EQ(o->x, 181.0f);
    EXPECT_EQ(o->x + 20 - 1, 200.0f) << "the leading edge on the gap's first pixel column";
    EXPECT_EQ(o->y, 160.0f);

    o->x = 178;
    // With 0 as the last argument the ledge is ignored and the full 4 pixels are taken.
    EXPECT_EQ(coll_move(o, 1, 4, 0, 0, 20, 40, 0, 0), COLL_MOVE_FREE);
    EXPECT_EQ(o->x, 182.0f);

    o->x = 302;  // the same leftward, over the gap's right side
    EXPECT_EQ(coll_move(o, 0, 4, 0, 0, 20, 40, 0, 1), COLL_MOVE_LEDGE);
    // A full step would reach 298. To the left the object stops with its edge on 300, the last
    // column that still has floor, whereas to the right it stops on the first column of the gap.
    EXPECT_EQ(o->x, 300.0f);
}

TEST_F(ObjMoveTest, MovingUpAFortyFiveDegreeSlopeCoversTheDistanceAlongIt)
{
    // The drawing starts at column 9, row 18. The slope climbs one cell per column, from row 21 up
    // to row 18, with solid cells beneath it.
    room.draw(R"(
.../
../#
./##
/###
####
)",
              {{'/', 0x81}}, 9, 18);
    Task* o = object_at(94, 166);  // the centre 104 on the slope's surface at 206
    EXPECT_EQ(coll_floor_distance(nullptr, o, 0, 0, 20, 40), 0.0f);
    EXPECT_EQ(coll_move(o, 1, 2, 0, 0, 20, 40, 0, 1), COLL_MOVE_FREE);
    // A distance of 2 along the slope splits evenly into 2 / sqrt(2) = 1.41421 sideways and the
    // same upward.
    EXPECT_NEAR(o->x - 94, 1.41421f, 1e-4f);
    EXPECT_NEAR(166 - o->y, 1.41421f, 1e-4f);
}

TEST_F(ObjMoveTest, MovingIntoAWallStopsTheLeadingEdgeOnItsFace)
{
    fill(0, 20, 64, 21);
    fill(15, 0, 16, 20);
    fill(5, 0, 6, 20);
    // The right edge starts at 148, so a step of 4 would put it at 152, 2 inside the wall. It is
    // set back to the face at 150.
    Task* o = object_at(128, 160);
    EXPECT_EQ(coll_move(o, 1, 4, 0, 0, 20, 40, 0, 1), COLL_MOVE_BLOCKED);
    EXPECT_EQ(o->x + 20, 150.0f);
    EXPECT_EQ(o->y, 160.0f);
    o->x = 62;
    EXPECT_EQ(coll_move(o, 0, 4, 0, 0, 20, 40, 0, 1), COLL_MOVE_BLOCKED);
    // The left wall's face is at x 60; a full step from 62 would have ended at 58.
    EXPECT_EQ(o->x, 60.0f);
}

TEST_F(ObjMoveTest, AStepOfTenOrMoreBlocksAndTheMoveNeverExceedsItsDistance)
{
    fill(0, 20, 64, 21);
    // From x 150 the floor is one cell higher, a step of 10. The object's centre goes from 148
    // toward 152 and so crosses onto it.
    fill(15, 19, 64, 20);
    Task* o = object_at(138, 160);
    EXPECT_EQ(coll_move(o, 1, 4, 0, 0, 20, 40, 0, 1), COLL_MOVE_BLOCKED);
    // The length of the whole displacement is checked, sideways and upward together, because being
    // lifted must not add to the distance travelled.
    EXPECT_NEAR(std::hypot(o->x - 138, o->y - 160), 4.0f, 1e-4f);
}

TEST_F(ObjMoveTest, CarefulMoveHoldsTheObjectOnTheScreen)
{
    fill(0, 20, 64, 21);
    Task* o = object_at(615, 160);
    // The screen is 640 wide, so an object 20 wide may go no further than x 620. The plain move
    // below takes the full 10 and ends at 625.
    EXPECT_EQ(coll_move(o, 1, 10, 0, 0, 20, 40, 0, 1), COLL_MOVE_BLOCKED);
    EXPECT_EQ(o->x, 620.0f);
    o->x = 615;
    EXPECT_EQ(coll_move(o, 1, 10, 0, 0, 20, 40, 0, 0), COLL_MOVE_FREE);
    EXPECT_EQ(o->x, 625.0f);
    o->x = 3;
    // The simple move has no careful argument but holds the object on the screen as well: 3 - 5
    // would be -2, and it stops at 0. Here the direction comes before the object.
    EXPECT_EQ(coll_move_simple(0, o, 5, 0, 0, 20, 40), COLL_MOVE_BLOCKED);
    EXPECT_EQ(o->x, 0.0f);
}

TEST_F(ObjMoveTest, AnObjectOnAMovingBoxRidesItsCarry)
{
    // The box's top at 200 is exactly under the object's bottom, and its carry is 3 to the right a
    // frame.
    box(90, 200, 60, 10, 3, 0);
    Task* o = object_at(100, 160);
    // A move of distance 0 still applies the carry, so even a standing object needs the call to
    // ride along. The next call adds its own 2 to the carry: 103 + 2 + 3 = 108.
    EXPECT_EQ(coll_move(o, 1, 0, 0, 0, 20, 40, 0, 1), COLL_MOVE_FREE);
    EXPECT_EQ(o->x, 103.0f);
    EXPECT_EQ(o->y, 160.0f);
    EXPECT_EQ(coll_move(o, 1, 2, 0, 0, 20, 40, 0, 1), COLL_MOVE_FREE);
    EXPECT_EQ(o->x, 108.0f);
}

TEST_F(ObjMoveTest, ObjectsSunkIntoABoxAreLiftedOntoItUpToElevenPixels)
{
    const struct {
        float box_top, y_after;
    } cases[] = {{195, 155}, {190, 150}, {188, 160}};
    // The object's bottom is at 200. Tops at 195 and 190 lie 5 and 10 above it, and the object is
    // lifted by just that much; a top at 188 is 12 above it, too deep, so y stays at 160.
    for (const auto& c : cases) {
        box(90, c.box_top, 60, 20);
        Task* o = object_at(100, 160);
        coll_snap_onto_solidbox(o, 0, 0, 20, 40);
        EXPECT_EQ(o->y, c.y_after) << "box top " << c.box_top;
        // The boxes are turned over after each case so that the next one meets only its own box.
        turn_over();
    }
}

TEST_F(ObjMoveTest, BoxesMovingAgainstAnObjectPushItSideways)
{
    // The first and third cases use the same box and differ only in its direction: moving left it
    // pushes the object from 125 to 120, moving right it leaves it alone. An overlap by itself
    // does not push, and the push of 5 is larger than the carry of 3.
    const struct {
        float box_x, carry_x, x_after;
    } cases[] = {
        {129, -3, 120},  // moving left, its left face 5 left of the centre line
        {99, 3, 128},    // moving right, its right face 5 right of it
        {129, 3, 125},   // moving away
    };
    for (const auto& c : cases) {
        box(c.box_x, 100, 40, 40, c.carry_x);
        Task* o = object_at(125, 110);
        coll_push_out_solidboxes(o, 0, 0, 20, 20);
        EXPECT_EQ(o->x, c.x_after) << "box at " << c.box_x << " carry " << c.carry_x;
        turn_over();
    }
}

TEST_F(ObjMoveTest, GroundIsFoundBelowTheObstacleAnObjectIsIn)
{
    // The obstacle itself must not be taken for ground. With only these cells present the search
    // runs through them, finds nothing further down and reports false.
    fill(11, 13, 13, 16);  // the obstacle, rows 13 to 15
    Task* o = object_at(100, 100);
    EXPECT_FALSE(coll_find_ground_below(o)) << "nothing below it";
    // The new row sits under the same columns, with rows 16 to 24 empty between the obstacle and
    // the ground.
    fill(11, 25, 13, 26);
    EXPECT_TRUE(coll_find_ground_below(o));
    o->y = 460;
    EXPECT_FALSE(coll_find_ground_below(o)) << "no rows left";
}

TEST_F(ObjMoveTest, BoxesAreTrimmedToTheirMarginsAgainstTheCellsBeside)
{
    // The box comes back with x as an offset from its old position, -10 when the left is open, and
    // with a width of 20 less whatever the sides cut off. At x 105 a solid left cell ends at 100
    // and cuts 5, giving -5 and 15. At x 100 cells on both sides touch the box and cut 10 each,
    // leaving a width of 0.
    const struct {
        int32_t x;
        bool left_solid, right_solid;
        int32_t out_x, out_width;
    } cases[] = {
        {105, true, false, -5, 15}, {105, false, false, -10, 20}, {105, false, true, -10, 15},
        {105, true, true, -5, 10},  {100, true, true, 0, 0},      {100, false, true, -10, 10},
    };
    for (const auto& c : cases) {
        next_case();
        if (c.left_solid)
            fill((c.x - 10) / 10, 10, (c.x - 10) / 10 + 1, 11);
        // The cell filled is the one holding the tenth pixel past the right edge: 105 + 29 = 134
        // is cell 13 and 100 + 29 = 129 is cell 12. One pixel more would choose cell 13 for x 100
        // and leave a gap beside the box.
        if (c.right_solid)
            fill((c.x + 20 + 9) / 10, 10, (c.x + 20 + 9) / 10 + 1, 11);
        CollTileBox b = {c.x, 100, 20, 20};
        coll_trim_box_to_tiles(&b);
        EXPECT_EQ(b.x, c.out_x) << c.x << " " << c.left_solid << c.right_solid;
        EXPECT_EQ(b.width, c.out_width) << c.x << " " << c.left_solid << c.right_solid;
        // Only the horizontal extent is trimmed. The box covers rows 10 and 11, and a solid cell
        // in row 10 alone is enough to cut it.
        EXPECT_EQ(b.y, 100);
        EXPECT_EQ(b.height, 20);
    }
}

}  // namespace
