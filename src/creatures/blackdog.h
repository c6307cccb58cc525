// The black dog (object type 115): runs its floor at a speed it eases up to,
// skids and turns at walls, the screen's sides and drops it cannot leap, and
// leaps gaps with floor on the far side within 100 pixels. Drawn from animation
// set 73 ("blackdog.mdd") on the field's creature sheet: cells 0..3 running,
// 4 skidding, 5 crouching, 6 rising, 7 falling, 8 dead; they face left.
// Game thread only.
//
// Placement parameters: p0 non-zero runs right first; p1 drop kind; p2 strength
// level n (top speed (n + 1) x 1.75, a running cell every 7 - n frames); p3 life;
// p4 contact damage; p5 the drop's flag.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    BLACKDOG_SET = 73,
    BLACKDOG_WORK_COUNT = 0,  // running cell counter, also the crouch counter
    BLACKDOG_WORK_DELAY = 2,  // 6 - n
    BLACKDOG_WORK_SKID_TURNED = 3,
    BLACKDOG_FLOAT_TOP = 0,
    BLACKDOG_FLOAT_SPEED = 1,
    BLACKDOG_FLOAT_VY = 2,  // while leaping, positive downward
};

// States; any state above 2 is dying.
enum : int32_t {
    BLACKDOG_RUNNING = 0,
    BLACKDOG_SKIDDING = 1,
    BLACKDOG_LEAPING = 2,
    BLACKDOG_DYING = 3,
};

// Cells.
enum : uint16_t {
    BLACKDOG_CELL_SKID = 4,
    BLACKDOG_CELL_CROUCH = 5,
    BLACKDOG_CELL_RISE = 6,
    BLACKDOG_CELL_FALL = 7,
    BLACKDOG_CELL_DEAD = 8,
};

void blackdog_create(Task* t);
bool blackdog_update(Task* t);
void blackdog_post_update(Task* t);
bool blackdog_hit(Task* t);
void blackdog_draw(Task* t);
