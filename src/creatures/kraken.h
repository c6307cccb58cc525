// The kraken (object type 56): a small squid-like swimmer that glides and slowly
// sinks, turns its heading by a random amount, gathers itself and shoots forward
// along its heading. It moves freely only through cells of area code 5: at the
// edge of that water, at walls and at the view's edges it is held back (outside
// the water every step is undone by a snap to its 10-pixel line + 3). Drawn from
// animation set 34 rotated to its heading: cells 0..2 the wind-up, 3 and 4
// gliding. Its box is 40 x 40 with a 20 x 20 core at (10, 10). Game thread only.
//
// Placement parameters: p0 drop kind, p1 strength level s (jet 0.34 x (s + 1),
// glide cell delay 5 - s, wind-up delay 8 - s; below 0 taken as 0), p2 life,
// p3 contact damage, p4 the drop's value.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    KRAKEN_SET = 34,
    KRAKEN_WORK_GLIDE_DELAY = 1,
    KRAKEN_WORK_WIND_DELAY = 2,
    KRAKEN_WORK_ROTATION = 3,  // the draw's turn, whole degrees (0 pointing up)
    KRAKEN_WORK_COUNT = 4,     // idle updates while gliding, the turn left while turning
    KRAKEN_FLOAT_SPEED = 0,
    KRAKEN_FLOAT_HEADING = 1,  // degrees from +x toward +y: 270 points up
    KRAKEN_FLOAT_SINK = 3,
    KRAKEN_FLOAT_JET = 4,
    KRAKEN_WATER = 5,
    KRAKEN_IDLE_UPDATES = 60,
};

enum : int32_t {
    KRAKEN_GLIDING = 0,
    KRAKEN_TURNING = 1,
    KRAKEN_WINDING_UP = 2,
    KRAKEN_DEFEATED = 3,
};

void kraken_create(Task* t);
bool kraken_update(Task* t);
bool kraken_hit(Task* t);
void kraken_post_update(Task* t);
void kraken_draw(Task* t);
