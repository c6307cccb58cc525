// The ambient walker (object type 26): a harmless figure that paces its floor to
// and fro, turning at walls, steps it cannot climb, ledges and the screen's
// sides. It has no boxes, takes no blows and never ends by itself. Drawn from
// animation set 14 ("people2.mdd"): cells 0..2 walking, 3 turning. In fields
// 19..21 its cells lie 320 texels further right on the sheet. Game thread only.
//
// Placement parameters: p0 non-zero walks right first; p1 pace level n (speed
// (n + 1) x 0.75, a walking step once the counter exceeds 5 - n).
#pragma once
#include <cstdint>

struct Task;

enum : int {
    PEOPLE2_SET = 14,
    PEOPLE2_WORK_DELAY = 2,  // the step delay 5 - n
    PEOPLE2_WORK_STEP = 3,   // walking: step index 0..3; turning: turn step 0..2
    PEOPLE2_FLOAT_SPEED = 0,
    PEOPLE2_FLOAT_SHIFT = 10,  // texel shift u (v in 11 stays 0)
};

// States.
enum : int32_t {
    PEOPLE2_WALKING = 0,
    PEOPLE2_TURNING = 1,
};

void creature26_create(Task* t);
bool people2_update(Task* t);
void people2_draw(Task* t);
