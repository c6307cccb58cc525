// The player's own terrain probes: landing points under the feet on flat ground
// and on every slope shape, the standing probe's grip and sliding slopes, the
// ceiling, the slope snap, the move along the ground row, the step out of solid
// cells, the strips' climbing factor and the ground under a strip.
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "terrain_env.h"
#include "world/coll.h"
#include "world/flags.h"
#include "world/playermove.h"
#include "world/solid.h"

namespace {

struct PlayerMoveTest : TerrainTest {
    Task* p = nullptr;  // stands in for the player: the probes move its x and y

    void SetUp() override
    {
        TerrainTest::SetUp();
        p = object_at(0, 0);
    }
};

TEST_F(PlayerMoveTest, FallingProbeLandsOnFlatGroundOnlyUnderASideColumn)
{
    const struct {
        const char* what;
        const char* picture;  // row 20 from column 8: the side probes at columns 9 and 11
        float fy;
        bool found;
        float y;
    } cases[] = {
        {"solid under the sides", "#####", 204, true, 200},
        {"only the centre solid", "..#..", 204, false, 200},  // fy taken to the cell top
        {"only the left side", ".#...", 204, true, 200},
        {"only the right side", "...#.", 204, true, 200},
        {"open air", ".....", 204, false, 204},
        {"a deadly floor", "CCCCC", 200, true, 200},
    };
    for (const auto& c : cases) {
        next_case();
        room.draw(c.picture, {{'C', 0xC0}}, 8, 20);
        CollPoint g = coll_player_ground_probe(p, 100, c.fy, 90, 110);
        EXPECT_EQ(g.found, c.found ? 1.0f : 0.0f) << c.what;
        EXPECT_EQ(g.x, 100.0f) << c.what;
        EXPECT_EQ(g.y, c.y) << c.what;
    }
}

TEST_F(PlayerMoveTest, FallingIntoASlopeLandsOnItsSurfaceOnceDeepEnough)
{
    // (code, x within the cell, depth F that first lands, landing y in the cell)
    const struct {
        uint8_t code;
        int d, first, surface;
    } cases[] = {
        {0x81, 3, 6, 6}, {0xA1, 3, 6, 6}, {0x8D, 3, 6, 6}, {0x82, 3, 3, 3}, {0xA3, 7, 7, 7},
        {0x83, 4, 7, 7}, {0x84, 4, 2, 2}, {0x85, 4, 7, 2}, {0x86, 4, 2, 7}, {0x92, 9, 4, 9},
    };
    for (const auto& c : cases) {
        next_case();
        room.draw("s", {{'s', c.code}}, 10, 30);
        const float x = float(100 + c.d);
        for (int f = 0; f < 10; f++) {
            SCOPED_TRACE(::testing::Message() << std::hex << int(c.code) << std::dec << " F " << f);
            p->y = -1;
            CollPoint g = coll_player_ground_probe(p, x, float(300 + f), x - 9, x + 10);
            bool lands = f >= c.first;
            EXPECT_EQ(g.found != 0.0f, lands);
            if (lands) {
                EXPECT_EQ(g.y, float(300 + c.surface));
                EXPECT_EQ(p->y, float(300 + c.surface)) << "the player's y is put on the surface";
            }
        }
    }
}

TEST_F(PlayerMoveTest, SlopesWithoutALandingHoldAStandingPlayerButNotAFallingOne)
{
    for (uint8_t code : {uint8_t(0xA0), uint8_t(0x93), uint8_t(0xB3)}) {
        next_case();
        room.draw("s", {{'s', code}}, 10, 30);
        EXPECT_EQ(coll_player_ground_probe(p, 105, 309, 95, 114).found, 0.0f) << int(code);
        CollPoint g = coll_player_ground_probe_slide(p, 105, 302, 95, 114);
        EXPECT_EQ(g.found, 1.0f) << int(code);
        EXPECT_EQ(g.y, 302.0f) << "not snapped";
        EXPECT_EQ(coll_result()->slot[CQ_GROUND_CODE].i, code);
    }
    next_case();
    room.draw("s", {{'s', 0x87}}, 10, 30);
    EXPECT_EQ(coll_player_ground_probe_slide(p, 105, 309, 95, 114).found, 0.0f) << "0x87 is no ground";
}

TEST_F(PlayerMoveTest, FeetSunkBelowASlopeAreSnappedOntoIt)
{
    room.draw(R"(
s
#)", {{'s', 0x81}}, 10, 29);
    p->y = 0;
    CollPoint g = coll_player_ground_probe(p, 103, 302, 93, 112);
    EXPECT_EQ(g.found, 1.0f);
    EXPECT_TRUE(g.snapped);
    EXPECT_EQ(g.y, 296.0f) << "row 29's surface at 3 in the cell";
    EXPECT_EQ(p->y, 296.0f);

    next_case();
    room.draw(R"(
.
#)", {}, 10, 29);
    g = coll_player_ground_probe(p, 103, 302, 93, 112);
    EXPECT_EQ(g.found, 0.0f) << "solid under the centre alone is not ground";
    EXPECT_FALSE(g.snapped);
}

TEST_F(PlayerMoveTest, StandingProbePublishesTheGripOfTheCodeThatDecided)
{
    const struct {
        const char* picture;
        float grip;
        uint8_t code;
    } cases[] = {
        {"###", 1.0f, 0x80}, {"LLL", 0.01f, 0x8C}, {"sss", 0.01f, 0x8D}, {"DDD", 1.0f, 0xC1},
        {"FFF", 1.0f, 0xF5}, {"L.#", 0.01f, 0x8C},  // the left side decides before the right
    };
    for (const auto& c : cases) {
        next_case();
        room.draw(c.picture, {{'L', 0x8C}, {'s', 0x8D}, {'D', 0xC1}, {'F', 0xF5}}, 9, 30);
        CollPoint g = coll_player_ground_probe_slide(p, 105, 300, 95, 115);
        EXPECT_EQ(g.found, 1.0f) << c.picture;
        EXPECT_EQ(coll_result()->slot[CQ_GROUND_GRIP].f, c.grip) << c.picture;
        EXPECT_EQ(coll_result()->slot[CQ_GROUND_CODE].i, c.code) << c.picture;
    }
}

TEST_F(PlayerMoveTest, SlidingSlopesCarryAStandingPlayerDownAt2Point4)
{
    const struct {
        uint8_t code;
        float dx;
    } cases[] = {{0xA1, -1.0f}, {0xA3, 1.0f}};
    for (const auto& c : cases) {
        next_case();
        room.draw("sss", {{'s', c.code}}, 9, 30);
        p->x = 86;  // centre column at 105
        p->y = 300 + 9 - 5 - 48;
        if (c.code == 0xA3)
            p->y = 300 + 5 - 48;
        const float x0 = p->x;
        CollPoint g = coll_player_ground_probe_slide(p, p->x + 19, p->y + 48, p->x + 10, p->x + 29);
        EXPECT_EQ(g.found, 1.0f);
        const float step = 2.4f * 0.7071f;
        EXPECT_NEAR(p->x - x0, c.dx * step, 1e-4) << std::hex << int(c.code);
        // The feet end on the surface of the cell the move reached.
        int cell_x = int(p->x + 19) % 10;
        float surface = c.code == 0xA1 ? float(309 - cell_x) : float(300 + cell_x);
        EXPECT_EQ(p->y + 48, surface) << std::hex << int(c.code);
    }
}

TEST_F(PlayerMoveTest, CeilingCountsOnlyFlatSolidsAtTheCentreButAnyFullSolidAtTheSides)
{
    const struct {
        const char* picture;  // row 20 from column 9: left side, centre, right side
        bool found;
    } cases[] = {
        {".#.", true}, {".L.", true}, {".C.", false}, {"C..", true}, {"..F", true}, {"ss.", false}, {"...", false},
    };
    for (const auto& c : cases) {
        next_case();
        room.draw(c.picture, {{'L', 0x8C}, {'C', 0xC0}, {'F', 0xF4}, {'s', 0xB5}}, 9, 20);
        CollPoint h = coll_player_ceiling_probe(105, 203, 95, 115);
        EXPECT_EQ(h.found, c.found ? 1.0f : 0.0f) << c.picture;
        if (c.found) {
            EXPECT_EQ(h.y, 210.0f) << c.picture;
        }
    }
}

TEST_F(PlayerMoveTest, SlopeFloorPutsTheFeetOnTheRowOfTheLastLookup)
{
    const struct {
        uint8_t code;
        float y;  // at x = 104, row 30
        float grip;
    } cases[] = {
        {0x80, 300, 1.0f}, {0xC1, 300, 1.0f}, {0xF8, 300, 1.0f}, {0x81, 305, 1.0f}, {0xA1, 305, 1.0f},
        {0x82, 304, 1.0f}, {0xA3, 304, 1.0f}, {0x83, 307, 1.0f}, {0x84, 302, 1.0f}, {0x85, 302, 1.0f},
        {0x86, 307, 1.0f}, {0x8C, 300, 0.1f}, {0x8D, 305, 0.1f}, {0x92, 307, 0.1f},
    };
    for (const auto& c : cases) {
        coll_player_cell_at(104, 305);
        p->y = -1;
        EXPECT_EQ(coll_slope_floor_y(c.code, p, 104), c.grip) << std::hex << int(c.code);
        EXPECT_EQ(p->y, c.y) << std::hex << int(c.code);
    }
    for (uint8_t code : {uint8_t(0x87), uint8_t(0x93), uint8_t(0xA0), uint8_t(0x05)}) {
        p->y = 77;
        EXPECT_EQ(coll_slope_floor_y(code, p, 104), 0.0f) << int(code);
        EXPECT_EQ(p->y, 77.0f) << "left alone";
    }
}

TEST_F(PlayerMoveTest, MovesAlongSlopesAtTheirTilt)
{
    const struct {
        uint8_t code;
        float angle, dx, dy;
    } cases[] = {
        {0x80, 90, 10, 0},         {0x8C, 270, -10, 0},       {0x81, 90, 7.071f, -7.071f},
        {0xA1, 270, -7.071f, 7.071f}, {0x82, 90, 7.071f, 7.071f}, {0x83, 90, 8.66f, -5.0f},
        {0x92, 90, 8.66f, 5.0f},   {0x87, 90, 0, 0},          {0x00, 90, 0, 0},
    };
    for (const auto& c : cases) {
        p->x = 200;
        p->y = 200;
        coll_player_move_along_slope(p, c.code, c.angle, 5, 2);
        EXPECT_NEAR(p->x - 200, c.dx, 2e-3) << std::hex << int(c.code);
        EXPECT_NEAR(p->y - 200, c.dy, 2e-3) << std::hex << int(c.code);
    }
}

TEST_F(PlayerMoveTest, FeetRowWalksFlatGroundUpSlopesAndOffEdges)
{
    room.draw(R"(
...........................sss
#######################........
)", {{'s', 0x81}}, 0, 30);
    // Flat ground: the step, the feet snapped on the row's top.
    p->x = 100;
    p->y = 310 - 48 + 0.5f;
    EXPECT_EQ(coll_player_feet_row_test(p, 19, 48, 90, 2.4f, 1.0f, 10, 29), 1.0f);
    EXPECT_FLOAT_EQ(p->x, 102.4f);
    EXPECT_EQ(p->y, 310.0f - 48);

    // Off the end of the floor: the step is taken and the factor comes back.
    p->x = 210;
    p->y = 310 - 48;
    EXPECT_EQ(coll_player_feet_row_test(p, 19, 48, 90, 2.4f, 1.0f, 10, 29), 1.0f);
    p->x = 215;
    EXPECT_EQ(coll_player_feet_row_test(p, 19, 48, 90, 2.4f, 0.5f, 10, 29), 0.5f) << "walked off";

    // No ground at all: nothing moves.
    p->x = 400;
    p->y = 100;
    EXPECT_EQ(coll_player_feet_row_test(p, 19, 48, 90, 2.4f, 1.0f, 10, 29), -1.0f);
    EXPECT_EQ(p->x, 400.0f);
    EXPECT_EQ(p->y, 100.0f);

    // Up a 0x81 slope at 45 degrees, the feet on its surface.
    p->x = 252;  // centre 271, in the slope cell at 1
    p->y = 308 - 48;
    EXPECT_EQ(coll_player_feet_row_test(p, 19, 48, 90, 2.0f, 1.0f, 10, 29), 1.0f);
    EXPECT_NEAR(p->x, 253.4142f, 1e-3);
    EXPECT_EQ(p->y + 48, 309.0f - float(int(p->x + 19) % 10));
}

// In a guardian's arena the terrain can exist only in the dynamic grid: the probes
// must put the player on it exactly as on the same terrain of the map.
TEST_F(PlayerMoveTest, AFloorOnlyTheDynamicGridHoldsCarriesThePlayerAsTheMapWould)
{
    struct Step {
        const char* what;
        float x, y;  // the player's top-left corner
        bool walk;   // the ground row walk, else the falling probe
    };
    const Step steps[] = {
        {"walking the flat floor", 100, 310 - 48 + 0.5f, true},
        {"landing where a slope lies on the floor", 252, 310 - 48 + 3, false},
    };
    for (bool dynamic : {false, true}) {
        SCOPED_TRACE(dynamic ? "dynamic grid alone" : "the map");
        next_case();
        coll_dyngrid_clear();
        flag_words[2] = dynamic ? COLL_FW2_DYN_ONLY : 0;
        // A floor at row 31 and one slope cell on it at column 27.
        if (dynamic) {
            coll_dyngrid_fill(0, 310, 40, 1, 0x80);
            coll_dyngrid_fill(270, 300, 1, 1, 0x81);
        } else {
            fill(0, 31, 40, 32);
            fill(27, 30, 28, 31, 0x81);
        }
        for (const Step& st : steps) {
            SCOPED_TRACE(st.what);
            coll_player_cell_row = 7;  // a lookup elsewhere came last
            p->x = st.x;
            p->y = st.y;
            if (st.walk) {
                EXPECT_EQ(coll_player_feet_row_test(p, 19, 48, 90, 2.4f, 1.0f, 10, 29), 1.0f);
                EXPECT_EQ(p->y, 310.0f - 48);
            } else {
                const CollPoint g = coll_player_ground_probe(p, p->x + 19, p->y + 48, p->x + 10, p->x + 29);
                EXPECT_EQ(g.found, 1.0f);
                EXPECT_EQ(p->y, 309.0f - 1) << "on the slope's surface at column 1 of its cell";
            }
        }
    }
    flag_words[2] = 0;
    coll_dyngrid_clear();
}

TEST_F(PlayerMoveTest, SnapUpClimbsOutOfSolidCells)
{
    fill(10, 21, 11, 24);
    EXPECT_EQ(coll_snap_up_out_of_solid(100, 235), 210.0f);
    EXPECT_EQ(coll_snap_up_out_of_solid(100, 205), 205.0f) << "open: y as it is";
    EXPECT_EQ(coll_snap_up_out_of_solid(100, 239.5f), 210.0f);
}

TEST_F(PlayerMoveTest, StripsClimbSlowerInTheirMiddleCodes)
{
    const struct {
        uint8_t code;
        float factor;
    } cases[] = {{10, 0.45f}, {24, 0.45f}, {17, 0.45f}, {9, 0.6f}, {25, 0.6f}, {2, 0.6f}, {0, 0.6f}};
    for (const auto& c : cases) {
        room.draw("a", {{'a', c.code}}, 5, 5);
        EXPECT_EQ(coll_player_speed_factor(55, 55), c.factor) << int(c.code);
    }
}

TEST_F(PlayerMoveTest, GroundUnderAStripTakesTheHighestOfItsProbesFromTheMapAlone)
{
    const struct {
        const char* picture;  // row 20 from column 10: probes at x 104, 114 and 123
        float y;
        bool found;
        float ground;
    } cases[] = {
        {"b..", 203, true, 204},  // 0x82 at l = 4, m = 3
        {"b..", 206, false, 206}, // below its surface there
        {"a..", 203, true, 205},  // 0x81: 9 - 4
        {"..#", 207, true, 200},
        {"a.#", 203, true, 200},  // the smallest wins
        {"...", 207, false, 207},
        {"x..", 203, true, 200},  // any other terrain
    };
    for (const auto& c : cases) {
        next_case();
        room.draw(c.picture, {{'a', 0x81}, {'b', 0x82}, {'x', 0xB7}}, 10, 20);
        float out = -1;
        EXPECT_EQ(coll_find_ground_under(104, c.y, &out), c.found) << c.picture << " at " << c.y;
        EXPECT_EQ(out, c.ground) << c.picture << " at " << c.y;
    }
    next_case();
    coll_dyngrid_fill(100, 200, 3, 1, 0x80);
    float out = 0;
    EXPECT_FALSE(coll_find_ground_under(104, 203, &out)) << "the dynamic grid is not read";
}

}  // namespace

namespace {

TEST_F(PlayerMoveTest, FeetRowOnASlopeWithoutASurfaceRuleKeepsTheFeetWhereTheyAre)
{
    for (uint8_t code : {uint8_t(0xA0), uint8_t(0x93), uint8_t(0xB1)}) {
        next_case();
        room.draw("sssss", {{'s', code}}, 8, 30);
        p->x = 81;
        p->y = 304 - 48;
        EXPECT_EQ(coll_player_feet_row_test(p, 19, 48, 90, 2.4f, 1.0f, 10, 29), 0.0f) << int(code);
        EXPECT_EQ(p->x, 81.0f) << "these codes do not tilt a move: it does not happen";
        EXPECT_EQ(p->y, 304.0f - 48) << int(code);
    }
}

}  // namespace
