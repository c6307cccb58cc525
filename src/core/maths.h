// The game's random generator, the current 2D transform and small geometry routines.
//
// Angles are degrees, 0 pointing up (towards smaller y) and growing clockwise: moving
// by angle a and distance d changes x by d*sin(a) and y by -d*cos(a).
#pragma once
#include <cstdint>

struct Vec3 {
    float x, y, z;
};

// 3 x 3, row order (m00 m01 m02 / m10 m11 m12 / m20 m21 m22), applied to column vectors (x, y, 1).
struct Mat3 {
    float m[9];
};

// What the two matrix setters were given, kept for the drawing code.
struct MathPivot {
    float x, y;
    float angle;  // radians
    float scale;
};

constexpr uint32_t MATH_SCRATCH_SIZE = 512;
constexpr int RNG_ORDER_MAX = 100;

// One 15-bit generator for the whole game; object code steps rng_state directly with
// the same formula as rng_next.
extern uint32_t rng_state;
extern uint32_t rng_start_seed;   // kept unchanged; entering an extra pack restarts from it
extern uint32_t rng_saved_state;  // a kept copy of the state...
extern uint8_t rng_saved;         // ...and whether one is kept
extern uint8_t rng_order[RNG_ORDER_MAX];
extern Mat3 math_matrix;
extern MathPivot math_pivot;
// Shared result block of the query functions (solid boxes, hit boxes, text
// measuring), valid until the next query. From the main heap, set by math_init.
extern void* math_scratch;

// Seeds the generator, resets the transform and allocates math_scratch (main_heap must exist).
void math_init(uint32_t seed);
// Start-up state of the module, for tests (math_scratch is forgotten, not freed).
void math_reset();

// A state kept aside (entering an extra pack keeps the base game's) goes back
// into rng_state and stops being kept; nothing while none is kept.
void rng_restore_saved();
int rng_next();
int rng_below(int n);
int rng_hash_mod(int x, int n);
uint8_t* rng_permutation(int first, int n);

void math_set_rotation_about(float angle, float px, float py);
void math_set_rotation_scale_about(float angle, float scale, float px, float py);
Mat3* math_mat3_mul(Mat3* a, Mat3* out, const Mat3* b);
// The point (its z set to 1) through the current matrix. Inline: turned quads
// take it four times each.
inline void math_transform_point(Vec3* point, Vec3* out)
{
    point->z = 1;
    const float* m = math_matrix.m;
    const Vec3 r = {m[0] * point->x + m[1] * point->y + m[2] * point->z,
                    m[3] * point->x + m[4] * point->y + m[5] * point->z,
                    m[6] * point->x + m[7] * point->y + m[8] * point->z};
    *out = r;
}

float math_vec3_cos(Vec3 a, Vec3 b);
bool math_point_between(Vec3 p, Vec3 d, Vec3 g, Vec3 q, Vec3 m);
bool math_rects_overlap(float x1, float y1, float w1, float h1, float x2, float y2, float w2, float h2);
void math_move_by_angle(float& x, float& y, float angle, float distance);
float math_turn_sign(float from, float to);
float math_reflect_angle(float a, float b);
void math_segment_intersect(Vec3* out, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                            float y4);
float math_min4(float a, float b, float c, float d);
float math_max4(float a, float b, float c, float d);
float math_sin_deg(float a);
float math_cos_deg(float a);
int math_digit_count(int n);
