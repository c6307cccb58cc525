// The rolling hopper (object type 29): rolls along its floor, turning at walls,
// ledges and the view's sides, and leaps at a player in sight ahead of it at
// about its height; in the air it rights itself. Its cell turns with its roll.
// In fields 19..21 it takes its second look (the cells 360 texels right and 240
// down) and turns in quarter turns. Cells 0..2 rolling, 3 defeated. Game thread
// only.
//
// Placement parameters: p0 facing (non-zero right), p1 drop kind, p2 strength,
// p3 life, p4 contact damage, p5 the drop's extra flag.
#pragma once
#include <cstdint>

struct Task;

enum : uint16_t { NODUCHI_SET = 16 };  // "noduchi.mdd"

enum : int {
    NODUCHI_WORK_ANGLE = 2,        // degrees
    NODUCHI_WORK_ROLL = 3,         // the roll step, or the quarter-turn delay
    NODUCHI_WORK_DELAY = 4,        // the cell delay
    NODUCHI_WORK_QUARTERS = 5,     // 1: it turns in quarter turns
    NODUCHI_WORK_QUARTER_COUNT = 6,
    NODUCHI_FLOAT_SPEED = 0,
    NODUCHI_FLOAT_SIGHT = 1,
    NODUCHI_FLOAT_VY = 2,
    NODUCHI_FLOAT_SHIFT = 10,      // 10, 11: the texel shift of the look
};

enum : int32_t {
    NODUCHI_GROUND = 0,
    NODUCHI_AIR = 1,
    NODUCHI_DEFEATED = 2,
};

void noduchi_create(Task* t);
bool noduchi_update(Task* t);
void noduchi_post_update(Task* t);
bool noduchi_hit(Task* t);
void noduchi_draw(Task* t);
