// The condor (object type 24): a large bird that circles on a flat ellipse about
// its home point (one way along the lower arc, back along the upper), and after a
// random number of half-circles dives straight at the player when the player is
// ahead of it and below, then climbs back to the middle of its arc and circles on.
// It ignores terrain. Drawn from animation set 12: cells 0..2 the circling poses,
// 3 diving (turned to its travel angle), 4..6 the climb's flaps, 7 defeated.
// Game thread only.
//
// Placement parameters: p0 facing (non-zero: starts right, mirrored; it also
// picks the pose table), p1 drop kind, p2 strength level s (circling 1.25 x
// (s + 1), flap delay 8 - s; below 0 taken as 0), p3 the ellipse's half-width w
// (fitted so the ellipse about the placement's screen x stays within 0..580, and
// at least 1), p4 life, p5 contact damage circling and climbing, p6 contact
// damage diving, p7 the drop's value.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    CONDOR_SET = 12,
    CONDOR_WORK_FLAP_DELAY = 2,
    CONDOR_WORK_HALF_WIDTH_SQ = 3,
    CONDOR_WORK_UPPER_ARC = 4,   // 0 the lower arc, 1 the upper
    CONDOR_WORK_HALF_CIRCLES = 5,  // left before a dive may start
    CONDOR_WORK_ROTATION = 6,    // the draw's turn, whole degrees
    CONDOR_FLOAT_OFFSET_X = 0,   // the draw offset
    CONDOR_FLOAT_OFFSET_Y = 1,
    CONDOR_FLOAT_SPEED = 2,  // circling speed
    CONDOR_FLOAT_HOME_X = 3,
    CONDOR_FLOAT_HOME_Y = 4,
    CONDOR_FLOAT_POSE_EDGE = 5,   // 0.75 w
    CONDOR_FLOAT_POSE_EDGE_LEFT = 6,  // -0.75 w
    CONDOR_FLOAT_ALONG = 7,       // F, the offset along the ellipse (-w..w)
    CONDOR_FLOAT_TARGET_Y = 8,    // the dive's target height
    CONDOR_FLOAT_ANGLE = 9,       // the travel angle, radians from +x toward +y
    CONDOR_FLOAT_DIVE_SPEED = 10,
    CONDOR_FLOAT_FULL_TURN = 11,  // 2 pi
    CONDOR_FLOAT_VX = 13,
    CONDOR_FLOAT_VY = 14,
    CONDOR_DIVE_CELL = 3,
    CONDOR_CLIMB_CELL = 4,
    CONDOR_DEAD_CELL = 7,
    CONDOR_SOUND_FLAP = 157,
};

enum : int32_t {
    CONDOR_CIRCLING = 0,
    CONDOR_DIVING = 1,
    CONDOR_CLIMBING = 2,
    CONDOR_DEFEATED = 3,
};

// The half-width fitted to the screen: the ellipse about the screen x of room x
// (x modulo 640) kept within 0..580, and at least 1.
int32_t condor_fit_half_width(float x, int32_t w);

void condor_create(Task* t);
bool condor_update(Task* t);
bool condor_hit(Task* t);
void condor_post_update(Task* t);
void condor_draw(Task* t);
