// The rockhand (object type 30): a hand of rock that creeps along its floor,
// turns over at walls and the screen's sides, and lunges at a player level with
// it along a clear line; a lunge brakes near the screen's side or strikes a wall,
// shakes, and turns. Drawn from animation set 17: cell 0 facing left, 4 facing
// right, 1..3 the turn between them (cell 2 drawn 20 px to the right); the cells
// carry the facing, so the orientation stays 0. In fields 19..21 it draws from a
// second picture 280 texels lower and falls to the standard defeat effect;
// elsewhere it bursts into rock on its first dying update. It never falls.
// Game thread only.
//
// Placement parameters: p0 non-zero faces right; p1 drop kind (low byte); p2
// strength level s (from 0: creep (s + 1) x 0.75, lunge top (s + 1) x 1.98, turn
// period 30 - 6s, braking 0.1s a frame); p3 life; p4 contact damage creeping; p5
// contact damage lunging; p6 damage multiplier lunging; p7 the drop's flag.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    ROCKHAND_SET = 17,
    ROCKHAND_WORK_TURN_PERIOD = 2,  // a turning cell lasts period + 1 updates
    ROCKHAND_FLOAT_SPEED = 0,
    ROCKHAND_FLOAT_CREEP = 1,
    ROCKHAND_FLOAT_TOP = 2,
    ROCKHAND_FLOAT_OFFSET = 3,  // the cell's screen offset x, y (3 and 4)
    ROCKHAND_FLOAT_SHIFT = 5,   // texel shift u, v (5 and 6)
    ROCKHAND_CELL_LEFT = 0,
    ROCKHAND_CELL_RIGHT = 4,
    ROCKHAND_CELL_NARROW = 2,   // the middle of the turn: narrower boxes, drawn 20 px right
};

enum : int32_t {
    ROCKHAND_CREEPING = 0,
    ROCKHAND_TURNING = 1,
    ROCKHAND_LUNGING = 2,
    ROCKHAND_SHAKING = 3,
    ROCKHAND_DYING = 4,
};

void rockhand_create(Task* t);
bool rockhand_update(Task* t);
void rockhand_post_update(Task* t);
bool rockhand_hit(Task* t);
void rockhand_draw(Task* t);
