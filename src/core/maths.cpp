/*
 * Supplies a repeatable 15-bit random sequence, one current 2D transform and geometry helpers that
 * work on their arguments alone. Random draws advance a single shared state, so the number and
 * order of draws decide what later draws return. The rotation setters replace the shared matrix
 * and pivot together, and math_transform_point reads that matrix, so the setter must run before
 * the points it is meant for. math_init seeds the state and takes the scratch block from the main
 * heap.
 */
#include "core/maths.h"

#include <cmath>
#include <cstring>

#include "core/heap.h"

namespace {

constexpr float DEG_TO_RAD = 3.14159265358979f / 180.0f;
constexpr Mat3 MAT3_IDENTITY = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};

// The mask keeps the low 15 bits, so unsigned wrap-around in the product does no harm and only a
// seed's low 15 bits count. With this multiplier and increment all 32768 states appear before one
// repeats.
uint32_t rng_step(uint32_t x) { return (x * 109 + 1021) & 0x7FFF; }

// The second, unstored step of rng_below and rng_hash_mod: note 32767, not 32768.
uint32_t rng_scramble(uint32_t x, uint32_t n) {
    // A draw below nothing has only one sensible answer, and must not divide by zero.
    if (n == 0) return 0;
    return ((x * 109 + 1021) % 32767) % n;
}

Mat3 mat3_rows(float m00, float m01, float m02, float m10, float m11, float m12) {
    return {{m00, m01, m02, m10, m11, m12, 0, 0, 1}};
}

}  // namespace

uint32_t rng_state = 0;
uint32_t rng_start_seed = 0;
uint32_t rng_saved_state = 0;
uint8_t rng_saved = 0;
uint8_t rng_order[RNG_ORDER_MAX] = {};
Mat3 math_matrix = MAT3_IDENTITY;
MathPivot math_pivot = {0, 0, 0, 1};
void* math_scratch = nullptr;

void math_init(uint32_t seed) {
    rng_state = seed;
    rng_start_seed = seed;
    rng_saved_state = seed;
    rng_saved = 0;
    math_matrix = MAT3_IDENTITY;
    math_pivot = {0, 0, 0, 1};
    math_scratch = heap_alloc(main_heap, MATH_SCRATCH_SIZE);
}

void math_reset() {
    rng_state = 0;
    rng_start_seed = 0;
    rng_saved_state = 0;
    rng_saved = 0;
    std::memset(rng_order, 0, sizeof rng_order);
    math_matrix = MAT3_IDENTITY;
    math_pivot = {0, 0, 0, 1};
    math_scratch = nullptr;
}

void rng_restore_saved() {
    if (!rng_saved)
        return;
    rng_state = rng_saved_state;
    rng_saved = 0;
}

int rng_next() {
    rng_state = rng_step(rng_state);
    return int(rng_state);
}

// Steps the state once and scrambles a copy, giving 0 to n-1. From state 0 the new state is 1021;
// 1021 * 109 + 1021 = 112310, which leaves 14009 modulo 32767, so n = 10 gives 9.
int rng_below(int n) {
    rng_state = rng_step(rng_state);
    return int(rng_scramble(rng_state, uint32_t(n)));
}

// Leaves rng_state alone: the same x and n give the same answer, and no later draw shifts.
int rng_hash_mod(int x, int n) { return int(rng_scramble(uint32_t(x), uint32_t(n))); }

// Puts first at the front, then draws the other numbers below n without replacement. With first in
// range this costs n-1 draws, the forced last one included. The result is the shared rng_order,
// overwritten by the next call; entries past the new order keep their old values.
uint8_t* rng_permutation(int first, int n) {
    // The table holds 100 numbers: a longer order is cut there.
    if (n > RNG_ORDER_MAX) n = RNG_ORDER_MAX;
    uint8_t remaining[RNG_ORDER_MAX];
    int left = 0;
    for (int i = 0; i < n; i++) {
        if (i != first) remaining[left++] = uint8_t(i);
    }
    int count = 0;
    rng_order[count++] = uint8_t(first);
    while (left > 0 && count < RNG_ORDER_MAX) {
        int pick = rng_below(left);
        rng_order[count++] = remaining[pick];
        // Closes the gap so that the unpicked numbers stay contiguous in remaining[0..left-1].
        std::memmove(remaining + pick, remaining + pick + 1, size_t(left - pick - 1));
        left--;
    }
    return rng_order;
}

// Computes b . a, so b acts on a point after a does. The local result lets out be the same matrix
// as a or b. The return value is a, not out.
Mat3* math_mat3_mul(Mat3* a, Mat3* out, const Mat3* b) {
    Mat3 r;
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            r.m[i * 3 + j] = b->m[i * 3 + 0] * a->m[0 * 3 + j] + b->m[i * 3 + 1] * a->m[1 * 3 + j] +
                             b->m[i * 3 + 2] * a->m[2 * 3 + j];
        }
    }
    *out = r;
    return a;
}

void math_set_rotation_about(float angle, float px, float py) {
    float a = angle * DEG_TO_RAD;
    float c = std::cos(a);
    float s = std::sin(a);
    // T(p) . R . T(-p) multiplied out; the third column keeps the pivot fixed. For 90 degrees
    // about (10, 0) it is (10, -10), and (10, 0) maps to itself.
    math_matrix = mat3_rows(c, -s, px - px * c + py * s, s, c, py - px * s - py * c);
    math_pivot = {px, py, a, 1};
}

// Scaling happens while the pivot sits at the origin, so the pivot does not move: with angle 0,
// scale 2 and pivot (10, 0), the point (11, 0) goes to (1, 0), (2, 0), then (12, 0).
void math_set_rotation_scale_about(float angle, float scale, float px, float py) {
    float a = angle * DEG_TO_RAD;
    float c = std::cos(a);
    float s = std::sin(a);
    Mat3 to_origin = mat3_rows(1, 0, -px, 0, 1, -py);
    Mat3 rotate = mat3_rows(c, -s, 0, s, c, 0);
    Mat3 scaling = mat3_rows(scale, 0, 0, 0, scale, 0);
    Mat3 back = mat3_rows(1, 0, px, 0, 1, py);
    Mat3 m = to_origin;
    math_mat3_mul(&m, &m, &rotate);   // R . T(-p)
    math_mat3_mul(&m, &m, &scaling);  // S . R . T(-p)
    math_mat3_mul(&m, &m, &back);     // T(p) . S . R . T(-p)
    math_matrix = m;
    math_pivot = {px, py, a, scale};
}

// A zero-length vector gives 0/0, a NaN, which is not below 0, so math_point_between accepts m
// lying on p or q.
float math_vec3_cos(Vec3 a, Vec3 b) {
    float dot = a.x * b.x + a.y * b.y + a.z * b.z;
    float la = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    float lb = std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z);
    return dot / (la * lb);
}

bool math_point_between(Vec3 p, Vec3 d, Vec3 g, Vec3 q, Vec3 m) {
    auto sub = [](Vec3 u, Vec3 v) { return Vec3{u.x - v.x, u.y - v.y, u.z - v.z}; };
    if (math_vec3_cos(sub(m, p), sub(d, p)) < 0) return false;
    if (math_vec3_cos(sub(m, p), sub(g, p)) < 0) return false;
    if (math_vec3_cos(sub(m, q), sub(d, q)) < 0) return false;
    if (math_vec3_cos(sub(m, q), sub(g, q)) < 0) return false;
    return true;
}

// Strict comparisons: rectangles that merely share an edge do not overlap.
bool math_rects_overlap(float x1, float y1, float w1, float h1, float x2, float y2, float w2, float h2) {
    return x2 + w2 > x1 && x2 < x1 + w1 && y1 < y2 + h2 && y2 < y1 + h1;
}

void math_move_by_angle(float& x, float& y, float angle, float distance) {
    // The direction is quantised to four decimals.
    auto quantise = [](float v) { return float(int16_t(int(v * 10000.0f))) / 10000.0f; };
    x += quantise(math_sin_deg(angle)) * distance;
    y -= quantise(math_cos_deg(angle)) * distance;
}

float math_turn_sign(float from, float to) {
    if (from == to) return 0;
    float c = to + (180 - from);
    if (c > 360) c -= 360;
    return c > 180 ? 1.0f : -1.0f;
}

float math_reflect_angle(float a, float b) {
    int ia = int(a);
    int ib = int(b);
    // The added 360, doubled, leaves the remainder unchanged but keeps the sum positive for angles
    // from 0 to 359. With a = 0 and b = 45 the sum is 990, giving 270.
    int16_t v = int16_t(2 * (ib + 360) + 180 - ia);
    return float(v % 360);
}

void math_segment_intersect(Vec3* out, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                            float y4) {
    out->z = 0;
    float nx = y2 - y1;
    float ny = x1 - x2;
    float len = std::sqrt(nx * nx + ny * ny);
    if (len != 0) {
        nx /= len;
        ny /= len;
    }
    // Signed distances of the second segment's ends from the line.
    float d3 = nx * (x3 - x1) + ny * (y3 - y1);
    float d4 = nx * (x4 - x1) + ny * (y4 - y1);
    float denom = d3 - d4;
    if (denom == 0) return;  // parallel, or no line at all
    float t = d3 / denom;
    // The second segment's start touching the line is a miss, its end a hit. On a miss only z is
    // written.
    if (!(t > 0 && t <= 1)) return;
    float X = x3 + (x4 - x3) * t;
    float Y = y3 + (y4 - y3) * t;
    // The vectors from the hit to both ends of the first segment point the same way only when it
    // lies outside that segment; the ends themselves count as hits.
    if ((X - x1) * (X - x2) + (Y - y1) * (Y - y2) > 0) return;
    *out = {X, Y, 1};
}

float math_min4(float a, float b, float c, float d) {
    float m = a;
    if (b < m) m = b;
    if (c < m) m = c;
    if (d < m) m = d;
    return m;
}

float math_max4(float a, float b, float c, float d) {
    float m = a;
    if (b > m) m = b;
    if (c > m) m = c;
    if (d > m) m = d;
    return m;
}

float math_sin_deg(float a) { return std::sin(a * DEG_TO_RAD); }

float math_cos_deg(float a) { return std::cos(a * DEG_TO_RAD); }

// The sign is not counted, and 0 has one digit: -250 goes through -25 and -2 to 0, giving 3.
int math_digit_count(int n) {
    int count = 1;
    while ((n /= 10) != 0) count++;
    return count;
}
