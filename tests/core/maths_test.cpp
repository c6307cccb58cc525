/*
 * Checks the 2D matrix, vector, angle, collision and digit-count functions of the maths module
 * against results worked out by hand. The fixture gives the module a new heap and a fresh start
 * before a test and clears both afterwards. The two pivot tests write the shared math_matrix and
 * math_pivot through a setter and then push points through that matrix, so the setter has to run
 * first. The other tests pass their inputs as arguments, mostly from tables of cases that include
 * the boundary values.
 */
#include "core/maths.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "core/heap.h"

namespace {

class MathTest : public ::testing::Test {
protected:
    // Order matters: math_init takes its scratch block from main_heap, so the heap has to be
    // created first, and the resets come before both so that nothing is left from an earlier test.
    void SetUp() override {
        heap_reset_all();
        math_reset();
        main_heap = heap_create(0);
        math_init(1);
    }
    void TearDown() override {
        math_reset();
        heap_reset_all();
    }
};

// Builds an affine matrix row by row: m02 and m12 hold the translation and the last row is fixed
// at 0, 0, 1.
Mat3 rows(float m00, float m01, float m02, float m10, float m11, float m12) {
    return {{m00, m01, m02, m10, m11, m12, 0, 0, 1}};
}

// Sends a point through the current math_matrix, so a setter must have run before. The input z of
// 7 is there to show that math_transform_point overwrites it with 1 in the source point too, which
// makes the translation count in full.
Vec3 transformed(float x, float y) {
    Vec3 p{x, y, 7};
    Vec3 out{};
    math_transform_point(&p, &out);
    EXPECT_EQ(p.z, 1.0f);
    return out;
}

TEST_F(MathTest, Mat3MulAppliesTheFirstOperandFirst) {
    Mat3 translate = rows(1, 0, 5, 0, 1, 0);
    Mat3 scale = rows(2, 0, 0, 0, 2, 0);
    Mat3 out{};
    // The result goes to the middle argument and the first operand's address is returned.
    // Translating by 5 and then doubling gives an x offset of 10; the opposite order would leave
    // it at 5.
    EXPECT_EQ(math_mat3_mul(&translate, &out, &scale), &translate);
    const Mat3 want = rows(2, 0, 10, 0, 2, 0);  // scale . translate
    for (int i = 0; i < 9; i++) EXPECT_EQ(out.m[i], want.m[i]) << i;
    // The result may replace an operand.
    math_mat3_mul(&translate, &translate, &scale);
    for (int i = 0; i < 9; i++) EXPECT_EQ(translate.m[i], want.m[i]) << i;
}

// Angles grow clockwise on a y-down screen: a point right of the pivot turns to below it.
TEST_F(MathTest, RotationAboutAPivot) {
    math_set_rotation_about(90, 10, 0);
    // The offset from the pivot is (10, 0); a quarter turn makes it (0, 10), and adding the pivot
    // back gives (10, 10).
    Vec3 right = transformed(20, 0);
    EXPECT_NEAR(right.x, 10, 1e-5);
    EXPECT_NEAR(right.y, 10, 1e-5);
    EXPECT_EQ(right.z, 1.0f);
    Vec3 pivot = transformed(10, 0);
    EXPECT_NEAR(pivot.x, 10, 1e-5);
    EXPECT_NEAR(pivot.y, 0, 1e-5);
    // The setter also records its parameters in math_pivot, with the angle converted from degrees
    // to radians and the scale set to 1.
    EXPECT_EQ(math_pivot.x, 10.0f);
    EXPECT_EQ(math_pivot.y, 0.0f);
    EXPECT_NEAR(math_pivot.angle, M_PI / 2, 1e-6);
    EXPECT_EQ(math_pivot.scale, 1.0f);
    EXPECT_EQ(math_matrix.m[6], 0.0f);
    EXPECT_EQ(math_matrix.m[8], 1.0f);
}

TEST_F(MathTest, RotationAndScaleAboutAPivot) {
    math_set_rotation_scale_about(0, 2, 10, 20);
    // The offset (1, 2) from the pivot doubles to (2, 4), giving (12, 24). With no rotation the
    // result is exact, so no tolerance is needed.
    Vec3 p = transformed(11, 22);
    EXPECT_EQ(p.x, 12.0f);
    EXPECT_EQ(p.y, 24.0f);

    math_set_rotation_scale_about(90, 2, 10, 0);
    // The offset (10, 0) doubles to (20, 0) and turns to (0, 20), which lands on (10, 20).
    p = transformed(20, 0);
    EXPECT_NEAR(p.x, 10, 1e-5);
    EXPECT_NEAR(p.y, 20, 1e-5);
    EXPECT_EQ(math_pivot.scale, 2.0f);
    EXPECT_NEAR(math_pivot.angle, M_PI / 2, 1e-6);
}

TEST_F(MathTest, VectorCosine) {
    EXPECT_FLOAT_EQ(math_vec3_cos({1, 0, 0}, {0, 2, 0}), 0);
    EXPECT_FLOAT_EQ(math_vec3_cos({1, 0, 0}, {-3, 0, 0}), -1);
    EXPECT_FLOAT_EQ(math_vec3_cos({1, 1, 0}, {2, 2, 0}), 1);
    // The dot product is 6 and the lengths are 2 and 3 * sqrt(2), so the cosine is 1 / sqrt(2).
    // Lengths must cancel out, as they do in the cases above.
    EXPECT_FLOAT_EQ(math_vec3_cos({0, 0, 2}, {0, 3, 3}), std::sqrt(0.5f));
}

TEST_F(MathTest, PointBetweenTellsInsideARectangle) {
    const Vec3 p{0, 0, 0}, d{10, 0, 0}, g{0, 10, 0}, q{10, 10, 0};
    struct Case {
        float x, y;
        bool inside;
    };
    // Points on an edge count as inside: (10, 5) passes while (11, 5) fails.
    const Case cases[] = {
        {5, 5, true},   {5, 0, true},  {10, 5, true},  {11, 5, false},
        {-1, 5, false}, {5, 11, false}, {5, -1, false}, {-1, -1, false},
    };
    for (const Case& c : cases) EXPECT_EQ(math_point_between(p, d, g, q, {c.x, c.y, 0}), c.inside) << c.x << "," << c.y;
}

TEST_F(MathTest, RectanglesThatOnlyTouchDoNotOverlap) {
    struct Case {
        float x2, y2, w2, h2;
        bool overlap;
    };
    // Against (0, 0, 10, 10).
    const Case cases[] = {
        {10, 0, 10, 10, false}, {-10, 0, 10, 10, false}, {0, 10, 10, 10, false}, {0, -10, 10, 10, false},
        {9, 9, 10, 10, true},   {-9, -9, 10, 10, true},  {2, 2, 1, 1, true},     {-5, -5, 30, 30, true},
    };
    // Overlap needs a shared area: x = 10 meets the right edge and fails, while (9, 9) shares a 1
    // by 1 corner and passes. Full containment counts in both directions.
    for (const Case& c : cases) {
        EXPECT_EQ(math_rects_overlap(0, 0, 10, 10, c.x2, c.y2, c.w2, c.h2), c.overlap) << c.x2 << "," << c.y2;
    }
}

// The direction is cut to four decimals, so right angles move exactly along one axis.
TEST_F(MathTest, MoveByAngle) {
    struct Case {
        float angle, distance, dx, dy;
    };
    // Angle 0 points up the screen, towards smaller y, and 90 points right. The cut comes before
    // the multiplication, so 45 degrees over a distance of 3 moves 0.7071 * 3 on both axes.
    const Case cases[] = {
        {90, 2, 2, 0}, {0, 3, 0, -3}, {180, 1, 0, 1}, {270, 4, -4, 0}, {45, 1, 0.7071f, -0.7071f}, {45, 3, 0.7071f * 3, -0.7071f * 3},
    };
    for (const Case& c : cases) {
        // x and y are changed in place, so they start afresh for each case.
        float x = 100, y = 50;
        math_move_by_angle(x, y, c.angle, c.distance);
        EXPECT_EQ(x, 100 + c.dx) << c.angle;
        EXPECT_EQ(y, 50 + c.dy) << c.angle;
    }
}

TEST_F(MathTest, TurnSign) {
    struct Case {
        float from, to, sign;
    };
    // Equal angles give 0 and a rise of exactly 180 still gives 1. A rise of more than 180 gives
    // -1, as from 0 to 270, and so do the falls listed here, 350 to 10 among them.
    const Case cases[] = {
        {0, 90, 1},   {90, 0, -1},  {10, 350, -1}, {350, 10, -1},
        {45, 45, 0},  {0, 270, -1}, {0, 180, 1},   {180, 0, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(math_turn_sign(c.from, c.to), c.sign) << c.from << "->" << c.to;
}

TEST_F(MathTest, ReflectAngleTruncatesCutsTo16BitsAndKeepsTheDividendSign) {
    struct Case {
        float a, b, want;
    };
    // The wanted values follow 2 * b + 900 - a, held in 16 bits and then taken % 360. For 30 and
    // 90 that is 1050, which leaves 330; -24636 leaves -156, since the remainder keeps its sign.
    const Case cases[] = {
        {30, 90, 330},
        {30.9f, 90.7f, 330},
        {1000, 0, -100},    // 900 + 180 - 1000
        {0, 20000, -156},   // 40900 is -24636 in 16 bits
    };
    for (const Case& c : cases) EXPECT_EQ(math_reflect_angle(c.a, c.b), c.want) << c.a << "," << c.b;
}

TEST_F(MathTest, SegmentIntersection) {
    struct Case {
        float x1, y1, x2, y2, x3, y3, x4, y4;
        bool hit;
        float x, y;
    };
    // t runs along the second segment and must lie above 0 and at most 1. From y = -5 to y = -1
    // the line y = 0 would be reached at t = 5 / 4, so that case misses.
    const Case cases[] = {
        {0, 0, 10, 0, 5, -5, 5, 5, true, 5, 0},
        {0, 0, 10, 0, 5, 5, 5, -5, true, 5, 0},
        {0, 0, 10, 10, 0, 10, 10, 0, true, 5, 5},
        {0, 0, 10, 0, 5, -5, 5, 0, true, 5, 0},      // ends on the line: t = 1
        {0, 0, 10, 0, 5, 0, 5, 5, false, 0, 0},      // starts on it: t = 0
        {0, 0, 10, 0, 5, -5, 5, -1, false, 0, 0},    // stops short
        {0, 0, 10, 0, 10, -5, 10, 5, true, 10, 0},   // at the first segment's end
        {0, 0, 10, 0, 15, -5, 15, 5, false, 0, 0},   // on the line, past the end
        {0, 0, 10, 0, 0, 1, 10, 1, false, 0, 0},     // parallel
        {3, 3, 3, 3, 0, 0, 6, 6, false, 0, 0},       // no line at all
    };
    for (const Case& c : cases) {
        // z reports the outcome, 1 for a hit and 0 for a miss, and its start value of 5 shows that
        // it is written in both cases. The -99 values show that a miss leaves x and y alone.
        Vec3 out{-99, -99, 5};
        math_segment_intersect(&out, c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4);
        if (c.hit) {
            EXPECT_EQ(out.z, 1.0f) << c.x3 << "," << c.y3;
            EXPECT_FLOAT_EQ(out.x, c.x);
            EXPECT_FLOAT_EQ(out.y, c.y);
        } else {
            EXPECT_EQ(out.z, 0.0f) << c.x3 << "," << c.y3;
            EXPECT_EQ(out.x, -99.0f);
            EXPECT_EQ(out.y, -99.0f);
        }
    }
}

TEST_F(MathTest, MinAndMaxOfFour) {
    const float v[4] = {3, -2, 7, 1};
    for (int r = 0; r < 4; r++) {
        // Rotating the list puts the smallest and the largest value in each of the four argument
        // positions once.
        float a = v[r], b = v[(r + 1) % 4], c = v[(r + 2) % 4], d = v[(r + 3) % 4];
        EXPECT_EQ(math_min4(a, b, c, d), -2.0f);
        EXPECT_EQ(math_max4(a, b, c, d), 7.0f);
    }
}

TEST_F(MathTest, DigitCount) {
    struct Case {
        int n, digits;
    };
    // Zero has one digit and a minus sign is not counted. INT_MIN matters because its magnitude
    // does not fit in an int, so plain negation would overflow.
    const Case cases[] = {{0, 1},  {9, 1},     {-9, 1},       {10, 2},       {-10, 2},
                          {100, 3}, {99999, 5}, {INT_MAX, 10}, {INT_MIN, 10}};
    for (const Case& c : cases) EXPECT_EQ(math_digit_count(c.n), c.digits) << c.n;
}

}  // namespace
