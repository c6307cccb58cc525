// The sakushi (object type 88): a small ground creature that walks its floor
// and, with the player near, leaps about: a somersault away (or a flat hop down
// off its ledge), a leap toward a player above or a hop down toward one below;
// bored or boxed in, a high jump up through a platform above or a drop through
// the one it stands on, drawn in front of the room's objects meanwhile. It lands
// with a dust burst and a thud. Drawn from animation set 53: cells 0..3 walking
// (0 and 1 also landing), 4 turning, 5 and 6 a leap with upward speed, 7 and 8 a
// hop or drop without it, 9 defeated; rotated while it somersaults. Its boxes are
// the jiang shi's registrar's. Game thread only.
//
// Placement parameters: p0 non-zero faces right; p1 drop kind; p2 strength level
// s (from 0: speed (s + 1) x 0.78, cell period 8 - s, wind-up 4 - s, reach
// speed x 2s + 40); p3 life; p4 contact damage; p5 the drop's flag.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    SAKUSHI_SET = 53,
    SAKUSHI_WORK_ROTATION = 2,   // degrees, 0..360
    SAKUSHI_WORK_PERIOD = 3,     // a walking cell lasts period + 1 updates
    SAKUSHI_WORK_WIND_UP = 4,
    SAKUSHI_WORK_NEXT = 5,       // the cell when the wind-up ends; the turn's step while turning
    SAKUSHI_WORK_PROBE = 6,      // passing a platform: 0 below it, 1 in it, 2 through
    SAKUSHI_WORK_ACTION = 7,     // boredom walking, the action winding up, a countdown in the air
    SAKUSHI_WORK_BUMP = 8,       // walking updates after a turn in which a bump jumps instead
    SAKUSHI_FLOAT_SPEED = 0,
    SAKUSHI_FLOAT_VY = 1,
    SAKUSHI_FLOAT_CELL_Y = 2,    // the cell's screen offset y: -16 on the ground, 0 in the air
    SAKUSHI_FLOAT_REACH = 3,
    SAKUSHI_FLOAT_FALL = 4,      // the distance fallen in a leap
};

// States.
enum : int32_t {
    SAKUSHI_WALKING = 0,
    SAKUSHI_TURNING = 1,
    SAKUSHI_WINDING_UP = 2,
    SAKUSHI_LANDED = 3,
    SAKUSHI_LEAPING = 4,        // toward its facing side
    SAKUSHI_SOMERSAULTING = 5,  // away from it
    SAKUSHI_JUMPING_UP = 6,
    SAKUSHI_DROPPING = 7,
    SAKUSHI_DYING = 8,
};

// Actions chosen while walking and started by the wind-up.
enum : int32_t {
    SAKUSHI_ACT_LEAP = 4,
    SAKUSHI_ACT_SOMERSAULT = 5,
    SAKUSHI_ACT_HIGH_JUMP = 6,
    SAKUSHI_ACT_DROP = 7,
};

void sakushi_create(Task* t);
bool sakushi_update(Task* t);
bool sakushi_hit(Task* t);
void sakushi_draw(Task* t);
// Whether a hop off the ledge on that side (1 right, 0 left) falls clear: the
// space of the reach's width in front on that side, 40 to 79 px below its feet,
// holds no terrain and no solid box (tested also 12 px left and 24 px right).
bool sakushi_drop_clear(Task* t, int side);
