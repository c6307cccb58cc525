// Solid boxes: the two lists and their turnover, the 50-box limit, the segment,
// point, topmost-crossing, ray and kind-11 queries with their order and results,
// the player's contact value, who stands on a span or a line, the load on a
// weighing span, and the creators that weighing tells apart.
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "creatures/behemoth.h"
#include "creatures/maskman.h"
#include "creatures/mudman_spawner.h"
#include "creatures/lizardman.h"
#include "gimmicks/tumbling_block.h"
#include "player/player.h"
#include "terrain_env.h"
#include "objects/object_types.h"

namespace {

// Checks how solid boxes answer the queries that movement and weighing rely on. Boxes added in a
// frame go into one of two lists, and a turnover makes that list the one the queries read while
// the other starts empty. The tests therefore add boxes, turn over, run a query and then read its
// answer from one shared result block, which has to be read before another query writes over it.
// The later tests leave the box lists aside: they place the player or register body hit boxes, and
// ask what stands on a span or line and how much it weighs.
struct SolidBoxTest : TerrainTest {
    static void add(float x, float y, float w, float h, Task* by, int32_t kind = 0, float carry_x = 0,
                    float carry_y = 0, float angle = 0)
    {
        // The angle moves from the helper's last argument to the fifth here. The two zeroes after
        // it leave the turn about the box's top-left corner; a test that needs another pivot
        // writes it into the record afterwards.
        coll_solidbox_add(x, y, w, h, angle, 0, 0, by, carry_x, carry_y, kind);
    }
    // The player as the queries know it: the task its creator made.
    Task* make_player(float x, float y)
    {
        Task* p = object_at(x, y, player_create);
        // The fall speed of the last move counts in the load on a span, so a value left over here
        // would make a standing player weigh as a landing one.
        player_state.last_dy = 0;
        return p;
    }
    // A reference into the shared block, not a copy: a test can also write a marker through it
    // before a query to see which slots the query leaves alone.
    CollQueryResult& r() { return *coll_result(); }
};

TEST_F(SolidBoxTest, BoxesAreSeenFromTheNextTurnoverUntilTheOneAfter)
{
    // Goes into the list being filled, which the queries do not read, so the point at the box's
    // centre still misses.
    add(100, 100, 20, 20, other);
    EXPECT_FALSE(coll_solidbox_hit_point(110, 110, nullptr)) << "not before the turnover";
    turn_over();
    EXPECT_TRUE(coll_solidbox_hit_point(110, 110, nullptr));
    // Filling the second list must not disturb the published one: the first box is still found and
    // the new one is not.
    add(300, 100, 20, 20, other);
    EXPECT_TRUE(coll_solidbox_hit_point(110, 110, nullptr)) << "a whole frame long";
    EXPECT_FALSE(coll_solidbox_hit_point(310, 110, nullptr));
    // The lists change places. The one that held the first box is emptied for refilling, so only
    // the box at 300 can be found now.
    turn_over();
    EXPECT_FALSE(coll_solidbox_hit_point(110, 110, nullptr));
    EXPECT_TRUE(coll_solidbox_hit_point(310, 110, nullptr));
    // Nothing was added since the last turnover, so an empty list is published. An owner has to
    // add its box again in every frame it is to stay solid.
    turn_over();
    EXPECT_FALSE(coll_solidbox_hit_point(310, 110, nullptr)) << "a box not registered again is gone";
}

TEST_F(SolidBoxTest, TheFiftyFirstBoxOfAFrameIsDropped)
{
    // The boxes are 10 wide and 12 apart, so 2 pixels lie between neighbours and a point can hit
    // only the box meant. The special kind lets the kind-11 probe below look for the dropped box
    // as well.
    for (int i = 0; i < 51; i++)
        add(float(i * 12), 200, 10, 10, other, SOLIDBOX_KIND_SPECIAL);
    turn_over();
    for (int i = 0; i < 50; i++)
        ASSERT_TRUE(coll_solidbox_hit_point(float(i * 12) + 5, 205, nullptr)) << i;
    // The centre of the box that was dropped, which would span 600 to 610. The last box kept,
    // number 49, ends at 598, so a hit here could come only from the 51st.
    const float x = 50 * 12 + 5;
    EXPECT_FALSE(coll_solidbox_hit_point(x, 205, nullptr));
    // From y 190 to 220, this line would cross both the top edge at 200 and the bottom edge at 210
    // if the box had been kept.
    EXPECT_FALSE(coll_solidbox_hit_rect_any(x, 190, 0, 30, nullptr));
    coll_player_solidbox_side_probe(x, 190, 0, 30, nullptr);
    EXPECT_EQ(r().word[CQ_FLAG_WORD], 0);
    // Runs from 598 to 608 and would cross the dropped box's left edge at 600. Box 49 has its left
    // edge at 588, behind the start, so it cannot answer instead.
    coll_player_probe_special_boxes(598, 205, 10, 0, nullptr, false);
    EXPECT_EQ(r().word[CQ_FLAG_WORD], 0);
}

TEST_F(SolidBoxTest, TheSegmentQueryReportsTheFirstBoxInListOrderAndItsFirstEdgeCrossed)
{
    Task* near_owner = object_at(0, 0);
    add(200, 80, 20, 40, other, 7, 1.5f, -2.0f);  // registered first, further along the segment
    add(100, 80, 20, 40, near_owner, 8);
    add(300, 300, 50, 50, near_owner);
    turn_over();

    // The segment runs along y 100 from x 0 to 300 and crosses both boxes at that height. The box
    // at 100 is nearer the start, but the one at 200 was registered first, so its left edge,
    // owner, kind and carry are reported.
    EXPECT_TRUE(coll_solidbox_hit_rect_any(0, 100, 300, 0, nullptr));
    EXPECT_EQ(r().slot[CQ_HIT_X].f, 200.0f);
    EXPECT_EQ(r().slot[CQ_HIT_Y].f, 100.0f);
    EXPECT_EQ(r().slot[CQ_CARRY_X].f, 1.5f);
    EXPECT_EQ(r().slot[CQ_CARRY_Y].f, -2.0f);
    EXPECT_EQ(r().slot[CQ_ANGLE].f, 0.0f);
    // The corners are x, y pairs in the order top left, top right, bottom left, bottom right; they
    // do not run around the outline.
    const float corners[8] = {200, 80, 220, 80, 200, 120, 220, 120};
    for (int k = 0; k < 8; k++)
        EXPECT_EQ(r().slot[CQ_HIT_CORNERS + k].f, corners[k]) << k;
    EXPECT_EQ(r().slot[CQ_HIT_KIND].i, 7);
    EXPECT_EQ(r().ref[CQ_OWNER_REF], other);
    EXPECT_EQ(r().word[CQ_FLAG_WORD], 1);

    // Entering through the left edge near the start and the top edge further on: the top wins.
    EXPECT_TRUE(coll_solidbox_hit_rect_any(290, 330, 30, -40, nullptr));
    // The segment goes from (290, 330) to (320, 290). It meets the left edge x 300 a third of the
    // way along, at y 316.7, and the top y 300 three quarters along, at x 290 + 22.5 = 312.5. The
    // edge order decides, not the distance.
    EXPECT_EQ(r().slot[CQ_HIT_X].f, 312.5f);
    EXPECT_EQ(r().slot[CQ_HIT_Y].f, 300.0f);

    // This segment passes below the boxes at y 80 to 120. The miss has to clear the flag, as a
    // caller would otherwise take the previous hit for a new one.
    EXPECT_FALSE(coll_solidbox_hit_rect_any(0, 200, 100, 0, nullptr));
    EXPECT_EQ(r().word[CQ_FLAG_WORD], 0);
}

TEST_F(SolidBoxTest, AnObjectNeverFindsItsOwnBoxes)
{
    add(100, 100, 40, 40, other, SOLIDBOX_KIND_SPECIAL);
    turn_over();
    EXPECT_FALSE(coll_solidbox_hit_point(120, 120, other));
    EXPECT_FALSE(coll_solidbox_hit_rect_any(120, 50, 0, 100, other));
    // The two probes for the player give their answer through the flag alone, so that is what is
    // checked. The line would cross the box's top at y 100 and its bottom at 140.
    coll_player_solidbox_side_probe(120, 50, 0, 100, other);
    EXPECT_EQ(r().word[CQ_FLAG_WORD], 0);
    coll_player_probe_special_boxes(50, 120, 100, 0, other, false);
    EXPECT_EQ(r().word[CQ_FLAG_WORD], 0);
    // A task that owns no box gets hits with the same point and segment, which shows that the
    // misses above came from ownership and not from the geometry.
    Task* someone = object_at(0, 0);
    EXPECT_TRUE(coll_solidbox_hit_point(120, 120, someone));
    EXPECT_TRUE(coll_solidbox_hit_rect_any(120, 50, 0, 100, someone));
}

TEST_F(SolidBoxTest, OnlyThePlayersQueriesLeaveTheirContactValueWithTheBoxOwner)
{
    Task* player = make_player(0, 0);
    add(100, 100, 40, 40, other);
    turn_over();
    Task* walker = object_at(0, 0);
    // The last argument is the contact value. The walker's segment does cross the top edge at y
    // 100, yet the owner's value stays 0 because the walker is not the player.
    coll_solidbox_hit_rect(120, 90, 0, 20, walker, 2);
    EXPECT_EQ(other->box_contact, 0);
    coll_solidbox_hit_rect(120, 90, 0, 20, player, 2);
    EXPECT_EQ(other->box_contact, 2);
    // At x 300 the segment passes no box, so the 5 goes nowhere and the owner keeps the 2 from the
    // hit before.
    coll_solidbox_hit_rect(300, 90, 0, 20, player, 5);
    EXPECT_EQ(other->box_contact, 2) << "a miss leaves it";
}

TEST_F(SolidBoxTest, PointsOnEdgesAndCornersAreInsideAndRotationTurnsTheBox)
{
    add(100, 100, 40, 20, other, 9);
    turn_over();
    // The box covers 100 to 140 by 100 to 120 with its borders included. A point on a border is
    // inside, and one a tenth of a pixel beyond any of the four sides is outside.
    const struct {
        float x, y;
        bool inside;
    } cases[] = {
        {100, 100, true},  {140, 120, true},  {120, 100, true},   {100, 110, true},  {120, 110, true},
        {99.9f, 110, false}, {140.1f, 110, false}, {120, 120.1f, false}, {120, 99.9f, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(coll_solidbox_hit_point(c.x, c.y, nullptr), c.inside) << "(" << c.x << ", " << c.y << ")";
    // The table ends with misses, so the point is asked for again to have a fresh hit in the
    // result block before its slots are read.
    ASSERT_TRUE(coll_solidbox_hit_point(120, 110, nullptr));
    const float corners[8] = {100, 100, 140, 100, 100, 120, 140, 120};
    for (int k = 0; k < 8; k++)
        EXPECT_EQ(r().slot[CQ_POINT_CORNERS + k].f, corners[k]) << k;
    // The hit names the list it was found in, which is the published one, opposite the list that
    // solidbox_index says is being filled. Together with the box number it identifies the record.
    EXPECT_EQ(r().slot[CQ_POINT_LIST].i, solidbox_index ^ 1);
    EXPECT_EQ(r().slot[CQ_POINT_BOX].i, 0);
    EXPECT_EQ(r().slot[CQ_POINT_KIND].i, 9);

    // A quarter turn clockwise about the top-left corner: the box hangs down from it.
    add(300, 100, 40, 20, other, 0, 0, 0, 90);
    turn_over();
    // Turned, the box covers x 280 to 300 and y 100 to 140. The first point lies in that area; the
    // second would be inside only if the turn were ignored.
    EXPECT_TRUE(coll_solidbox_hit_point(290, 130, nullptr));
    EXPECT_FALSE(coll_solidbox_hit_point(320, 110, nullptr));
    // Its first edge tested, C0-C1, is now its right side.
    EXPECT_TRUE(coll_solidbox_hit_rect_any(260, 135, 60, 0, nullptr));
    // Going right from x 260, the segment meets the side at 280 first, but the edge C0-C1 at 300
    // is tested earlier and wins. The tolerance allows for rounding in the rotation.
    EXPECT_NEAR(r().slot[CQ_HIT_X].f, 300.0f, 1e-3f);
}

// The queries keep what they computed for a box and pass over boxes far from the
// segment or point; their answers, the published slots and the matrix they leave
// are those of turning every box's corners for every query. Boxes of every kind
// (turned, thin, empty, inside out, far off) and lines of every kind (short, long,
// along an edge), with boxes that change between frames in the same slots.
TEST_F(SolidBoxTest, QueriesAnswerAsTurningEveryBoxForEveryQueryDoes)
{
    // px and py are the pivot's offset from the box's top-left corner, not a position in the room.
    struct Box {
        float x, y, w, h, angle, px, py;
    };
    // The plain reference computation. It also leaves this box's rotation in math_matrix and
    // math_pivot, and the comparisons below depend on that side effect.
    auto corners_of = [](const Box& b, Vec3 c[4]) {
        math_set_rotation_about(b.angle, b.x + b.px, b.y + b.py);
        Vec3 p[4] = {{b.x, b.y, 1}, {b.x + b.w, b.y, 1}, {b.x, b.y + b.h, 1}, {b.x + b.w, b.y + b.h, 1}};
        for (int i = 0; i < 4; i++)
            math_transform_point(&p[i], &c[i]);
    };
    // Corner pairs in the order the queries test edges: top, left, right, bottom. The reference
    // must keep this order, since the first edge crossed decides which hit is reported.
    constexpr int edges[4][2] = {{0, 1}, {0, 2}, {1, 3}, {2, 3}};
    // A crossing is signalled by a nonzero z in the hit. It is zeroed beforehand so that an
    // earlier result cannot pass for a crossing when the call writes nothing.
    auto cross = [](Vec3 a, Vec3 b, float x0, float y0, float x1, float y1, Vec3* hit) {
        *hit = {0, 0, 0};
        math_segment_intersect(hit, a.x, a.y, b.x, b.y, x0, y0, x1, y1);
        return hit->z != 0.0f;
    };
    // Compares bytes, so even 0 and -0 count as different and a matrix that is merely close does
    // not pass.
    auto same_matrix = [](const Mat3& m, const MathPivot& p) {
        return std::memcmp(&m, &math_matrix, sizeof m) == 0 && std::memcmp(&p, &math_pivot, sizeof p) == 0;
    };

    // A fixed seed makes the same boxes and lines on every run, so the frame and query numbers in
    // a failure are enough to reach the same case again.
    uint32_t seed = 12345;
    auto draw = [&seed](float lo, float hi) {
        seed = seed * 1103515245u + 12345u;
        return lo + (hi - lo) * float((seed >> 8) & 0xFFFF) / 65535.0f;
    };
    auto pick = [&draw](std::initializer_list<float> values) {
        // Taking 0.01 off keeps the index in range when draw returns its upper bound: with six
        // values the largest result is 5.99, which truncates to 5.
        return values.begin()[int(draw(0, float(values.size()) - 0.01f))];
    };
    // Frames alternate between the two lists and refill the same twelve slots with other boxes, so
    // anything a query kept for a slot's former box would give a wrong answer here.
    for (int frame = 0; frame < 40; frame++) {
        std::vector<Box> boxes;
        for (int i = 0; i < 12; i++) {
            // Zero widths and heights make empty boxes and negative ones turn them inside out. The
            // special angles and the -0.0 lie beside random ones because shortcuts for unturned
            // boxes are most likely to differ there.
            Box b{draw(0, 600), draw(0, 400), pick({0, 0.25f, 1, 20, 64, draw(-30, 200)}),
                  pick({0, 0.5f, 16, 40, draw(-30, 200)}), pick({0, 0, 90, 180, -0.0f, draw(-360, 360)}),
                  pick({0, 8, draw(-50, 50)}), pick({0, 8, draw(-50, 50)})};
            // The last box is sometimes placed very far away, where a test for distant boxes has
            // to pass over it without changing the answers for the others.
            if (i == 11)
                b.x = pick({2e6f, -3e5f, b.x});
            boxes.push_back(b);
            add(b.x, b.y, b.w, b.h, other, i, 0, 0, b.angle);
            // The helper adds boxes with a zero pivot, so the offset is written straight into the
            // record just added, the last one in the list being filled. This must happen before
            // the turnover.
            solidbox_current[solidbox_counts[solidbox_index] - 1].pivot_x = b.px;
            solidbox_current[solidbox_counts[solidbox_index] - 1].pivot_y = b.py;
        }
        turn_over();
        for (int q = 0; q < 60; q++) {
            SCOPED_TRACE(::testing::Message() << "frame " << frame << ", query " << q);
            const Box& near = boxes[size_t(draw(0, 11.99f))];
            // Three of the four choices put the start on or within 2 pixels of a box's unturned
            // sides, where inside and outside are easiest to get wrong. dx and dy can both be 0,
            // which gives a segment of no length.
            const float x = pick({draw(-100, 700), near.x, near.x + near.w, near.x + draw(-2, 2)});
            const float y = pick({draw(-100, 500), near.y, near.y + near.h, near.y + draw(-2, 2)});
            const float dx = pick({0, draw(-40, 40), draw(-2e4f, 2e4f)});
            const float dy = pick({0, 19.9f, draw(-40, 40), draw(-2e4f, 2e4f)});

            // The segment: the first box in list order and its first edge crossed.
            math_set_rotation_about(3, 1, 2);
            Mat3 m = math_matrix;
            MathPivot p = math_pivot;
            bool found = false;
            Vec3 first{}, c[4];
            // Stops after the first box crossed, so m and p end up as that box's rotation, or as
            // the last box's when nothing is crossed. The query has to leave the same.
            for (size_t i = 0; i < boxes.size() && !found; i++) {
                corners_of(boxes[i], c);
                m = math_matrix;
                p = math_pivot;
                for (const auto& e : edges)
                    if (!found && cross(c[e[0]], c[e[1]], x, y, x + dx, y + dy, &first))
                        found = true;
            }
            // Puts an unrelated rotation back, since the reference loop has just left the expected
            // one in place and the query would otherwise get it for free.
            math_set_rotation_about(3, 1, 2);
            ASSERT_EQ(coll_solidbox_hit_rect_any(x, y, dx, dy, nullptr), found) << x << ", " << y << " by " << dx << ", " << dy;
            EXPECT_TRUE(same_matrix(m, p));
            if (found) {
                EXPECT_EQ(r().slot[CQ_HIT_X].f, first.x);
                EXPECT_EQ(r().slot[CQ_HIT_Y].f, first.y);
            }

            // The topmost crossing of any box.
            found = false;
            Vec3 best{0, 0, 0};
            for (const Box& b : boxes) {
                corners_of(b, c);
                for (const auto& e : edges) {
                    Vec3 hit;
                    // The strict comparison keeps the earlier crossing when two share a y, which
                    // matters because x is compared too. Until a first one is found the limit is
                    // 10000, so a crossing at or below that height is not counted.
                    if (cross(c[e[0]], c[e[1]], x, y, x + dx, y + dy, &hit) && hit.y < (found ? best.y : 10000.0f)) {
                        best = hit;
                        found = true;
                    }
                }
            }
            // This search never stops early, so the rotation expected afterwards is the last
            // box's, whichever box was hit.
            m = math_matrix;
            p = math_pivot;
            coll_player_solidbox_side_probe(x, y, dx, dy, nullptr);
            EXPECT_EQ(r().word[CQ_FLAG_WORD], found ? 1 : 0);
            if (found) {
                EXPECT_EQ(r().slot[CQ_HIT_X].f, best.x);
                EXPECT_EQ(r().slot[CQ_HIT_Y].f, best.y);
            }
            EXPECT_TRUE(same_matrix(m, p));

            // The point: the first box whose corners hold it.
            int inside = -1;
            for (size_t i = 0; i < boxes.size() && inside < 0; i++) {
                corners_of(boxes[i], c);
                // The transformed corners are made flat to match the point, which is passed with z
                // 0.
                for (Vec3& v : c)
                    v.z = 0;
                if (math_point_between(c[0], c[1], c[2], c[3], {x, y, 0}))
                    inside = int(i);
            }
            m = math_matrix;
            p = math_pivot;
            ASSERT_EQ(coll_solidbox_hit_point(x, y, nullptr), inside >= 0) << x << ", " << y;
            EXPECT_TRUE(same_matrix(m, p));
            if (inside >= 0) {
                // The box number is the place in registration order, so where boxes overlap the
                // one added first is reported.
                EXPECT_EQ(r().slot[CQ_POINT_BOX].i, inside);
                for (int k = 0; k < 4; k++) {
                    EXPECT_EQ(r().slot[CQ_POINT_CORNERS + 2 * k].f, c[k].x);
                    EXPECT_EQ(r().slot[CQ_POINT_CORNERS + 2 * k + 1].f, c[k].y);
                }
            }
        }
    }
}

TEST_F(SolidBoxTest, TheSideProbeFindsTheTopmostCrossingOfAnyBox)
{
    add(100, 300, 40, 20, other);
    add(100, 200, 40, 20, other);
    add(300, 100, 40, 20, other);
    turn_over();
    // A marker in a slot this probe has no business with; it must still be there after the hit.
    r().slot[2].f = 77.0f;
    // Going up from y 400 to 100 at x 120, the line crosses 320, 300, 220 and 200. The answer is
    // 200, from the second box's top. The third box reaches higher but lies at x 300, off the
    // line.
    coll_player_solidbox_side_probe(120, 400, 0, -300, nullptr);
    EXPECT_EQ(r().word[CQ_FLAG_WORD], 1);
    EXPECT_EQ(r().slot[CQ_HIT_X].f, 120.0f);
    EXPECT_EQ(r().slot[CQ_HIT_Y].f, 200.0f) << "the smallest y, not the first box nor the nearest edge";
    EXPECT_EQ(r().slot[2].f, 77.0f) << "only slots 0, 1 and the flag are written";
    coll_player_solidbox_side_probe(200, 400, 0, -300, nullptr);
    EXPECT_EQ(r().word[CQ_FLAG_WORD], 0);
}

TEST_F(SolidBoxTest, TheRayLeavesByTheFirstEdgeCrossedInTestOrder)
{
    add(100, 100, 40, 40, other, 0, 0, 0);
    add(300, 100, 40, 40, other, 0, 0, 2);  // moving down 2 a frame
    turn_over();
    // The probe names its box by list and number, and the published list is the one not being
    // filled.
    const int list = solidbox_index ^ 1;
    const struct {
        int box;
        float x, y, dx, dy;
        int edge;
    } cases[] = {
        {0, 120, 120, 0, -1, SOLIDBOX_EDGE_TOP},   {0, 120, 120, 1, 0, SOLIDBOX_EDGE_RIGHT},
        {0, 120, 120, 0, 1, SOLIDBOX_EDGE_BOTTOM}, {0, 120, 120, -1, 0, SOLIDBOX_EDGE_LEFT},
        {0, 120, 50, 0, 1, SOLIDBOX_EDGE_TOP},  // from outside: in through the top, before the bottom
        {0, 50, 50, -1, 0, SOLIDBOX_EDGE_NONE},
        {1, 320, 120, 0, -1, SOLIDBOX_EDGE_BOTTOM},  // the carry turns the ray downward
        {1, 320, 120, 0, -3, SOLIDBOX_EDGE_TOP},
    };
    // The last two numbers of a case are a direction, not a distance: (0, -1) from y 120 still
    // reaches the top at 100. The box's carry is added to it, so on box 1 a dy of -1 becomes 1 and
    // goes down, while -3 becomes -1 and goes up.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "box " << c.box << " from (" << c.x << ", " << c.y << ") dir ("
                                          << c.dx << ", " << c.dy << ")");
        EXPECT_EQ(coll_player_solidbox_probe(list, c.box, c.x, c.y, c.dx, c.dy), c.edge);
        EXPECT_EQ(r().word[CQ_FLAG_WORD], c.edge ? 1 : 0);
    }
    coll_player_solidbox_probe(list, 1, 320, 120, 0, -1);
    // With the carry the ray leaves through the bottom, at 100 + 40, instead of the top at 100.
    EXPECT_EQ(r().slot[CQ_HIT_Y].f, 140.0f);
    EXPECT_EQ(r().slot[CQ_CARRY_Y].f, 2.0f);
    EXPECT_EQ(r().ref[CQ_OWNER_REF], other);
    // There are lists 0 and 1 with 50 boxes in them, so list 2, box 50 and box -1 are out of
    // range. They give no edge instead of reading outside the lists.
    EXPECT_EQ(coll_player_solidbox_probe(2, 0, 120, 120, 0, -1), SOLIDBOX_EDGE_NONE);
    EXPECT_EQ(coll_player_solidbox_probe(list, 50, 120, 120, 0, -1), SOLIDBOX_EDGE_NONE);
    EXPECT_EQ(coll_player_solidbox_probe(list, -1, 120, 120, 0, -1), SOLIDBOX_EDGE_NONE);
}

TEST_F(SolidBoxTest, SpecialProbesTestOneUnrotatedEdgeOfKindElevenBoxesAndTheLastCrossingWins)
{
    Task* mine = object_at(0, 0);
    add(100, 100, 20, 40, other, SOLIDBOX_KIND_SPECIAL);
    add(150, 100, 20, 40, other, 0);
    add(200, 100, 20, 40, other, SOLIDBOX_KIND_SPECIAL, 0, 0, 90);  // taken unrotated
    add(250, 100, 20, 40, mine, SOLIDBOX_KIND_SPECIAL);
    turn_over();
    // From x 50 to 280 against left edges, with the asker's own box left out: 100 and then 200 are
    // crossed and the later one stays. The kind-0 box at 150 is ignored.
    coll_player_probe_special_boxes(50, 120, 230, 0, mine, false);
    EXPECT_EQ(r().word[CQ_FLAG_WORD], 1);
    EXPECT_EQ(r().slot[CQ_HIT_X].f, 200.0f);
    // The last argument chooses the right edges instead, here 120 and 220. The third box is
    // measured as 200 to 220 although it was added with a quarter turn.
    coll_player_probe_special_boxes(50, 120, 230, 0, mine, true);
    EXPECT_EQ(r().slot[CQ_HIT_X].f, 220.0f);
    // With no asker nothing is left out, so the box at 250 takes part and its right edge at 270
    // comes last.
    coll_player_probe_special_boxes(50, 120, 230, 0, nullptr, true);
    EXPECT_EQ(r().slot[CQ_HIT_X].f, 270.0f);
    coll_player_probe_special_boxes(155, 120, 40, 0, nullptr, true);
    EXPECT_EQ(r().word[CQ_FLAG_WORD], 0) << "the kind-0 box is not tested";
}

TEST_F(SolidBoxTest, ThePlayerIsOnASpanWithItsFeetOnTheLineAndItsCentreInside)
{
    EXPECT_FALSE(coll_player_on_span(100, 200, 40)) << "no player";
    Task* player = make_player(0, 0);
    // The span runs from x 100 to 140 at y 200. The feet are 48 below the player's y, so 152
    // stands exactly on it; half a pixel deeper still counts, a whole one or any gap above does
    // not. The centre is x + 20 and must lie strictly between the ends: 80 gives 100 and fails, 81
    // gives 101 and holds.
    const struct {
        float px, py;
        bool on;
    } cases[] = {
        {81, 152, true}, {81, 152.5f, true}, {81, 153, false}, {81, 151.9f, false},
        {60, 152, false}, {80, 152, false}, {119, 152, true}, {120, 152, false},
    };
    for (const auto& c : cases) {
        player->x = c.px;
        player->y = c.py;
        EXPECT_EQ(coll_player_on_span(100, 200, 40), c.on) << "player at (" << c.px << ", " << c.py << ")";
    }
}

TEST_F(SolidBoxTest, ABodyIsOnALineWithinAPixelOfItsBottomAndItsCentreInside)
{
    // The bottom is y + h and may miss the line at 200 by less than a pixel either way: 180.9
    // gives 200.9 and counts, 181 gives 201 and does not. The centre, x + 10 here, must be
    // strictly inside, so 90 and 130 fail by landing on the ends 100 and 140.
    const struct {
        float x, y, w, h;
        int32_t category;
        bool on;
    } cases[] = {
        {110, 180, 20, 20, HITBOX_CREATURE_BODY, true},  {110, 180.9f, 20, 20, HITBOX_CREATURE_BODY, true},
        {110, 179.5f, 20, 20, HITBOX_CREATURE_BODY, true}, {110, 181, 20, 20, HITBOX_CREATURE_BODY, false},
        {110, 179, 20, 20, HITBOX_CREATURE_BODY, false}, {90, 180, 20, 20, HITBOX_CREATURE_BODY, false},
        {130, 180, 20, 20, HITBOX_CREATURE_BODY, false}, {110, 180, 20, 20, HITBOX_CREATURE_ATTACK, false},
    };
    for (const auto& c : cases) {
        hitbox_new_game();
        // A body far from the line comes first in the arrays, so the search has to go on past one
        // that does not match.
        hitbox_register(HITBOX_CREATURE_BODY, 0, 300, 100, 10, 10, other, 0, 0, 0);
        hitbox_register(c.category, 0, c.x, c.y, c.w, c.h, other, 0, 0, 0);
        EXPECT_EQ(hitbox_body_on_line(100, 200, 40), c.on)
            << "box (" << c.x << ", " << c.y << ") category " << c.category;
    }
}

TEST_F(SolidBoxTest, AWeighingSpanAddsThePlayerAndTheBodiesOfKnownWeights)
{
    // The span (100, 200, 40) weighs over (90, 199, 69, 2); its own boxes never count.
    Task* span = object_at(0, 0, behemoth_create);
    // At (100, 152) the feet are at 200 and the centre at 120, so the player stands on the span
    // unless a case moves it.
    Task* player = make_player(100, 152);
    Task* behemoth = object_at(0, 0, behemoth_create);
    Task* maskman = object_at(0, 0, maskman_create);
    Task* lizardman = object_at(0, 0, lizardman_create);
    Task* mudman = object_at(0, 0, mudman_spawner_create);
    Task* block = object_at(0, 0, gim_tumbling_block_create);
    Task* unknown = object_at(0, 0);
    // The box is 40 high, so from y 160 its bottom is at 200, inside the weighed strip from 199 to
    // 201. From 159 it ends at 199 and only touches the strip, which adds nothing.
    auto body = [](Task* t, float y = 160) { hitbox_register(HITBOX_CREATURE_BODY, 0, 110, y, 30, 40, t, 0, 0, 0); };
    // Loads are totals and include the player's 10 unless it is moved away. Falling at 3 adds 30
    // more, rising takes nothing off. A behemoth adds 50, or 75 with 0.5 in its float 3. The mask
    // man, lizard man and mud man add 26 between them, and the tumbling block 460 with the values
    // given.
    const struct {
        const char* what;
        std::function<void()> setup;
        float load;
    } cases[] = {
        {"the player standing", [] {}, 10},
        {"the player landing at 3 a frame", [] { player_state.last_dy = 3; }, 40},
        {"the player rising", [] { player_state.last_dy = -2; }, 10},
        {"with a behemoth resting on it", [&] { body(behemoth); }, 60},
        {"the behemoth loaded by its float 3", [&] { body(behemoth); behemoth->floats[3] = 0.5f; }, 85},
        {"a negative float 3 counts as 0", [&] { body(behemoth); behemoth->floats[3] = -4; }, 60},
        {"the span's own body", [&] { body(span); }, 10},
        {"a body that only touches", [&] { body(behemoth, 159); }, 10},
        {"a mask man, a lizard man and a mud man", [&] { body(maskman); body(lizardman); body(mudman); }, 36},
        {"a body of another creator", [&] { body(unknown); }, 10},
        {"a tumbling block", [&] { body(block); block->floats[5] = 30; block->floats[3] = 1; }, 470},
        {"a tumbling block lighter than nothing", [&] { body(block); block->floats[5] = -250; }, 10},
        {"the player off the span", [&] { player->x = 40; }, 0},
        {"the player landed on its box this frame", [&] { player->x = 40; span->box_contact = 2; }, 10},
        {"a contact below 2", [&] { player->x = 40; span->box_contact = 1; }, 0},
    };
    for (const auto& c : cases) {
        // The bodies registered for the previous case would otherwise still be weighed in this
        // one.
        hitbox_new_game();
        player->x = 100;
        player->y = 152;
        player_state.last_dy = 0;
        span->box_contact = 0;
        // Only these two tasks have floats changed by the cases. They are cleared before the setup
        // runs, so a case starts from the plain weight.
        for (Task* t : {behemoth, block})
            t->floats[3] = t->floats[5] = 0;
        c.setup();
        EXPECT_EQ(coll_player_on_object(span, 100, 200, 40), c.load) << c.what;
    }

    // Without a player its position, fall speed and contact are left out, and the behemoth's 50 is
    // the whole load.
    player_task = nullptr;
    hitbox_new_game();
    body(behemoth);
    EXPECT_EQ(coll_player_on_object(span, 100, 200, 40), 50.0f) << "no player: the bodies alone";
}

TEST_F(SolidBoxTest, CreatorsThatWeighingComparesAreTheirTypesOwnTableEntries)
{
    const struct {
        int type;
        TaskFn creator;
    } types[] = {
        {28, maskman_create}, {92, lizardman_create}, {124, mudman_spawner_create}, {126, behemoth_create},
        {172, gim_tumbling_block_create},
    };
    // Weighing knows a body by its task's creator alone. If two of these types shared a creator,
    // or one still had the pending one, they could not be told apart and would get the same
    // weight.
    for (const auto& a : types) {
        EXPECT_EQ(object_type_table[a.type], a.creator) << a.type;
        EXPECT_NE(a.creator, obj_type_pending_create) << a.type;
        for (const auto& b : types) {
            if (a.type != b.type) {
                EXPECT_NE(a.creator, b.creator) << a.type << " and " << b.type;
            }
        }
    }
}

}  // namespace
