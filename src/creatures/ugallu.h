// The ugallu (object type 134): a large winged lion-demon drawn as a model
// animation of set 159 ("anime/ugallu.mdd"). It takes shape out of white light,
// moves between seven perches of its screen by arcs, hops and drops, and now and
// then charges up and dashes across the screen and back, a trail of flames (in
// this file) riding its body. The shield can stop a dash. Bound to item 63: without
// it the defeat is not final. Game thread only.
//
// Placement parameters: p0 first drop's amount, p1 its kind, p2 speed level
// (f = 1.75 - 0.25 (p2 + 1), dash speed (p2 + 1) x 5.25, hover (8 - p2) x 2
// frames), p3 life, p5 contact damage and the second drop's experience, p7 the
// dash's damage, p8 the screen crossings of a dash.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    UGALLU_SET = 159,
    UGALLU_CELL_FLAME = 20,  // 20..22
    UGALLU_PERCHES = 7,
    UGALLU_BODY_LENGTH = 200,
};

// Sequences: each a pair, the first facing left, the second facing right.
enum : uint16_t {
    UGALLU_SEQ_HOVER = 0,
    UGALLU_SEQ_FLIGHT = 2,
    UGALLU_SEQ_CHARGE = 4,
    UGALLU_SEQ_DASH = 6,
    UGALLU_SEQ_RETURN = 8,
    UGALLU_SEQ_TURN_RIGHT = 10,  // turning toward the right, then the left
    UGALLU_SEQ_TURN_LEFT = 11,
    UGALLU_SEQ_DEFEAT = 12,
    UGALLU_SEQ_BODY_POSES = 14,
};

enum : int {
    UGALLU_PTR_MODEL = 0,
    UGALLU_PTR_PROXY = 1,
};

enum : int {
    UGALLU_WORK_CELL_TIMER = 0,
    UGALLU_WORK_HOVER = 1,  // the hover counter; the return's sub-step
    UGALLU_WORK_H = 2,
    UGALLU_WORK_PERCH = 3,
    UGALLU_WORK_TWEEN = 4,  // the sequence-change tween
    UGALLU_WORK_ARC_TIME = 5,
    UGALLU_WORK_CROSSINGS = 6,
    UGALLU_WORK_CROSSINGS_MAX = 7,  // p8 - 1
    UGALLU_WORK_FLAME_STEP = 8,
    UGALLU_WORK_FLAME_TIMER = 9,
    UGALLU_WORK_FLAMES = 10,
    UGALLU_WORK_DASH_FRAMES = 11,
    UGALLU_WORK_FRAME = 12,  // the key of the body's pose sequence
    UGALLU_WORK_FIRST = 13,  // the defeat's first update still to come
    UGALLU_WORK_SLOTS = 14,
};

enum : int {
    UGALLU_FLOAT_F = 0,
    UGALLU_FLOAT_D = 1,
    UGALLU_FLOAT_HEADING = 2,
    UGALLU_FLOAT_A = 3,
    UGALLU_FLOAT_B = 4,
    UGALLU_FLOAT_TX = 5,
    UGALLU_FLOAT_TY = 6,
    UGALLU_FLOAT_SPEED = 7,  // horizontal (arc) or vertical (hop, drop)
    UGALLU_FLOAT_VERTEX = 8,  // the arc's vertex x, or the swoop speed
    UGALLU_FLOAT_SLOTS = 9,
};

enum : int32_t {
    UGALLU_APPEARING = 0,
    UGALLU_HOVERING = 1,
    UGALLU_ARCING = 2,
    UGALLU_HOPPING = 3,
    UGALLU_DROPPING = 4,
    UGALLU_PERCHED = 5,
    UGALLU_CHARGING = 6,
    UGALLU_DASHING = 7,
    UGALLU_RETURNING = 8,
    UGALLU_BLOCKED = 9,
    UGALLU_DEFEATED = 10,
    UGALLU_FADING = 11,
};

// The way to the next perch.
enum class UgalluMove : uint8_t { arc, hop, drop };
struct UgalluPerchMove {
    int32_t perch;
    UgalluMove move;
};
// The next perch from perch p for the draw r, facing right or not.
UgalluPerchMove ugallu_next_perch(int32_t p, int r, bool right);
// The perch-1 draw: one generator step, its low three bits scrambled.
int ugallu_perch1_draw();
// The arc through (sx, sy) and (tx, ty): y = a (v - x)^2 + b.
struct UgalluArc {
    float v, a, b;
};
UgalluArc ugallu_arc(float sx, float sy, float tx, float ty);
// The dash heading (radians) toward the player, within the facing's clamps.
float ugallu_aim_angle(float dx, float dy, bool right);

void ugallu_create(Task* t);
bool ugallu_update(Task* t);
bool ugallu_hit(Task* t);
void ugallu_post_update(Task* t);
void ugallu_draw(Task* t);
void ugallu_aim_dash(Task* t);
void ugallu_start_return(Task* t);
void ugallu_pick_part2_pose(Task* t);

// ---- the flames ----

// Int arguments: the flame's index, the dash's frame count (the fade delay), the
// cell variant; the ugallu as pointer.
enum : int {
    UGALLU_FLAME_WORK_TIMER = 0,
    UGALLU_FLAME_WORK_DELAY = 1,
    UGALLU_FLAME_WORK_SERIAL = 2,
    UGALLU_FLAME_FLOAT_LEFT = 0,
    UGALLU_FLAME_FLOAT_RIGHT = 1,
    UGALLU_FLAME_FLOAT_DY = 2,
};

enum : int32_t {
    UGALLU_FLAME_FADING_IN = 0,
    UGALLU_FLAME_RIDING = 1,
    UGALLU_FLAME_FADING = 2,
    UGALLU_FLAME_ORPHANED = 3,
};

// The flames of one dash step (0..5) spawned along the body.
void ugallu_spawn_flames(Task* t, int32_t step);

void ugallu_flame_create(Task* t);
bool ugallu_flame_update(Task* t);
void ugallu_flame_draw(Task* t);
void ugallu_flame_follow(Task* flame, const Task* ugallu);
