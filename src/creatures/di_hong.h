// The di-hong (object type 99): a slow walker without gravity that now and then
// takes off, rises, floats along the screen on a gentle wave, sinks and rises
// again, and walks on once it touches ground. Drawn from animation set 68:
// cells 0..5 walking, 6 and 7 turning, 8..11 the wing beat, 12..15 turning in
// the air, 16 defeated; the cells face left, mirrored when it faces right. The
// picture and boxes ride the wave's offset below its position. Game thread only.
//
// Placement parameters: p0 non-zero faces right; p1 drop kind; p2 strength
// level s (from 0: walk speed (s + 1) x 0.07, flight speed (s + 1) x 0.1, cell
// delay 16 - 2s); p3 life; p4 contact damage; p5 the drop's flag.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    DI_HONG_SET = 68,
    DI_HONG_WORK_DELAY = 2,
    DI_HONG_WORK_TIMER = 3,      // updates walked or flown since the last decision
    DI_HONG_WORK_AIR_TURN = 4,   // the air turn's step, 0 or 1
    DI_HONG_WORK_BEAT = 5,
    DI_HONG_WORK_PHASE = 6,      // the wave's phase, degrees
    DI_HONG_FLOAT_WALK = 0,
    DI_HONG_FLOAT_FLY = 1,
    DI_HONG_FLOAT_WAVE = 2,      // 10 x sin(phase): picture and boxes lie this far below y
    DI_HONG_FLOAT_CLIMB = 3,     // risen since take-off, or still to sink
    DI_HONG_CELL_DEAD = 16,
};

enum : int32_t {
    DI_HONG_WALKING = 0,
    DI_HONG_TURNING = 1,
    DI_HONG_RISING = 2,
    DI_HONG_FLYING = 3,
    DI_HONG_AIR_TURNING = 4,
    DI_HONG_SINKING = 5,
    DI_HONG_DYING = 6,
};

void di_hong_create(Task* t);
bool di_hong_update(Task* t);
void di_hong_post_update(Task* t);
bool di_hong_hit(Task* t);
void di_hong_draw(Task* t);
