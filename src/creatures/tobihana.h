// The tobihana (object type 5): a hopper that rests, hops in series of four,
// and after a long rest and two looks around hops, turns and hops, leaps up
// through a platform above it or drops through its floor to ground below;
// passing through terrain it is drawn in front of the room. Drawn from
// animation set 7 on system texture 2 (in fields 19..21 from the area picture,
// 40 texels lower): cells 0..4 on the ground, 5 crouching and landing, 6
// rising, 7 the top of a jump, 8 falling, 9..11 turning in the air, 12
// defeated; the cells face left, mirrored when it faces right. Game thread only.
//
// Placement parameters: p0 non-zero faces right; p1 drop kind; p2 strength
// level s (long rest 120 - 15s, short rest 80 - 15s); p3 life; p4 contact
// damage; p5 the drop's flag.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    TOBIHANA_SET = 7,
    TOBIHANA_WORK_LONG_REST = 2,
    TOBIHANA_WORK_SHORT_REST = 3,
    TOBIHANA_WORK_STEP = 4,     // the step within the state
    TOBIHANA_WORK_HOPS = 5,     // hops since the last long rest, 0..3
    TOBIHANA_WORK_ARC = 6,      // the jump's phase, degrees
    TOBIHANA_WORK_PASS = 7,     // turning in a hop (1); passing terrain 0, 1, 2; the look cycles
    TOBIHANA_WORK_TURN = 8,     // updates of the turn in the air
    TOBIHANA_FLOAT_SHIFT = 0,   // texel shift u, v (0 and 1)
    TOBIHANA_CELL_DEAD = 12,
};

enum : int32_t {
    TOBIHANA_RESTING = 0,
    TOBIHANA_LOOKING = 1,
    TOBIHANA_HOPPING = 2,
    TOBIHANA_FALLING = 3,
    TOBIHANA_HIGH_JUMP = 4,
    TOBIHANA_DYING = 5,
    TOBIHANA_LANDING = 6,
};

void tobihana_create(Task* t);
bool tobihana_update(Task* t);
void tobihana_post_update(Task* t);
bool tobihana_hit(Task* t);
void tobihana_draw(Task* t);
