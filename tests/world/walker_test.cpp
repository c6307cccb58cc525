// Walker look-aheads: steps worth jumping onto and walls that forbid it, drops
// with ground to land on and bottomless ones, the screen-edge and depth limits,
// the vertical probe's four results, and the ladder-strip cells at the feet.
#include <cstdint>
#include <functional>

#include <gtest/gtest.h>

#include "terrain_env.h"
#include "world/walker.h"

namespace {

// Each table-driven test lays out terrain in 10-pixel cells, places a walker at a pixel position
// and compares one probe's answer with the expected one. A case starts with next_case(), then gets
// any floor shared by the table, then its own setup, and only then its object. Fill ranges exclude
// their end cell, so columns 0 to 12 reach x 120. The look-ahead tests check just the answer,
// while the vertical probe also moves the walker and has its final y checked.
struct WalkerTest : TerrainTest {};

// The setup takes the fixture as an argument, so the captureless lambdas in a table can call fill
// and box on the running test. The x is the walker's left edge, also when it walks left.
struct LookCase {
    const char* what;
    std::function<void(WalkerTest&)> setup;
    float x;
    bool rightward, expected;
};

TEST_F(WalkerTest, AStepAheadIsWorthJumpingOntoOnlyWithNothingInTheWayAbove)
{
    // The walker's base line is y 199, just above the floor of row 20; it is 20 wide.
    const LookCase cases[] = {
        {"a one-cell step 50 ahead", [](WalkerTest& t) { t.fill(17, 19, 30, 20); }, 100, true, true},
        {"a wall 30 ahead before it", [](WalkerTest& t) { t.fill(17, 19, 30, 20); t.fill(15, 10, 16, 20); }, 100,
         true, false},
        {"flat ground", [](WalkerTest&) {}, 100, true, false},
        {"the right edge at 641", [](WalkerTest& t) { t.fill(0, 19, 64, 20); }, 621, true, false},
        {"a box in the first 40 pixels", [](WalkerTest& t) { t.fill(17, 19, 30, 20); t.box(125, 150, 10, 10); }, 100,
         true, false},
        {"a box 60 ahead within 40 above", [](WalkerTest& t) { t.box(175, 180, 10, 10); }, 100, true, true},
        {"a step 51 behind, walking left", [](WalkerTest& t) { t.fill(10, 19, 25, 20); }, 300, false, true},
        {"a wall 30 behind it, walking left", [](WalkerTest& t) { t.fill(10, 19, 25, 20); t.fill(27, 10, 28, 20); },
         300, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases need bare terrain to start from: a step left over from the one before would
        // turn the flat ground case true. The shared floor goes in before the case's own cells.
        next_case();
        fill(0, 20, 64, 21);
        c.setup(*this);
        Task* o = object_at(c.x, 199);
        EXPECT_EQ(coll_lookahead_step(o, c.rightward, 0, 0, 20), c.expected);
    }
}

TEST_F(WalkerTest, ADropAheadNeedsGroundToLandOnAboveTheScreensFoot)
{
    // The walker is 20 x 40 with its feet on row 20; the floor ends at its right edge (x 120).
    const LookCase cases[] = {
        {"a pit with a floor 60 below", [](WalkerTest& t) { t.fill(12, 26, 40, 27); }, 100, true, true},
        {"a bottomless pit", [](WalkerTest&) {}, 100, true, false},
        {"a box in the pit's mouth", [](WalkerTest& t) { t.fill(12, 26, 40, 27); t.box(135, 220, 20, 10); }, 100,
         true, false},
        {"the floor goes on", [](WalkerTest& t) { t.fill(12, 20, 64, 21); }, 100, true, false},
        {"ground at the feet's level beyond a short gap", [](WalkerTest& t) { t.fill(17, 20, 22, 21); }, 100, true,
         false},
        {"the right edge past 640", [](WalkerTest& t) { t.fill(12, 26, 64, 27); }, 621, true, false},
        {"a pit behind, walking left", [](WalkerTest& t) { t.fill(10, 26, 30, 27); t.fill(30, 20, 64, 21); }, 300,
         false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        next_case();
        fill(0, 20, 12, 21);
        c.setup(*this);
        Task* o = object_at(c.x, 160);
        EXPECT_EQ(coll_lookahead_drop(o, c.rightward, 0, 0, 20, 40), c.expected);
    }

    // Feet below y 400: never, whatever lies ahead.
    next_case();
    fill(0, 40, 12, 41);
    fill(12, 44, 40, 45);
    // 361 + 40 puts the feet at 401, one pixel past the limit, while 360 gives exactly 400, which
    // still passes. The ground ahead at 440 is the same for both calls.
    EXPECT_FALSE(coll_lookahead_drop(object_at(100, 361), true, 0, 0, 20, 40));
    EXPECT_TRUE(coll_lookahead_drop(object_at(100, 360), true, 0, 0, 20, 40)) << "at 400 it still looks";
}

TEST_F(WalkerTest, TheVerticalProbeLandsHoldsStopsOrFalls)
{
    // A landing pulls the walker back to the surface: 257 + 5 puts the feet at 302, and y becomes
    // 260 so that they rest on 300. A stop or a fall keeps the full move, 262. At the screen's
    // limits y is clamped, so 438 + 5 ends at 440, with the feet at 480, and 3 - 5 ends at 0.
    const struct {
        const char* what;
        std::function<void(WalkerTest&)> setup;
        bool downward;
        float y;  // the walker's top before the 5-pixel move; it is 20 x 40 at x 100
        int result;
        float y_after;
    } cases[] = {
        {"down onto an open floor", [](WalkerTest& t) { t.fill(0, 30, 64, 31); }, true, 257, COLL_VPROBE_LANDED, 260},
        {"down onto a floor between two walls",
         [](WalkerTest& t) {
             // The floor is the same as in the case above. Walls in columns 8 and 12 to 13, close
             // to both sides of the body, turn the result from landed to held, with the same final
             // y.
             t.fill(0, 30, 64, 31);
             t.fill(8, 26, 9, 30);
             t.fill(12, 26, 14, 30);
         },
         true, 257, COLL_VPROBE_HELD, 260},
        {"down in free fall", [](WalkerTest&) {}, true, 257, COLL_VPROBE_FALLING, 262},
        {"down with the left probe on a strip's first column", [](WalkerTest& t) { t.fill(9, 26, 10, 27, 1); }, true,
         257, COLL_VPROBE_STOPPED, 262},
        {"down with the right probe's foot on a strip's last column", [](WalkerTest& t) { t.fill(12, 29, 13, 30, 4); },
         true, 257, COLL_VPROBE_STOPPED, 262},
        {"down with the right probe's top on a strip's last column", [](WalkerTest& t) { t.fill(12, 26, 13, 27, 4); },
         true, 257, COLL_VPROBE_STOPPED, 262},
        {"down into terrain", [](WalkerTest& t) { t.fill(10, 26, 12, 28); }, true, 257, COLL_VPROBE_STOPPED, 262},
        {"down past the screen's foot", [](WalkerTest&) {}, true, 438, COLL_VPROBE_HELD, 440},
        {"up past the screen's top", [](WalkerTest&) {}, false, 3, COLL_VPROBE_HELD, 0},
        {"up in free air", [](WalkerTest&) {}, false, 200, COLL_VPROBE_FALLING, 195},
        {"up on a strip without a ceiling", [](WalkerTest& t) { t.fill(9, 19, 10, 20, 1); }, false, 200,
         COLL_VPROBE_STOPPED, 195},
        {"up with the middle at a ledge: onto the 20-pixel grid", [](WalkerTest& t) { t.fill(10, 22, 12, 24); },
         false, 207, COLL_VPROBE_LANDED, 200},
        {"up into terrain above and around the top", [](WalkerTest& t) { t.fill(10, 18, 12, 22); }, false, 205,
         COLL_VPROBE_HELD, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        next_case();
        c.setup(*this);
        Task* o = object_at(100, c.y);
        // The 5 is the distance to move, and downward gives its direction. The zeros are the box's
        // offsets from the object, followed by its width and height.
        EXPECT_EQ(coll_vertical_probe(o, c.downward, 5, 0, 0, 20, 40), c.result);
        EXPECT_EQ(o->y, c.y_after);
    }
}

TEST_F(WalkerTest, AreaOneIsLookedForAheadOfTheFeetAndBelowThem)
{
    Task* o = object_at(100, 160);  // centre 110: the cells of column 9
    // Row 19 covers y 190 to 199, just above the feet at 200, so the first probe finds the cell
    // and the one looking below does not.
    room.draw("1", {{'1', 1}}, 9, 19);
    EXPECT_TRUE(coll_area_one_at_feet_ahead(o, 0, 0, 20, 40));
    EXPECT_FALSE(coll_area_one_below_ahead(o, 0, 0, 20, 40));
    // Overwriting the cell with 2 shows that its value matters, not just that something is there.
    // The new 1 in row 22 lies 20 pixels below the feet, so the two answers change places.
    room.draw("2", {{'2', 2}}, 9, 19);
    room.draw("1", {{'1', 1}}, 9, 22);
    EXPECT_FALSE(coll_area_one_at_feet_ahead(o, 0, 0, 20, 40));
    EXPECT_TRUE(coll_area_one_below_ahead(o, 0, 0, 20, 40));
}

}  // namespace
